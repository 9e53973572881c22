// The names and texts of a batch rename: find and replace in a stem, what
// counts as a change, the result line and the stem itself.
#include "Vantrello/fileops/RenameNames.h"

#include <gtest/gtest.h>

namespace {

TEST(RenameNamesTest, FindAndReplaceAndWhatCountsAsAChange)
{
    EXPECT_EQ(replacedName(QStringLiteral("IMG_0001"), QStringLiteral("img"), QString(), false), QStringLiteral("_0001"));
    EXPECT_EQ(replacedName(QStringLiteral("IMG_0001"), QStringLiteral("img"), QString(), true), QStringLiteral("IMG_0001"));
    EXPECT_EQ(replacedName(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral(" "), false),
              QStringLiteral("a b c"));
    EXPECT_EQ(replacedName(QStringLiteral("IMG_0001"), QString(), QStringLiteral("x"), false), QStringLiteral("IMG_0001"));

    FileItem::Fields fields;
    fields.path = QStringLiteral("/x/IMG_0001.jpg");
    fields.name = QStringLiteral("IMG_0001.jpg");
    const FileItem item(fields);
    EXPECT_TRUE(isNameChange(item, QStringLiteral("Beach"), true));
    EXPECT_FALSE(isNameChange(item, QStringLiteral("Beach"), false));
    EXPECT_FALSE(isNameChange(item, QStringLiteral("   \t"), true));
    EXPECT_FALSE(isNameChange(item, QStringLiteral("IMG_0001"), true));
    // Only the typed name is compared: spaces around the stem make a change
    // (the renamer then finds nothing to do).
    EXPECT_TRUE(isNameChange(item, QStringLiteral(" IMG_0001 "), true));

    EXPECT_EQ(renameResultText(1, 0), QStringLiteral("Renamed 1 file"));
    EXPECT_EQ(renameResultText(5, 0), QStringLiteral("Renamed 5 files"));
    EXPECT_EQ(renameResultText(3, 2), QStringLiteral("Renamed 3 files · 2 couldn't be renamed"));
    EXPECT_EQ(renameResultText(0, 1), QStringLiteral("Renamed 0 files · 1 couldn't be renamed"));
    EXPECT_EQ(nameStem(QStringLiteral(".bashrc")), QStringLiteral(".bashrc"));
    EXPECT_EQ(nameStem(QStringLiteral("a.tar.gz")), QStringLiteral("a.tar"));
}

} // namespace
