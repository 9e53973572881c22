#include "Vantrello/platform/Characters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace Characters {

namespace {

// ASCII text with no carriage return: there every code unit is a character.
bool plainAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
}

// Whether the boundary rules that look back past one character (emoji
// sequences, runs of flag letters, Indic conjuncts) stop at the code unit
// `c`: they walk back only over marks, joiners, flag letters and emoji, and
// none of these is ASCII, a letter (other than a modifier letter) or a digit.
bool endsContext(char16_t c)
{
    if (c < 0x80)
        return true;
    if (QChar::isSurrogate(c))
        return false;
    switch (QChar::category(char32_t(c))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

} // namespace

qsizetype count(QStringView text)
{
    if (plainAscii(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qsizetype end(QStringView text, qsizetype count, qsizetype from)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    // Every character is at least one code unit: a short rest needs no scan.
    if (count <= 0)
        return from;
    if (text.size() - from <= count)
        return text.size();
    // Between two ASCII characters lies a boundary, but for CR LF.
    const qsizetype reach = std::min(text.size(), from + count + 1);
    if ((from == 0 || plainAscii(text.sliced(from - 1, 1))) && plainAscii(text.sliced(from, reach - from)))
        return from + count;
    // Where a character ends depends on what comes before it, so boundaries
    // are found from the start of `text`, in a part that grows until it holds
    // the cut. Most texts have about one code unit per character: a little
    // more than that is looked at first.
    for (qsizetype size = from + count + 256;; size *= 2) {
        // A part never ends inside a surrogate pair.
        if (size < text.size() && QChar::isHighSurrogate(text[size - 1].unicode()))
            ++size;
        const bool whole = size >= text.size();
        const QStringView part = whole ? text : text.first(size);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part);
        finder.setPosition(from);
        qsizetype at = from;
        qsizetype counted = 0;
        for (; counted < count; ++counted) {
            const qsizetype next = finder.toNextBoundary();
            if (next == -1)
                break;
            at = next;
        }
        if (whole)
            return counted == count ? at : text.size();
        // The end of a part is no true boundary: a character may go on.
        if (counted == count && at < part.size())
            return at;
    }
}

QList<QStringView> split(QStringView text)
{
    QList<QStringView> characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        characters.append(text.sliced(start, next - start));
        start = next;
    }
    return characters;
}

bool isBoundary(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    const char16_t before = text[position - 1].unicode();
    const char16_t after = text[position].unicode();
    if (before < 0x80 && after < 0x80)
        return !(before == u'\r' && after == u'\n');
    // The rules read back to where no sequence goes on, and forward only the
    // character that follows. A hostile text of nothing but emoji or marks
    // must not make every test read back to its start: past kReach units the
    // run is read from there.
    constexpr qsizetype kReach = 1024;
    const qsizetype limit = std::max<qsizetype>(0, position - kReach);
    qsizetype start = position - 1;
    while (start > limit && !endsContext(text[start].unicode()))
        --start;
    if (QChar::isLowSurrogate(text[start].unicode()))
        ++start;
    qsizetype stop = position + 1;
    if (stop < text.size() && QChar::isHighSurrogate(after))
        ++stop;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.sliced(start, stop - start));
    finder.setPosition(position - start);
    return finder.isAtBoundary();
}

} // namespace Characters
