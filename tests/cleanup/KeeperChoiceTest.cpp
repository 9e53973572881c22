/*
 * Checks which item of a duplicate set is suggested for keeping, for files and for folders, and
 * the sort orders used around that choice. The keeper tests are tables: each row lists candidates
 * and the index of the expected one, and a loop builds the items, asks for a keeper and compares
 * paths. Index 0 is also what a tie gives, so the rows about a penalty, a date or a length put the
 * winner later in the list.
 */
#include "DupesFixtures.h"

#include "Vantrello/cleanup/KeeperChoice.h"
#include "Vantrello/platform/UserFolders.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// Both functions get the same string, which shows that folder marks are wider: a leading "copy" or
// a number after white space is enough for a folder but not for a file. "2024" has no mark because
// nothing stands before the number.
TEST(KeeperChoice, CopyMarksOfFilesAndFolders)
{
    struct Case { const char *name; bool fileMark; bool folderMark; };
    const Case cases[] = {
        {"Report copy.pdf", true, true},
        {"Report COPY 2.pdf", true, true},
        {"IMG_0412 (1).jpg", true, true},
        {"Photo(3).jpg", true, true},
        {"Photo (١٢).jpg", true, true}, // digits of any script
        {"copycat.txt", false, true},
        {"Copycat", false, true},
        {"Copy of Photos", false, true},
        {"copyedits", false, true},
        {"Photo 3.jpg", false, false},
        {"Photo 3", false, true},
        {"Project\t12", false, true},
        {"Photo ()", false, false},
        {"Photo (a1)", false, false},
        {"Report.pdf", false, false},
        {"2024", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fileNameLooksLikeCopy(QString::fromUtf8(c.name)), c.fileMark) << c.name;
        EXPECT_EQ(folderNameLooksLikeCopy(QString::fromUtf8(c.name)), c.folderMark) << c.name;
    }
}

TEST(KeeperChoice, FileKeeperTable)
{
    // The offsets give two different creation dates, so a row can set age against another rule.
    const QDateTime early = testDate(0), late = testDate(100);
    struct Case
    {
        const char *title;
        QList<ItemRecipe> files;
        int keeper;
    };
    // Rows go from the strongest rule to the weakest. In the first, the marked copy is older and
    // still loses, so a penalty outranks the date; in the fourth, the older file wins in spite of
    // its longer path. The last row has a tie between the first two files before the third, though
    // newer, beats both.
    const QList<Case> cases{
        {"copy mark loses", {{"/d/Report copy.pdf", 1, early}, {"/d/Report.pdf", 1, late}}, 1},
        {"Downloads weighs more than a copy mark",
         {{"/h/Downloads/Photo.jpg", 1, early, {}, true}, {"/h/Pictures/Photo (1).jpg", 1, late}}, 1},
        {"Downloads and a copy mark add up",
         {{"/h/Downloads/Notes copy (2).txt", 1, early, {}, true}, {"/h/Downloads/Notes.txt", 1, late, {}, true}}, 1},
        {"equal penalties: earlier created", {{"/d/bb.txt", 1, late}, {"/d/aaaaaa.txt", 1, early}}, 1},
        {"equal dates: shorter path", {{"/d/longer.txt", 1, early}, {"/d/short.txt", 1, early}}, 1},
        {"all equal: first in list", {{"/d/one.txt", 1, early}, {"/d/two.txt", 1, early}}, 0},
        {"path length counts characters, not code units",
         {{QString::fromUtf8("/d/cafe\u0301.txt"), 1, early}, {"/d/cafes.txt", 1, early}}, 0},
        {"a later better file wins over an earlier best",
         {{"/d/a copy.txt", 1, early}, {"/d/b copy.txt", 1, early}, {"/d/c.txt", 1, late}}, 2},
    };
    for (const Case &c : cases) {
        QList<FileItem> items;
        for (const ItemRecipe &recipe : c.files)
            items.append(makeItem(recipe));
        EXPECT_EQ(suggestedKeeper(items), items.at(c.keeper).path()) << c.title;
    }
}

TEST(KeeperChoice, FolderKeeperTable)
{
    // Created before the Downloads path is looked up and alive until the test ends.
    TempHome home;
    const QString downloads = userFolderPath(UserFolder::Downloads);
    // An empty path would turn the first row's folder into "/Project", so the test stops here.
    ASSERT_FALSE(downloads.isEmpty());
    const QString docs = home.path() + "/Documents";
    struct Case
    {
        const char *title;
        QStringList folders;
        int keeper;
    };
    // "Project 2" carries a copy mark and is still kept over a folder below Downloads, so that
    // location weighs more.
    const QList<Case> cases{
        {"below Downloads loses", {downloads + "/Project", docs + "/Project 2"}, 1},
        {"the Downloads folder itself has no penalty", {docs + "/Longer name (1)", downloads}, 1},
        {"copy mark loses", {docs + "/Project 2", docs + "/Project X"}, 1},
        {"equal penalties: shorter path, whatever the dates", {docs + "/Photos/All", docs + "/Pics"}, 1},
        {"all equal: first", {docs + "/aaaa", docs + "/bbbb"}, 0},
    };
    for (const Case &c : cases) {
        QList<FolderInfo> folders;
        // Each later folder gets a date one day earlier, with the other numbers equal. In the last
        // row the second folder has the earlier date and the first is kept, so dates play no part.
        qint64 day = 0;
        for (const QString &path : c.folders)
            folders.append({path, 2, 1000, testDate(-86400 * ++day)});
        EXPECT_EQ(suggestedFolderKeeper(folders), folders.at(c.keeper).path) << c.title;
    }
}

TEST(KeeperChoice, OrdersAreStable)
{
    // /a and /c share a date and must stay in that order.
    QList<FileItem> items{makeItem({"/a", 1, testDate(5)}), makeItem({"/b", 1, testDate(1)}),
                          makeItem({"/c", 1, testDate(5)}), makeItem({"/d", 1, testDate(0)})};
    sortByCreatedDate(items);
    QStringList paths;
    for (const FileItem &item : items)
        paths.append(item.path());
    EXPECT_EQ(paths, (QStringList{"/d", "/b", "/a", "/c"}));

    // Names sort by character code: capitals, then the underscore, then small letters. The two
    // "a.txt" entries keep their given order, 1 before 0, so the number is not compared.
    QList<FolderEntry> entries{{"a.txt", 1}, {"B.txt", 2}, {"a.txt", 0}, {"_x", 3}, {"A/b", 4}};
    sortFolderEntries(entries);
    EXPECT_EQ(entries, (QList<FolderEntry>{{"A/b", 4}, {"B.txt", 2}, {"_x", 3}, {"a.txt", 1}, {"a.txt", 0}}));

    // The kept file has 7 bytes and the other one `reclaim` bytes, so removing the other frees
    // exactly `reclaim`. The tag follows the three characters "/k/", which mid(3) strips below.
    const auto group = [](qint64 reclaim, const char *tag) {
        return DuplicateGroup{QUuid::createUuid(), DuplicateGroup::Kind::exact,
                              {makeItem({QStringLiteral("/k/") + tag, 7}), makeItem({QStringLiteral("/r/") + tag, reclaim})},
                              QStringLiteral("/k/") + tag};
    };
    QList<DuplicateGroup> groups{group(10, "a"), group(30, "b"), group(10, "c"), group(30, "d"), group(20, "e")};
    sortByReclaimableBytes(groups);
    QStringList order;
    for (const DuplicateGroup &g : groups)
        order.append(g.keep.mid(3));
    EXPECT_EQ(order, (QStringList{"b", "d", "e", "a", "c"}));

    // Two folders of 5 bytes free 5, while three of 9 bytes free 2 * 9 = 18, so the second group
    // must move to the front.
    QList<FolderGroup> folderGroups{
        {QUuid::createUuid(), {{"/x", 2, 5, {}}, {"/y", 2, 5, {}}}, "/x"},
        {QUuid::createUuid(), {{"/p", 2, 9, {}}, {"/q", 2, 9, {}}, {"/r", 2, 9, {}}}, "/q"},
    };
    sortByReclaimableBytes(folderGroups);
    EXPECT_EQ(folderGroups.first().keep, "/q");
    EXPECT_EQ(folderGroups.first().reclaimableBytes(), 18);
}

} // namespace
