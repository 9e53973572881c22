/*
 * Joins a number to an English noun in the form the number calls for. takesSingular is the one
 * test of that form, and pluralOf derives the plural from spelling alone, so irregular nouns are
 * not covered.
 */
#include "Vantrello/platform/Counting.h"

#include "Vantrello/platform/Format.h"

namespace {

bool isVowel(QChar letter)
{
    return QStringLiteral("aeiou").contains(letter.toLower());
}

// The English plural of the nouns the program counts: "copy" → "copies",
// "day" → "days", "match" → "matches", else an "s".
QString pluralOf(const QString &singular)
{
    if (singular.isEmpty())
        return singular;
    const QChar last = singular.back();
    // The last letter sets the suffix's case: "File" becomes "Files", "FILE" becomes "FILES".
    const bool upper = last.isUpper();
    const auto suffix = [upper](const char *text) {
        const QString s = QString::fromLatin1(text);
        return upper ? s.toUpper() : s;
    };
    const QString lower = singular.toLower();
    // The size test keeps the index of the letter before "y" in range; a lone "y" falls through
    // and takes "s".
    if (lower.endsWith(u'y') && lower.size() > 1 && !isVowel(lower.at(lower.size() - 2)))
        return singular.chopped(1) + suffix("ies");
    if (lower.endsWith(u's') || lower.endsWith(u'x') || lower.endsWith(u'z') || lower.endsWith(QLatin1String("ch"))
        || lower.endsWith(QLatin1String("sh")))
        return singular + suffix("es");
    return singular + suffix("s");
}

} // namespace

bool takesSingular(qint64 count)
{
    return count == 1;
}

QString countedNoun(qint64 count, const QString &singular)
{
    return takesSingular(count) ? singular : pluralOf(singular);
}

QString formatCountOf(qint64 count, const QString &singular, CountGrouping grouping)
{
    const QString number = grouping == CountGrouping::grouped ? formatGroupedInteger(count) : QString::number(count);
    return number + QLatin1Char(' ') + countedNoun(count, singular);
}
