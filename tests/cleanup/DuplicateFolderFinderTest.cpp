/*
 * Tests the rules by which findDuplicateFolders groups folders: the least size and number of
 * entries, matching names and sizes, which folders may be reported, nesting, and the order and
 * details of the result. Library writes each file to disk and keeps a hand-made record of it, then
 * passes the records to the finder without a scan. File contents depend on name and size, so the
 * tests steer what matches through these two alone.
 */
#include "DupesFixtures.h"

#include "Vantrello/cleanup/DuplicateFolderFinder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The library's records of files that exist: the disk has the last word, so
// each record names a real file. A file's contents follow from its name and
// size, so equal names and sizes make copies wherever they lie.
struct Library
{
    // Declared first because root is built from its path.
    TempHome home;
    QString root = home.path() + QStringLiteral("/lib/root");
    QList<FileItem> items;

    void add(const QString &relative, qint64 size, std::optional<FileCategory> category = {},
             qint64 modifiedSeconds = 0)
    {
        addAt(root + u'/' + relative, size, category, modifiedSeconds);
    }
    void addAt(const QString &path, qint64 size, std::optional<FileCategory> category = {},
               qint64 modifiedSeconds = 0)
    {
        // Only the last part of the path is the seed, so A/x.jpg and B/x.jpg of one size get the
        // same bytes.
        writeFile(path, contentsFor(path.mid(path.lastIndexOf(u'/') + 1), size));
        ItemRecipe recipe{path, size};
        recipe.category = category;
        // Set in the record only; the file on disk keeps the time at which it was written.
        recipe.modified = testDate(modifiedSeconds);
        items.append(makeItem(recipe));
    }
    // Relative folder paths of each group, sorted, groups in result order.
    QList<QStringList> groups() const
    {
        QList<QStringList> result;
        // The folder above the root is passed as the home. Members are sorted here but groups are
        // not, so a comparison of several groups also tests their order.
        for (const FolderGroup &group : findDuplicateFolders(items, {root}, home.path() + "/lib")) {
            QStringList folders;
            for (const FolderInfo &folder : group.folders)
                folders.append(folder.path.mid(root.size() + 1));
            folders.sort();
            result.append(folders);
        }
        return result;
    }
};

TEST(DuplicateFolderFinder, SizeThresholdAndEntryCount)
{
    struct Case { qint64 x; qint64 y; bool grouped; };
    // The limit applies to the folder's total and is inclusive: 50000 + 50000 = 100000 is grouped,
    // 50000 + 49999 = 99999 is not.
    for (const Case &c : {Case{60000, 50000, true}, Case{50000, 49999, false}, Case{50000, 50000, true}}) {
        Library library;
        for (const char *folder : {"A", "B"}) {
            library.add(QStringLiteral("%1/x.jpg").arg(folder), c.x);
            library.add(QStringLiteral("%1/y.jpg").arg(folder), c.y);
        }
        EXPECT_EQ(library.groups(), (c.grouped ? QList<QStringList>{{"A", "B"}} : QList<QStringList>{}))
            << c.x << " " << c.y;
    }
    // Far above the size limit, yet a folder with a single entry is not reported.
    Library single;
    single.add("A/big.bin", 5000000);
    single.add("B/big.bin", 5000000);
    EXPECT_TRUE(single.groups().isEmpty());
}

TEST(DuplicateFolderFinder, NamesAndSizesMustAllMatch)
{
    struct Case { const char *otherName; qint64 otherSize; bool grouped; };
    // Each refused case differs from the matching one in one point: the name, one byte of size, or
    // the case of a letter.
    for (const Case &c : {Case{"y.jpg", 50000, true}, Case{"z.jpg", 50000, false}, Case{"y.jpg", 50001, false},
                          Case{"Y.jpg", 50000, false}}) {
        Library library;
        library.add("A/x.jpg", 60000);
        library.add("A/y.jpg", 50000);
        library.add("B/x.jpg", 60000);
        library.add(QStringLiteral("B/") + QLatin1String(c.otherName), c.otherSize);
        EXPECT_EQ(library.groups().size(), c.grouped ? 1 : 0) << c.otherName;
    }
}

TEST(DuplicateFolderFinder, NamesHoldingTheListingSeparatorsCannotFakeACopy)
{
    Library library;
    // If entries were joined as name, bar, size and newline, X and Y would both read
    // "a|1\nb|1\nc|200000\n", although they hold different files.
    library.add("X/a|1\nb", 1);
    library.add("X/c", 200000);
    library.add("Y/a", 1);
    library.add("Y/b|1\nc", 200000);
    EXPECT_TRUE(library.groups().isEmpty());
    // The same odd names in both folders still make copies.
    library.add("Z/a|1\nb", 1);
    library.add("Z/c", 200000);
    // Y stays outside the group even now that its lookalike X has a true copy.
    EXPECT_EQ(library.groups(), (QList<QStringList>{{"X", "Z"}}));
}

TEST(DuplicateFolderFinder, RootsHomeAndFileSystemRootAreNeverReported)
{
    Library library;
    // Directly in the root: no folder.
    library.add("x.jpg", 60000);
    // Two entries and 120000 bytes would be enough for a report, so it is the place in the root
    // that rules them out.
    library.add("y.jpg", 60000);
    EXPECT_TRUE(library.groups().isEmpty());

    // Files outside every root climb to the home folder and no further: the
    // two copies are found, home itself and "/" never.
    Library outside;
    // These files lie beside the library root and not below it, so full paths are compared instead
    // of relative ones.
    const QString home = outside.home.path() + "/h";
    for (const char *folder : {"one", "two"}) {
        for (const char *name : {"a.bin", "b.bin"})
            outside.addAt(QStringLiteral("%1/%2/%3").arg(home, folder, name), 70000);
    }
    QList<QStringList> folders;
    for (const FolderGroup &group : findDuplicateFolders(outside.items, {outside.root}, home)) {
        QStringList paths;
        for (const FolderInfo &folder : group.folders)
            paths.append(folder.path);
        folders.append(paths);
    }
    EXPECT_EQ(folders, (QList<QStringList>{{home + "/one", home + "/two"}}));
    EXPECT_EQ(findDuplicateFolders(outside.items, {outside.root}, "/nowhere").size(), 1)
        << "without a home in the way the climb ends below /";
}

TEST(DuplicateFolderFinder, NestedCopiesAreReportedOnceUnlessSiblings)
{
    // Two copies of a project, each with src and src/lib.
    Library project;
    // src and src/lib are large enough to be groups of their own, at 200000 and 120000 bytes, but
    // the group of P and Q already covers them.
    for (const char *top : {"P", "Q"}) {
        project.add(QStringLiteral("%1/readme.md").arg(top), 1000);
        project.add(QStringLiteral("%1/src/main.c").arg(top), 80000);
        project.add(QStringLiteral("%1/src/lib/a.c").arg(top), 60000);
        project.add(QStringLiteral("%1/src/lib/b.c").arg(top), 60000);
    }
    EXPECT_EQ(project.groups(), (QList<QStringList>{{"P", "Q"}}));

    // Identical siblings inside duplicates: one group of all four.
    Library siblings;
    // Here P and Q do not tell the whole story: a and b are also copies of each other within one
    // project, so the inner group has to be kept beside the outer one.
    for (const char *top : {"P", "Q"}) {
        for (const char *sub : {"a", "b"}) {
            siblings.add(QStringLiteral("%1/%2/x.raw").arg(top, sub), 70000);
            siblings.add(QStringLiteral("%1/%2/y.raw").arg(top, sub), 70000);
        }
    }
    const auto groups = siblings.groups();
    EXPECT_TRUE(groups.contains(QStringList{"P/a", "P/b", "Q/a", "Q/b"}));
    EXPECT_TRUE(groups.contains(QStringList{"P", "Q"}));
    // Together with the two checks above, this fixes the result without fixing its order.
    EXPECT_EQ(groups.size(), 2);

    // Three copies, one of them below a folder that is not a duplicate.
    Library three;
    for (const char *folder : {"C1", "C2", "Other/C3"}) {
        three.add(QStringLiteral("%1/x.raw").arg(folder), 70000);
        three.add(QStringLiteral("%1/y.raw").arg(folder), 70000);
    }
    // Makes Other differ from every other folder, so C3 has no duplicate parent that could stand
    // for it and must be listed itself.
    three.add("Other/unrelated.txt", 10);
    EXPECT_EQ(three.groups(), (QList<QStringList>{{"C1", "C2", "Other/C3"}}));
}

TEST(DuplicateFolderFinder, ApplicationsAreIgnored)
{
    Library library;
    // Two entries and 1000000 bytes in each folder meet the limits, so the category is what keeps
    // them out.
    for (const char *folder : {"A", "B"}) {
        library.add(QStringLiteral("%1/One.app").arg(folder), 500000, FileCategory::apps);
        library.add(QStringLiteral("%1/Two.app").arg(folder), 500000, FileCategory::apps);
    }
    EXPECT_TRUE(library.groups().isEmpty());
}

TEST(DuplicateFolderFinder, FolderInfoKeeperAndOrder)
{
    Library library;
    library.root = library.home.path() + "/Documents";
    // The dates differ within the folder to show that its date is that of the newest file, second
    // 30 and not 10.
    library.add("Small/a.bin", 60000, {}, 10);
    library.add("Small/b.bin", 60000, {}, 30);
    library.add("Small copy/a.bin", 60000, {}, 5);
    library.add("Small copy/b.bin", 60000, {}, 5);
    // Added before Big, so keeping Big cannot be a matter of which folder came first.
    library.add("Big (1)/a.bin", 900000);
    library.add("Big (1)/b.bin", 900000);
    library.add("Big/a.bin", 900000);
    library.add("Big/b.bin", 900000);

    const auto groups = findDuplicateFolders(library.items, {library.root}, library.home.path());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].keep, library.root + "/Big");
    // Two files of 900000 bytes make one copy, and one of the two copies can go. The other group
    // would free 120000, so the larger gain comes first.
    EXPECT_EQ(groups[0].reclaimableBytes(), 1800000);
    EXPECT_EQ(groups[1].keep, library.root + "/Small");
    // Searched for by path, because the position of a folder inside its group is not part of what
    // is tested.
    const auto small = std::find_if(groups[1].folders.cbegin(), groups[1].folders.cend(),
                                    [&](const FolderInfo &f) { return f.path == library.root + "/Small"; });
    ASSERT_NE(small, groups[1].folders.cend());
    EXPECT_EQ(*small, (FolderInfo{library.root + "/Small", 2, 120000, testDate(30)}));
    EXPECT_NE(groups[0].id, groups[1].id);
}

TEST(DuplicateFolderFinder, EmptyInputGivesNothing)
{
    EXPECT_TRUE(findDuplicateFolders({}, {}, "/h").isEmpty());
    // Paths with no usable parent folder, the file system root and a bare relative name, must give
    // an empty result even with "/" as a library root.
    EXPECT_TRUE(findDuplicateFolders({makeItem({"/", 1}), makeItem({"relative.txt", 1})}, {"/"}, "/h").isEmpty());
}

} // namespace
