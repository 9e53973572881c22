#include "Vantrello/search/SearchText.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace SearchText {

namespace {

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// In ASCII text every position is a character boundary except the one
// between a carriage return and its line feed.
bool asciiBoundary(QStringView text, qsizetype position)
{
    return position <= 0 || position >= text.size() || !(text[position - 1] == u'\r' && text[position] == u'\n');
}

bool graphemeBoundary(QStringView text, QTextBoundaryFinder &finder, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// `needle` in `haystack`, both in composed form, at character boundaries.
bool findComposed(const QString &haystack, const QString &needle)
{
    qsizetype at = haystack.indexOf(needle);
    if (at < 0)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, haystack);
    while (at >= 0) {
        if (graphemeBoundary(haystack, finder, at) && graphemeBoundary(haystack, finder, at + needle.size()))
            return true;
        at = haystack.indexOf(needle, at + 1);
    }
    return false;
}

// Whether lower-casing `text` may turn one of its non-ASCII characters into
// ASCII letters: the Kelvin sign becomes "k", the dotted capital I an "i"
// with a combining dot.
bool lowersToAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() == 0x212A || c.unicode() == 0x0130)
            return true;
    }
    return false;
}

// Whether `word` (ASCII, lower case) occurs in `haystack` when its ASCII
// capitals are read in lower case; characters beyond ASCII match nothing.
// With `atBoundaries`, only at character boundaries of ASCII text.
bool findAsciiLower(QStringView haystack, QStringView word, bool atBoundaries)
{
    const qsizetype last = haystack.size() - word.size();
    const char16_t first = word[0].unicode();
    for (qsizetype at = 0; at <= last; ++at) {
        if (asciiLower(haystack[at].unicode()) != first)
            continue;
        qsizetype i = 1;
        while (i < word.size() && asciiLower(haystack[at + i].unicode()) == word[i].unicode())
            ++i;
        if (i == word.size()
            && (!atBoundaries || (asciiBoundary(haystack, at) && asciiBoundary(haystack, at + word.size()))))
            return true;
    }
    return false;
}

QString composed(QStringView text)
{
    return text.toString().normalized(QString::NormalizationForm_C);
}

} // namespace

bool isAscii(QStringView text)
{
    return QtPrivate::isAscii(text);
}

Needle makeNeedle(const QString &word)
{
    Needle needle;
    needle.ascii = isAscii(word);
    needle.text = needle.ascii ? word : word.normalized(QString::NormalizationForm_C);
    return needle;
}

bool contains(QStringView haystack, const Needle &needle)
{
    if (needle.text.isEmpty())
        return false;
    if (isAscii(haystack)) {
        // Composed non-ASCII text never equals ASCII text.
        if (!needle.ascii)
            return false;
        for (qsizetype at = haystack.indexOf(needle.text); at >= 0; at = haystack.indexOf(needle.text, at + 1)) {
            if (asciiBoundary(haystack, at) && asciiBoundary(haystack, at + needle.text.size()))
                return true;
        }
        return false;
    }
    return findComposed(composed(haystack), needle.text);
}

bool lowerContains(QStringView haystack, const Needle &needle)
{
    if (needle.text.isEmpty())
        return false;
    if (isAscii(haystack))
        return needle.ascii && findAsciiLower(haystack, needle.text, true);
    // Most names with an accent cannot hold an ASCII word where the accent
    // is: only a look at the ASCII letters, without lower-casing the whole
    // name, decides those.
    if (needle.ascii && !lowersToAscii(haystack) && !findAsciiLower(haystack, needle.text, false))
        return false;
    return contains(haystack.toString().toLower(), needle);
}

bool lowerEquals(QStringView text, const Needle &lowerWord)
{
    if (isAscii(text)) {
        if (!lowerWord.ascii || text.size() != lowerWord.text.size())
            return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (asciiLower(text[i].unicode()) != lowerWord.text[i].unicode())
                return false;
        }
        return true;
    }
    // Composed text with a character beyond ASCII stays beyond ASCII.
    if (lowerWord.ascii && !lowersToAscii(text))
        return false;
    return composed(text.toString().toLower()) == lowerWord.text;
}

bool equals(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    return composed(a) == composed(b);
}

bool startsWith(QStringView text, QStringView prefix)
{
    if (isAscii(text) && isAscii(prefix))
        return text.startsWith(prefix) && asciiBoundary(text, prefix.size());
    const QString whole = composed(text);
    const QString start = composed(prefix);
    if (!whole.startsWith(start))
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    return graphemeBoundary(whole, finder, start.size());
}

bool endsWith(QStringView text, QStringView suffix)
{
    if (isAscii(text) && isAscii(suffix))
        return text.endsWith(suffix) && asciiBoundary(text, text.size() - suffix.size());
    const QString whole = composed(text);
    const QString end = composed(suffix);
    if (!whole.endsWith(end))
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    return graphemeBoundary(whole, finder, whole.size() - end.size());
}

qsizetype characterCount(QStringView text)
{
    if (isAscii(text) && !text.contains(u'\r'))
        return text.size();
    const QString copy = text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, copy);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString withoutFinalS(const QString &word)
{
    if (!word.endsWith(u's'))
        return word;
    const qsizetype cut = word.size() - 1;
    // The "s" must be a character of its own, not the end of a longer one.
    if (cut > 0 && word[cut - 1].unicode() >= 0x80) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
        if (!graphemeBoundary(word, finder, cut))
            return word;
    }
    return word.left(cut);
}

QByteArray folded(QStringView text)
{
    if (isAscii(text)) {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        char *out = bytes.data();
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(asciiLower(text[i].unicode()));
        return bytes;
    }
    icu::UnicodeString source(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    // Folding first: a folded letter may bring its own mark ("İ" folds to "i"
    // and a combining dot), which the decomposition step then removes.
    source.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *decomposition = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString decomposed = decomposition->normalize(source, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    std::string bytes;
    bare.toUTF8String(bytes);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

} // namespace SearchText
