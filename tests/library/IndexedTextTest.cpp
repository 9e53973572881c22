#include "Vantrello/library/IndexedText.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *what;
    QString text;
    const char *folded; // UTF-8
    bool ascii;
};

} // namespace

// Each text keeps one store: what search reads (folded) and what gives the
// text back exactly as it was read, whatever its characters.
TEST(IndexedText, FoldsOnceAndGivesTheTextBackAsRead)
{
    const Case cases[] = {
        {"capitals in ASCII", QStringLiteral("Quarterly REVENUE forecast, Q3\r\n2024!"),
         "quarterly revenue forecast, q3\r\n2024!", true},
        {"capitals at every bit of a byte", QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{"),
         "abcdefghijklmnopqrstuvwxyz@[`{", true},
        {"composed accents", QStringLiteral("Cr\u00E8me BR\u00DBL\u00C9E"), "creme brulee", false},
        {"decomposed accents", QStringLiteral("Cafe\u0301"), "cafe", false},
        {"full folding", QStringLiteral("Stra\u00DFe \u0130stanbul \u212Aelvin"), "strasse istanbul kelvin", false},
        {"beyond the first plane", QStringLiteral("Th\u00E9 \U0001F600 \u65E5\u672C"),
         "the \xF0\x9F\x98\x80 \xE6\x97\xA5\xE6\x9C\xAC", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const IndexedText indexed(c.text);
        EXPECT_EQ(indexed.text(), c.text);
        EXPECT_EQ(indexed.size(), c.text.size());
        EXPECT_EQ(indexed.folded(), QByteArray(c.folded));
        EXPECT_EQ(indexed.folded(), IndexedText::fold(c.text));
        EXPECT_EQ(indexed.isAscii(), c.ascii);
        // Every trigram of the folded text passes its signature.
        EXPECT_TRUE(GramSignature::mayContain(indexed.signatureBits(), indexed.signatureMask(),
                                              GramSignature::probes(indexed.folded())));
        EXPECT_EQ(IndexedText(c.text), indexed);
    }
}

TEST(IndexedText, KeepsWhatUtf8CannotCarry)
{
    // A lone surrogate (a damaged text, or one a cache file escaped).
    const QString damaged = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("C\u00E9");
    EXPECT_EQ(IndexedText(damaged).text(), damaged);
}

TEST(IndexedText, EmptyAndDifferentTexts)
{
    const IndexedText none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(IndexedText(QString()).isEmpty());
    EXPECT_EQ(none.text(), QString());
    EXPECT_TRUE(none.folded().isEmpty());
    EXPECT_EQ(none, IndexedText(QString()));
    // Texts that fold alike are still different texts.
    EXPECT_NE(IndexedText(QStringLiteral("Alpha")), IndexedText(QStringLiteral("alpha")));
    EXPECT_NE(IndexedText(QStringLiteral("caf\u00E9")), IndexedText(QStringLiteral("Caf\u00E9")));
    EXPECT_NE(IndexedText(QStringLiteral("alpha")), none);
}
