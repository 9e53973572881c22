/*
 * Builds snapshots from records made in memory and checks the lists derived from them: categories
 * and their totals, the path index, recents, downloads, screenshots, large files, and the groups
 * by source and tag. No files are read, so every date and size is chosen by the test. Much of the
 * checking concerns order: which field sorts a list, and that records which tie keep their input
 * order. Size limits and list lengths are tested right at their edges.
 */
#include "Vantrello/library/LibrarySnapshot.h"

#include <QSet>

#include <gtest/gtest.h>
#include "support/ItemNames.h"

namespace {

// A fixed instant in UTC, so results depend neither on the clock nor on the time zone of the
// machine.
const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

// A short way to write a FileItem: a test names the fields it cares about and the rest take these
// defaults. The order of the members matters, because some tests fill them by position (path,
// category, size, modified) and designated initializers must follow the order of declaration.
struct Record
{
    QString path;
    FileCategory category = FileCategory::documents;
    qint64 size = 1;
    QDateTime modified = now.addYears(-1);
    std::optional<QDateTime> added{};
    QDateTime created = now.addYears(-2);
    QStringList tags{};
    std::optional<QString> sourceName{};
    bool isScreenshot = false;
    bool isInDownloads = false;

    // Each call builds a separate FileItem, so two calls with the same values give equal records
    // that were made independently. Fields not copied here, such as name and ext, keep the
    // defaults of FileItem::Fields.
    FileItem make() const
    {
        FileItem::Fields fields;
        fields.path = path;
        fields.category = category;
        fields.size = size;
        fields.modified = modified;
        fields.added = added;
        fields.created = created;
        fields.tags = tags;
        fields.sourceName = sourceName;
        fields.isScreenshot = isScreenshot;
        fields.isInDownloads = isInDownloads;
        return FileItem(std::move(fields));
    }
};

QStringList namesOf(const QList<SourceGroup> &groups)
{
    QStringList names;
    for (const SourceGroup &group : groups)
        names.append(group.name);
    return names;
}

// empty() has no statistics at all, whereas a snapshot of zero records has one zeroed entry for
// each of the eight categories, in the order of allFileCategories(). Code that indexes stats() by
// category must allow for the first.
TEST(LibrarySnapshot, EmptySnapshotDiffersFromSnapshotOfNoRecords)
{
    const LibrarySnapshot empty = LibrarySnapshot::empty();
    EXPECT_TRUE(empty.stats().isEmpty());
    EXPECT_TRUE(empty.items().isEmpty());
    EXPECT_EQ(empty.totalSize(), 0);

    const LibrarySnapshot none = LibrarySnapshot::fromItems({});
    ASSERT_EQ(none.stats().size(), 8);
    for (qsizetype i = 0; i < 8; ++i)
        EXPECT_EQ(none.stats()[i], (CategoryStat{allFileCategories()[i], 0, 0}));
    EXPECT_EQ(none.totalSize(), 0);
    EXPECT_TRUE(none.index().isEmpty() && none.recents().isEmpty() && none.sourceGroups().isEmpty()
                && none.tagGroups().isEmpty() && none.largeFiles().isEmpty());
    for (FileCategory category : allFileCategories())
        EXPECT_TRUE(none.byCategory(category).isEmpty());
}

TEST(LibrarySnapshot, CategoriesStatsTotalsAndIndex)
{
    const QList<FileItem> items = {
        Record{"/a.png", FileCategory::images, 10}.make(),
        Record{"/b.pdf", FileCategory::documents, 20}.make(),
        Record{"/c.png", FileCategory::images, 30}.make(),
        Record{"/a.png", FileCategory::other, 40}.make(), // same path as the first
    };
    const LibrarySnapshot snapshot = LibrarySnapshot::fromItems(items);

    EXPECT_EQ(snapshot.items(), items);
    EXPECT_EQ(pathsOf(snapshot.byCategory(FileCategory::images)), QStringList({"/a.png", "/c.png"}));
    EXPECT_EQ(pathsOf(snapshot.byCategory(FileCategory::other)), QStringList({"/a.png"}));
    EXPECT_TRUE(snapshot.byCategory(FileCategory::music).isEmpty());

    // Four records but three paths: the index keeps the first record of a shared path, so "/a.png"
    // is found with size 10, not 40.
    ASSERT_EQ(snapshot.index().size(), 3);
    ASSERT_TRUE(snapshot.index().find("/a.png"));
    EXPECT_EQ(snapshot.index().find("/a.png")->size(), 10);
    EXPECT_EQ(snapshot.index().find("/c.png")->size(), 30);
    EXPECT_FALSE(snapshot.index().contains("/a.pn"));

    ASSERT_EQ(snapshot.stats().size(), 8);
    // The position in stats() is the category's enum value. Images hold 10 + 30 = 40 in two
    // records.
    EXPECT_EQ(snapshot.stats()[int(FileCategory::images)], (CategoryStat{FileCategory::images, 2, 40}));
    EXPECT_EQ(snapshot.stats()[int(FileCategory::music)], (CategoryStat{FileCategory::music, 0, 0}));
    EXPECT_EQ(snapshot.stats()[int(FileCategory::other)], (CategoryStat{FileCategory::other, 1, 40}));
    // The repeated path still counts in full: 10 + 20 + 30 + 40 = 100. Merging by path happens in
    // the index, not in the items, categories or totals.
    EXPECT_EQ(snapshot.totalSize(), 100);
}

TEST(LibrarySnapshot, LargeFilesFromExactlyTheBoundaryLargestFirst)
{
    const LibrarySnapshot snapshot = LibrarySnapshot::fromItems({
        Record{"/under", FileCategory::videos, 249'999'999}.make(),
        Record{"/exact1", FileCategory::videos, 250'000'000}.make(),
        Record{"/huge", FileCategory::videos, 9'000'000'000}.make(),
        Record{"/exact2", FileCategory::archives, 250'000'000}.make(),
    });
    // The limit of 250,000,000 bytes is inclusive, and one byte less is left out. The two files
    // exactly on it tie and stay in input order, although their categories differ.
    EXPECT_EQ(pathsOf(snapshot.largeFiles()), QStringList({"/huge", "/exact1", "/exact2"}));
}

TEST(LibrarySnapshot, RecentsKeepTheNewest300AndNoApplications)
{
    QList<FileItem> items;
    // One second apart, newest first, so /f0 is the most recent document and /f300 the oldest.
    for (int i = 0; i < 301; ++i)
        items.append(Record{QStringLiteral("/f%1").arg(i), FileCategory::documents, 1, now.addSecs(-i)}.make());
    // Equal recency: input order decides among these.
    items.insert(150, Record{"/tieB", FileCategory::images, 1, now.addSecs(-100)}.make());
    // Inserted after tieB but further forward, so the input order of the three records dated 100
    // seconds back is tieA, f100, tieB.
    items.insert(10, Record{"/tieA", FileCategory::images, 1, now.addSecs(-100)}.make());
    items.append(Record{"/New.app", FileCategory::apps, 1, now.addDays(1)}.make());

    const LibrarySnapshot snapshot = LibrarySnapshot::fromItems(items);
    const QStringList recents = pathsOf(snapshot.recents());
    ASSERT_EQ(recents.size(), 300);
    // /New.app is dated a day later than /f0 and would come first if applications were admitted.
    EXPECT_EQ(recents.first(), "/f0");
    EXPECT_FALSE(recents.contains("/New.app"));
    // f0 to f99 fill positions 0 to 99, then the three tied records follow. From there f101 stands
    // at 103, so each later document sits two places past its number and position 299 holds f297.
    EXPECT_EQ(recents.mid(100, 3), QStringList({"/tieA", "/f100", "/tieB"}));
    EXPECT_EQ(recents.last(), "/f297");
}

TEST(LibrarySnapshot, RecentDownloadsByAddedElseModified)
{
    QList<FileItem> items = {
        Record{.path = "/addedLastWeek", .modified = now, .added = now.addDays(-7), .isInDownloads = true}.make(),
        Record{.path = "/notDownload", .modified = now}.make(),
        Record{.path = "/neverAdded", .modified = now.addDays(-3), .isInDownloads = true}.make(),
        Record{.path = "/addedToday", .modified = now.addYears(-1), .added = now, .isInDownloads = true}.make(),
    };
    for (int i = 0; i < 200; ++i)
        items.append(Record{.path = QStringLiteral("/old%1").arg(i), .modified = now.addYears(-2).addSecs(-i),
                            .isInDownloads = true}.make());
    const QStringList downloads = pathsOf(LibrarySnapshot::fromItems(items).recentDownloads());
    ASSERT_EQ(downloads.size(), 200);
    // Sorted by date added, or by modification date where there is none: today, 3 days ago, 7 days
    // ago. addedLastWeek comes third although it was modified today, and notDownload is absent
    // despite its recent date.
    EXPECT_EQ(downloads.mid(0, 4), QStringList({"/addedToday", "/neverAdded", "/addedLastWeek", "/old0"}));
    // Three recent files leave 197 of the 200 places for the old ones, which are old0 to old196.
    EXPECT_EQ(downloads.last(), "/old196");
}

TEST(LibrarySnapshot, ScreenshotsByCreationDate)
{
    const LibrarySnapshot snapshot = LibrarySnapshot::fromItems({
        Record{.path = "/old", .modified = now, .created = now.addDays(-9), .isScreenshot = true}.make(),
        Record{.path = "/plain", .created = now}.make(),
        Record{.path = "/new", .modified = now.addDays(-5), .created = now.addDays(-5), .isScreenshot = true}.make(),
    });
    // By modification date /old would come first, as it was changed today. Creation dates of 5 and
    // 9 days ago give the opposite order.
    EXPECT_EQ(pathsOf(snapshot.screenshots()), QStringList({"/new", "/old"}));
}

TEST(LibrarySnapshot, SourceGroupsByCountRecordsByDateAdded)
{
    QList<FileItem> items;
    for (int i = 0; i < 3; ++i)
        items.append(Record{.path = QStringLiteral("/gh%1").arg(i), .sourceName = QStringLiteral("GitHub")}.make());
    // Added a year ago but modified today: by date added it is the oldest.
    items.append(Record{.path = "/s-yearAgo", .modified = now, .added = now.addYears(-1),
                        .tags = {"Red"}, .sourceName = QStringLiteral("Slack")}.make());
    items.append(Record{.path = "/s-monthAgo", .modified = now.addMonths(-1), .added = now.addMonths(-1),
                        .tags = {"Red"}, .sourceName = QStringLiteral("Slack")}.make());
    for (int i = 0; i < 3; ++i)
        items.append(Record{.path = QStringLiteral("/sl%1").arg(i), .added = now.addYears(-3),
                            .sourceName = QStringLiteral("Slack")}.make());
    items.append(Record{.path = "/nowhere"}.make());

    const LibrarySnapshot snapshot = LibrarySnapshot::fromItems(items);
    // Slack has five records and GitHub three, so Slack leads although GitHub came first in the
    // input. /nowhere has no source and forms no group.
    ASSERT_EQ(namesOf(snapshot.sourceGroups()), QStringList({"Slack", "GitHub"}));
    // Newest date added first: one month ago, one year ago, then the three added three years ago,
    // which tie and keep their input order.
    EXPECT_EQ(pathsOf(snapshot.sourceGroups()[0].items),
              QStringList({"/s-monthAgo", "/s-yearAgo", "/sl0", "/sl1", "/sl2"}));
    EXPECT_EQ(pathsOf(snapshot.sourceGroups()[1].items), QStringList({"/gh0", "/gh1", "/gh2"}));

    ASSERT_EQ(namesOf(snapshot.tagGroups()), QStringList({"Red"}));
    // Tag groups are not sorted by date: the same two Slack records stand here in input order, the
    // reverse of their order in the source group.
    EXPECT_EQ(pathsOf(snapshot.tagGroups()[0].items), QStringList({"/s-yearAgo", "/s-monthAgo"}));
}

TEST(LibrarySnapshot, TagGroupsInTagOrder)
{
    const LibrarySnapshot snapshot = LibrarySnapshot::fromItems({
        Record{.path = "/1", .tags = {"Blue", "Work"}}.make(),
        Record{.path = "/2", .tags = {"red", "Project 10"}}.make(),
        Record{.path = "/3", .tags = {"Project 2", "Gray", "Red"}}.make(),
        Record{.path = "/4", .tags = {"apple", "Orange"}}.make(),
    });
    // Red, Orange, Blue and Gray come first in a fixed order, not an alphabetical one. The others
    // follow without regard to case and with numbers compared by value, so Project 2 precedes
    // Project 10. Lowercase "red" is a tag of its own and sorts among the others.
    EXPECT_EQ(namesOf(snapshot.tagGroups()),
              QStringList({"Red", "Orange", "Blue", "Gray", "apple", "Project 2", "Project 10", "red", "Work"}));
    const auto blue = std::find_if(snapshot.tagGroups().begin(), snapshot.tagGroups().end(),
                                   [](const SourceGroup &g) { return g.name == "Blue"; });
    const auto work = std::find_if(snapshot.tagGroups().begin(), snapshot.tagGroups().end(),
                                   [](const SourceGroup &g) { return g.name == "Work"; });
    // A record with two tags appears in both groups.
    EXPECT_EQ(pathsOf(blue->items), QStringList({"/1"}));
    EXPECT_EQ(pathsOf(work->items), QStringList({"/1"}));

    const SourceGroup red{QStringLiteral("Red"), {}};
    // A sorting comparison must be strict: a group may not come before itself, or std::sort has
    // undefined behavior.
    EXPECT_FALSE(LibrarySnapshot::tagOrder(red, red));
}

TEST(SourceGroup, EqualityAndHashFollowNameAndRecords)
{
    const FileItem item = Record{.path = "/a", .size = 5}.make();
    const FileItem resized = Record{.path = "/a", .size = 6}.make();
    const SourceGroup group{"Slack", {item}};
    // The record is made anew here, so equality rests on its values. The next check shows that a
    // matching path is not enough when the size differs.
    EXPECT_EQ(group, (SourceGroup{"Slack", {Record{.path = "/a", .size = 5}.make()}}));
    EXPECT_NE(group, (SourceGroup{"Slack", {resized}}));
    EXPECT_NE(group, (SourceGroup{"GitHub", {item}}));
    EXPECT_NE(group, (SourceGroup{"Slack", {item, item}}));
    // Equal groups must hash alike under the same seed, or a hash container would fail to find
    // them.
    EXPECT_EQ(qHash(group, 7), qHash(SourceGroup{"Slack", {item}}, 7));
    EXPECT_NE(qHash(group, 7), qHash(SourceGroup{"Slack", {item, item}}, 7));
}

} // namespace
