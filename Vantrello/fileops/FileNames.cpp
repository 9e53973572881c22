#include "Vantrello/fileops/FileNames.h"

#include "Vantrello/fileops/FreeName.h"
#include "Vantrello/platform/Characters.h"

#include <QRegularExpression>

#include <unicode/uchar.h>

#include <algorithm>

namespace {

char32_t firstCodePoint(QStringView character)
{
    return character.isEmpty() ? 0 : character.toUcs4().value(0);
}

bool isLetter(QStringView c)
{
    return u_hasBinaryProperty(UChar32(firstCodePoint(c)), UCHAR_ALPHABETIC);
}

bool isNumber(QStringView c)
{
    return u_getIntPropertyValue(UChar32(firstCodePoint(c)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isUpperCase(QStringView c)
{
    const QList<uint> points = c.toUcs4();
    if (points.size() == 1)
        return u_hasBinaryProperty(UChar32(points[0]), UCHAR_UPPERCASE);
    const bool cased = std::any_of(points.cbegin(), points.cend(),
                                   [](uint p) { return u_hasBinaryProperty(UChar32(p), UCHAR_CASED); });
    const QString text = c.toString();
    return cased && text.toUpper() == text && text.toLower() != text;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceOrBreak(char32_t c)
{
    return c == u'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR || isLineBreak(c);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i].unicode())) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QString trimmedSpaceAndBreaks(const QString &line)
{
    // Space separators are all in the Basic Multilingual Plane.
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && isSpaceOrBreak(line[from].unicode()))
        ++from;
    while (to > from && isSpaceOrBreak(line[to - 1].unicode()))
        --to;
    return line.mid(from, to - from);
}

double lineScore(const QString &line, int position)
{
    const qsizetype words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    const QList<QStringView> chars = Characters::split(line);
    double score = 2.0 * double(std::min<qsizetype>(words, 6)) - 0.8 * position;
    if (chars.size() > 45)
        score -= 3;
    if (!chars.isEmpty() && isUpperCase(chars.first()))
        score += 1;
    return score;
}

} // namespace

bool needsBetterName(const FileItem &item)
{
    const QString stem = splitFileName(item.name()).base.toLower();
    static const char *const prefixes[] = {
        "screenshot", "screen shot", "cleanshot", "image", "img_", "img-", "photo", "scan",
        "untitled", "download", "file", "document", "pxl_", "dsc", "whatsapp image",
    };
    for (const char *prefix : prefixes) {
        if (stem.startsWith(QLatin1String(prefix)))
            return true;
    }
    for (const QStringView c : Characters::split(stem)) {
        if (!isNumber(c) && c != u"-" && c != u"_" && c != u" " && c != u".")
            return false;
    }
    return true;
}

bool isUsableName(const QString &line)
{
    const QList<QStringView> chars = Characters::split(line);
    const qsizetype count = chars.size();
    if (count < 4 || count > 70)
        return false;
    const qsizetype letters = std::count_if(chars.cbegin(), chars.cend(), isLetter);
    if (letters < (count <= 5 ? 3 : count / 2))
        return false;
    return !line.contains(QLatin1String("http")) && !line.contains(QLatin1String("www."));
}

std::optional<QString> cleanFileName(const QString &text)
{
    // NUL too: the file system would end the name there.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|\n\r\t") + QChar(0);
    QString name = text;
    for (QChar &c : name) {
        if (forbidden.contains(c))
            c = QLatin1Char(' ');
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    name.replace(whiteSpace, QStringLiteral(" "));
    static const QString trimSet = QStringLiteral(" .-_\u00B7\u2022");
    qsizetype from = 0;
    qsizetype to = name.size();
    while (from < to && trimSet.contains(name[from]))
        ++from;
    while (to > from && trimSet.contains(name[to - 1]))
        --to;
    name = name.mid(from, to - from);

    QList<QStringView> chars = Characters::split(name);
    if (chars.size() > 60) {
        const qsizetype cut = chars[59].data() + chars[59].size() - name.constData();
        name.truncate(cut);
        const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
        if (space >= 0)
            name.truncate(space);
        chars = Characters::split(name);
    }
    if (chars.size() <= 2)
        return std::nullopt;
    return name;
}

std::optional<QString> fallbackName(const QString &text, const QStringList &labels)
{
    QStringList usable;
    for (const QString &line : splitLines(text)) {
        const QString trimmed = trimmedSpaceAndBreaks(line);
        if (isUsableName(trimmed)) {
            usable.append(trimmed);
            if (usable.size() == 12)
                break;
        }
    }
    if (!usable.isEmpty()) {
        int best = 0;
        double bestScore = lineScore(usable[0], 0);
        for (int i = 1; i < usable.size(); ++i) {
            const double score = lineScore(usable[i], i);
            if (score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (std::optional<QString> name = cleanFileName(usable[best]))
            return name;
    }
    if (labels.isEmpty())
        return std::nullopt;
    if (std::optional<QString> name = cleanFileName(labels.mid(0, 2).join(QLatin1Char(' '))))
        return name;
    return labels.first();
}

const QString &namingInstruction()
{
    static const QString instruction = QStringLiteral(
        "You name files. Reply with ONLY a short, descriptive file name of 2 to 6 words, in Title Case, "
        "with no file extension, no quotes and no punctuation at the end. Describe what the file is about "
        "(for example \"Airtel Bill October 2026\" or \"Flight Booking Delhi to Goa\"). "
        "Never include dates in the form of a timestamp.");
    return instruction;
}

QString namingPrompt(const QString &text, const QStringList &labels)
{
    QString head = text;
    if (text.size() > 1500) {
        const QList<QStringView> chars = Characters::split(text);
        if (chars.size() > 1500)
            head = text.left(chars[1499].data() + chars[1499].size() - text.constData());
    }
    return QStringLiteral("Text found in the file (may be partial or noisy):\n") + head
        + QStringLiteral("\n\nThings seen in the image: ") + labels.mid(0, 6).join(QStringLiteral(", "));
}

std::optional<QString> suggestName(const QString &text, const QStringList &labels, const NamingModel &model,
                                   const StopRequest &stop)
{
    if (!model || (text.isEmpty() && labels.isEmpty()))
        return fallbackName(text, labels);
    const std::optional<QString> reply = model(namingInstruction(), namingPrompt(text, labels), stop);
    if (!reply)
        return fallbackName(text, labels);
    const QString trimmed = trimmedSpaceAndBreaks(*reply);
    qsizetype end = 0;
    while (end < trimmed.size() && !isLineBreak(trimmed[end].unicode()))
        ++end;
    std::optional<QString> name = cleanFileName(trimmed.left(end));
    // A model that says more than the 2 to 6 words it was asked for keeps
    // its first six; cleaning again drops a dash or dot left at the cut.
    // Cleaned, the words are separated by single spaces.
    constexpr qsizetype maxWords = 6;
    if (name && name->count(QLatin1Char(' ')) >= maxWords)
        name = cleanFileName(name->section(QLatin1Char(' '), 0, maxWords - 1));
    return name ? name : fallbackName(text, labels);
}
