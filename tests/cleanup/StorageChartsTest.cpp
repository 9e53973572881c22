// What the storage page shows, without a window: one load's figures over
// copies of the library, and the charts' and the list's data made from them.
#include "Vantrello/cleanup/StorageCharts.h"
#include "Vantrello/cleanup/StorageLoad.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// One folder's figures in short form. The count defaults to a single file, so cases that turn on
// bytes alone can leave it out.
FolderUsage usage(const QString &path, qint64 bytes, qsizetype count = 1)
{
    return FolderUsage{path, bytes, count};
}

TEST(StorageLoadTest, ShortFolderPathsAndTheCutoff)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(shortFolderPath(home), QStringLiteral("~"));
    EXPECT_EQ(shortFolderPath(home + QStringLiteral("/Documents/Taxes")), QStringLiteral("Documents/Taxes"));
    EXPECT_EQ(shortFolderPath(QStringLiteral("/Applications")), QStringLiteral("/Applications"));
    // A folder beside home whose name begins with home's name is not in it.
    EXPECT_EQ(shortFolderPath(home + QStringLiteral("ba/P")), home + QStringLiteral("ba/P"));

    // With now at noon on 30 June and a span of 30 days, the cutoff is noon on 31 May.
    const QDateTime now(QDate(2026, 6, 30), QTime(12, 0));
    FileItem::Fields atCutoff;
    atCutoff.path = home + QStringLiteral("/Documents/a.txt");
    atCutoff.name = QStringLiteral("a.txt");
    atCutoff.size = 10;
    // Added exactly at the cutoff and still counted, so the boundary belongs to the span. The
    // creation date 400 days back must not matter while there is an added date.
    atCutoff.added = now.addDays(-30);
    atCutoff.created = now.addDays(-400);
    FileItem::Fields byCreation = atCutoff;
    byCreation.path = home + QStringLiteral("/Documents/b.txt");
    // Without an added date the creation date decides: two days old is in, and the 31 days of the
    // third file are out.
    byCreation.added.reset();
    byCreation.created = now.addDays(-2);
    FileItem::Fields old = byCreation;
    old.path = home + QStringLiteral("/Documents/c.txt");
    old.created = now.addDays(-31);
    const StorageFigures figures =
        loadStorageFigures({FileItem(atCutoff), FileItem(byCreation), FileItem(old)},
                           {home + QStringLiteral("/Documents")}, 30, now, home + QStringLiteral("/none.json"));
    // The three files lie directly in Documents and share its entry. Growth counts the two inside
    // the span, while the biggest folders count all three whatever their age.
    ASSERT_EQ(figures.growth.size(), 1);
    EXPECT_EQ(figures.growth.first().count, 2);
    EXPECT_EQ(figures.biggest.first().count, 3);
    EXPECT_TRUE(figures.history.isEmpty());
}

TEST(StorageChartsTest, GrowthSumsEveryFolderAndDrawsTheBiggestEight)
{
    const QString home = QDir::homePath();
    QList<FolderUsage> twenty;
    qint64 total = 0;
    // Largest first, because the bars are expected to be the front of the list as given. The
    // twenty folders sum to 210 MB, but the eight bars, 20 down to 13, cover 132 MB, so a total
    // taken from the bars would fail.
    for (int index = 20; index >= 1; --index) {
        twenty.append(usage(home + QStringLiteral("/Documents/Folder %1").arg(index), 1'000'000LL * index));
        total += 1'000'000LL * index;
    }
    // The scale ends a quarter above the tallest bar: 20 gives 25 and 0.5 gives 0.625. Where no
    // bar rises above zero it is 1, so the axis keeps a height.
    const struct {
        const char *what;
        QList<FolderUsage> growth;
        qint64 total;
        int bars;
        double firstMegabytes;
        double scaleTop;
    } cases[] = {
        {"nothing new", {}, 0, 0, 0, 1},
        {"twenty folders", twenty, total, 8, 20, 25},
        {"only empty files", {usage(home + QStringLiteral("/Downloads"), 0, 3)}, 0, 1, 0, 1},
        {"one small folder", {usage(home + QStringLiteral("/Downloads"), 500'000)}, 500'000, 1, 0.5, 0.625},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.what);
        const GrowthChart chart = growthChartOf(entry.growth);
        EXPECT_EQ(chart.total, entry.total);
        // Both sizes are asserted, not just expected, since the reads of first elements below need
        // them to hold.
        ASSERT_EQ(chart.bars.size(), entry.bars);
        ASSERT_EQ(chart.megabytes.size(), entry.bars);
        EXPECT_DOUBLE_EQ(chart.scaleTop, entry.scaleTop);
        if (entry.bars == 0)
            continue;
        EXPECT_EQ(chart.bars, entry.growth.first(entry.bars)); // biggest first, as given
        EXPECT_DOUBLE_EQ(chart.megabytes.first(), entry.firstMegabytes);
    }
}

TEST(StorageChartsTest, HistoryHasALinePerRootInDateOrder)
{
    const QString home = QDir::homePath();
    const QString documents = home + QStringLiteral("/Documents");
    const QString downloads = home + QStringLiteral("/Downloads");
    const QDateTime day(QDate(2026, 5, 10), QTime(9, 0));
    // Samples listed out of date order, the roots in no order within one.
    const QList<RootPoint> points = {
        {QUuid::createUuid(), downloads, day.addDays(2), 1'000'000'000},
        {QUuid::createUuid(), documents, day.addDays(2), 3'000'000'000},
        {QUuid::createUuid(), documents, day, 2'000'000'000},
        {QUuid::createUuid(), downloads, day, 500'000'000},
        {QUuid::createUuid(), documents, day.addDays(1), 2'500'000'000},
    };
    const HistoryChart chart = historyChartOf(points);
    ASSERT_EQ(chart.lines.size(), 2);
    EXPECT_EQ(chart.lines[0].root, documents);
    EXPECT_EQ(chart.lines[0].name, QStringLiteral("Documents"));
    EXPECT_EQ(chart.lines[1].name, QStringLiteral("Downloads"));
    // Points carry milliseconds since the epoch across and thousands of millions of bytes up, so
    // 2,500,000,000 becomes 2.5.
    const auto at = [&](int days) { return double(day.addDays(days).toMSecsSinceEpoch()); };
    EXPECT_EQ(chart.lines[0].points, (QList<QPointF>{{at(0), 2.0}, {at(1), 2.5}, {at(2), 3.0}}));
    // Downloads has no sample on the middle day: its line goes from day 0 to day 2 and no value is
    // invented between.
    EXPECT_EQ(chart.lines[1].points, (QList<QPointF>{{at(0), 0.5}, {at(2), 1.0}}));
    EXPECT_EQ(chart.first, day);
    EXPECT_EQ(chart.last, day.addDays(2));
    // A tenth above the highest point: 3.0 times 1.1.
    EXPECT_DOUBLE_EQ(chart.scaleTop, 3.3);

    const HistoryChart none = historyChartOf({});
    EXPECT_TRUE(none.lines.isEmpty());
    // Without points there is no day to name, so the date stays invalid.
    EXPECT_FALSE(none.first.isValid());
    EXPECT_DOUBLE_EQ(none.scaleTop, 1);
}

TEST(StorageChartsTest, BiggestFoldersAreTwelveWithTheirShareOfTheFirst)
{
    QList<FolderUsage> fourteen;
    // Folder n has n thousand bytes. Twelve rows end at F3, whose share is 3000 / 14000 = 3/14; F2
    // and F1 are cut off.
    for (int index = 14; index >= 1; --index)
        fourteen.append(usage(QStringLiteral("/data/F%1").arg(index), 1000LL * index, index));
    const QList<BiggestFolder> rows = biggestFolders(fourteen);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows.first().usage, fourteen.first());
    EXPECT_DOUBLE_EQ(rows.first().share, 1.0);
    EXPECT_DOUBLE_EQ(rows.last().share, 3.0 / 14.0);

    // Empty folders first: shares of one byte, never a division by nothing.
    const QList<BiggestFolder> empty = biggestFolders({usage(QStringLiteral("/data/a"), 0, 2)});
    ASSERT_EQ(empty.size(), 1);
    EXPECT_DOUBLE_EQ(empty.first().share, 0.0);
    EXPECT_TRUE(biggestFolders({}).isEmpty());
}

} // namespace
