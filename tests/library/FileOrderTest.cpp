/*
 * Checks the order sortItems() gives for the sort keys, and the strings that stand for those keys.
 * A table pairs a key and an unsorted list with the expected names, so the records need only the
 * fields their key reads. Names and kinds run upwards, sizes and dates from the largest or newest
 * down.
 */
#include "Vantrello/library/FileOrder.h"
#include "support/ItemNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The date defaults matter: a default QDateTime is invalid, which stands for a file without that
// date, and the added date is absent unless given.
FileItem item(const QString &name, const QString &type = QStringLiteral("Plain Text Document"),
              qint64 size = 0, const QDateTime &modified = {}, std::optional<QDateTime> added = std::nullopt,
              const QDateTime &created = {})
{
    FileItem::Fields fields;
    fields.path = QStringLiteral("/lib/") + name;
    fields.name = name;
    fields.typeDescription = type;
    fields.size = size;
    fields.modified = modified;
    fields.added = added;
    fields.created = created;
    return FileItem(fields);
}

TEST(SortItems, EachKeyOrdersAsItsUsersExpect)
{
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    struct Case
    {
        SortKey key;
        QList<FileItem> input;
        QStringList expected;
    };
    // By name, letter case is ignored and digits count as a number: b and c precede File, and 2
    // precedes 10. Within one kind the name is compared by character value instead, so Zeta (Z is
    // 90) precedes alpha (a is 97). In the emoji row, U+1F600 begins with the unit 0xD83D, below
    // 0xFF01, so comparing units would reverse the result.
    const QList<Case> cases{
        {SortKey::name,
         {item("File 10"), item("b"), item("File 2"), item("c")},
         {"b", "c", "File 2", "File 10"}},
        {SortKey::kind,
         {item("alpha.txt", "Plain Text Document"), item("Zeta.txt", "Plain Text Document"),
          item("x.pdf", "PDF document")},
         {"x.pdf", "Zeta.txt", "alpha.txt"}},
        // By scalar value: U+FF01 before U+1F600, although its UTF-16 unit is larger.
        {SortKey::kind, {item("1", QStringLiteral("\U0001F600")), item("2", QStringLiteral("\uFF01"))}, {"2", "1"}},
        // Canonically equal kinds fall back to the name.
        {SortKey::kind, {item("b", QStringLiteral("e\u0301")), item("a", QStringLiteral("\u00E9"))}, {"a", "b"}},
        {SortKey::size, {item("s", {}, 1), item("l", {}, 30), item("m", {}, 20)}, {"l", "m", "s"}},
        // Equal sizes keep their input order, whatever their names.
        {SortKey::size, {item("b", {}, 5), item("a", {}, 5), item("c", {}, 9)}, {"c", "b", "a"}},
        // A file without a modification date goes after every dated one.
        {SortKey::modified, {item("undated"), item("dated", {}, 0, base)}, {"dated", "undated"}},
        // Equal dates keep their input order.
        {SortKey::modified,
         {item("old", {}, 0, base), item("tie1", {}, 0, base.addDays(1)), item("tie2", {}, 0, base.addDays(1))},
         {"tie1", "tie2", "old"}},
        // No added date: the creation date stands in.
        {SortKey::added,
         {item("added", {}, 0, {}, base.addDays(1)), item("created", {}, 0, {}, std::nullopt, base.addDays(2)),
          item("oldest", {}, 0, {}, base)},
         {"created", "added", "oldest"}},
    };
    for (const Case &c : cases) {
        const QList<FileItem> input = c.input;
        EXPECT_EQ(namesOf(sortItems(c.input, c.key)), c.expected) << qPrintable(sortKeyString(c.key));
        // Sorting must return a new list and leave the caller's as it was.
        EXPECT_EQ(c.input, input);
    }
}

TEST(SortItems, NameKeepsCaseVariantsTogether)
{
    const QStringList sorted =
        namesOf(sortItems({item("apple"), item("Banana"), item("Apple"), item("avocado")}, SortKey::name));
    // Plain character order would give Apple, Banana, apple, avocado, with the two variants 2
    // apart. Which variant comes first is left open.
    EXPECT_EQ(std::abs(sorted.indexOf("apple") - sorted.indexOf("Apple")), 1) << qPrintable(sorted.join(','));
    EXPECT_EQ(sorted.last(), QStringLiteral("Banana"));
}

TEST(SortKeys, TextsRoundTripInDeclaredOrder)
{
    QStringList texts;
    for (SortKey key : allSortKeys()) {
        texts.append(sortKeyString(key));
        EXPECT_EQ(sortKeyFromString(sortKeyString(key)), key);
    }
    // Fixes both the spelling and the order of the keys; the round trip alone would accept any
    // consistent set of strings.
    EXPECT_EQ(texts, QStringList({"modified", "added", "name", "size", "kind"}));
    EXPECT_FALSE(sortKeyFromString(QStringLiteral("Size")).has_value());
}

} // namespace
