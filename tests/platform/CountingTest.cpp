/*
 * Checks how a count and its noun are put together, by running pairs of singular and plural
 * through the number rule, the noun alone and the full text.
 */
#include "Vantrello/platform/Counting.h"

#include <gtest/gtest.h>

#include <QLocale>

// Every noun the views count, at 0, 1, 2 and many: only exactly one takes
// the singular, and the plural keeps the case it was given in.
TEST(Counting, EveryNounAgreesWithItsCount)
{
    // The last check expects a comma in "12,400", so the default locale is set here, not taken
    // from the machine.
    QLocale::setDefault(QLocale::c());
    struct Case
    {
        const char *singular;
        const char *plural;
    };
    const Case nouns[] = {
        {"file", "files"},
        {"File", "Files"},
        {"folder", "folders"},
        {"group", "groups"},
        {"item", "items"},
        {"byte", "bytes"},
        {"day", "days"},
        {"copy", "copies"},
        {"match", "matches"},
        {"box", "boxes"},
        {"saved rule", "saved rules"},
        {"identical copy", "identical copies"},
    };
    for (const Case &noun : nouns) {
        const QString singular = QString::fromLatin1(noun.singular);
        const QString plural = QString::fromLatin1(noun.plural);
        // -1 takes the plural: the rule is equality with 1, not size, so the text is "-1 files".
        for (const qint64 count : {qint64(0), qint64(1), qint64(2), qint64(12400), qint64(-1)}) {
            const QString expected = count == 1 ? singular : plural;
            EXPECT_EQ(takesSingular(count), count == 1);
            EXPECT_EQ(countedNoun(count, singular), expected) << noun.singular << " " << count;
            EXPECT_EQ(formatCountOf(count, singular, CountGrouping::plain), QString::number(count) + u' ' + expected);
        }
        // Without the grouping argument the digits are grouped: "12,400 files" here, "12400 files"
        // in the loop above.
        EXPECT_EQ(formatCountOf(12400, singular), QStringLiteral("12,400 ") + plural);
    }
}
