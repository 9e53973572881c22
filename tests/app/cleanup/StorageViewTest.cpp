/*
 * Checks the storage page from the outside: each test builds a library of records with chosen
 * sizes and ages, opens the page over it, waits for its load signal and reads the labels, charts
 * and cards it then shows. The load is asynchronous, so loaded content is read only after the spy
 * has counted as many signals as the test has caused loads. The spy is renewed with each page, and
 * a test closes the page by resetting m_view. Ages are counted back from the current time, so the
 * 7, 30 and 90 day periods hold on whatever day the tests run.
 */
#include "app/cleanup/CleanupPagesFixture.h"
#include "app/PaletteScreenshots.h"

#include "Vantrello/app/cleanup/FilledCard.h"
#include "Vantrello/app/cleanup/SegmentedPicker.h"
#include "Vantrello/app/cleanup/StorageView.h"
#include "Vantrello/app/cleanup/UsageBar.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/Format.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class StorageViewTest : public CleanupPagesFixture
{
protected:
    // A record of `bytes` below the home folder, added `daysAgo` days ago.
    FileItem added(const QString &relativePath, qint64 bytes, int daysAgo)
    {
        // The call needs "this->": the new variable has the same name and already hides the
        // inherited function in its own initializer.
        FileItem::Fields fields = this->fields(relativePath, FileCategory::documents, bytes);
        fields.added = QDateTime::currentDateTime().addDays(-daysAgo);
        return FileItem(fields);
    }

    StorageView *page(QSize size = QSize(900, 1200))
    {
        // The spy is attached before the page is shown, so a load that ends early is still
        // counted. Replacing m_loaded also starts the count at zero for the new page.
        auto view = std::make_unique<StorageView>(*m_store, *m_app);
        m_loaded = std::make_unique<QSignalSpy>(view.get(), &StorageView::loaded);
        return show(std::move(view), size);
    }

    // Counts the loads since page() was called, not since the last wait. After the first load the
    // next one needs times = 2; with 1 the earlier signal would end the wait at once.
    bool loadedAgain(int times = 1) { return waitFor([&] { return m_loaded->count() >= times; }); }

    std::unique_ptr<QSignalSpy> m_loaded;
};

// The ages of 3, 20 and 60 days let each longer period take in one more file: 2 MB in 7 days, 2 +
// 1 = 3 MB in 30, and all 8 MB in 90.
TEST_F(StorageViewTest, HeaderCountsAndPeriodsReloadTheGrowth)
{
    makeLibraryOf({added(QStringLiteral("Documents/Taxes/a.pdf"), 2'000'000, 3),
                   added(QStringLiteral("Documents/Taxes/b.pdf"), 1'000'000, 20),
                   added(QStringLiteral("Downloads/old.zip"), 5'000'000, 60)});
    StorageView *view = page();
    EXPECT_EQ(named(view, QStringLiteral("storageSummary"))->text(),
              QStringLiteral("%1 across 3 files. See what's growing and where your space goes.")
                  .arg(formatByteCount(8'000'000)));
    // Checked before the wait, because loading() and the busy bar belong to the load still under
    // way.
    EXPECT_TRUE(view->loading());
    EXPECT_TRUE(view->findChild<QProgressBar *>(QStringLiteral("storageBusy"))->isVisibleTo(view));
    ASSERT_TRUE(loadedAgain());
    EXPECT_EQ(view->days(), 30);
    EXPECT_EQ(named(view, QStringLiteral("growthTotal"))->text(),
              QStringLiteral("%1 added in the last 30 days").arg(formatByteCount(3'000'000)));

    auto *periods = view->findChild<SegmentedPicker *>();
    QStringList labels;
    // The loop ends at the null that segment() gives past the last index, so a segment too many
    // would show in the comparison as well.
    for (int index = 0; periods->segment(index); ++index)
        labels.append(periods->segment(index)->text());
    EXPECT_EQ(labels, QStringList({"7 days", "30 days", "90 days"}));
    // Segment 1 is left out: 30 days is the period the page starts with, and its total is checked
    // above.
    const struct {
        int segment;
        QString expected;
    } cases[] = {
        {0, QStringLiteral("%1 added in the last 7 days").arg(formatByteCount(2'000'000))},
        {2, QStringLiteral("%1 added in the last 90 days").arg(formatByteCount(8'000'000))},
    };
    // The first load is already in the spy's count, so the clicks wait for the second and third
    // signal.
    int loads = 1;
    for (const auto &entry : cases) {
        QTest::mouseClick(periods->segment(entry.segment), Qt::LeftButton);
        EXPECT_TRUE(view->loading());
        EXPECT_TRUE(view->findChild<QProgressBar *>(QStringLiteral("storageBusy"))->isVisibleTo(view));
        ASSERT_TRUE(loadedAgain(++loads));
        EXPECT_EQ(named(view, QStringLiteral("growthTotal"))->text(), entry.expected);
    }
}

// The load runs on the pool of work the user waits for; a page closed
// before it ends takes nothing from it.
TEST_F(StorageViewTest, APageClosedWhileItLoadsTakesNoResult)
{
    makeLibraryOf({added(QStringLiteral("Documents/a.pdf"), 1000, 2)});
    StorageView *view = page();
    ASSERT_TRUE(view->loading());
    int results = 0;
    QObject watcher;
    // The watcher is the receiver and outlives the page, so a signal sent at any time up to the
    // page's end is counted.
    QObject::connect(view, &StorageView::loaded, &watcher, [&] { ++results; });
    m_view.reset();
    // The order matters for the zero below: first the work ends, then the events it may have
    // posted run, then deferred deletions are carried out, which processEvents() alone can leave
    // waiting. Counting earlier would miss a late result.
    ASSERT_TRUE(waitForBackgroundWork(QDeadlineTimer(30'000)));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(results, 0);

    // A page opened again shows its own load.
    view = page();
    // page() made a new spy, so this waits for the second page's signal.
    ASSERT_TRUE(loadedAgain());
    EXPECT_FALSE(view->loading());
}

TEST_F(StorageViewTest, NothingNewSaysSoForThePeriod)
{
    // At 200 days the file is outside the 30 days the page starts with, so the text takes the
    // place of the chart.
    makeLibraryOf({added(QStringLiteral("Documents/a.pdf"), 1000, 200)});
    StorageView *view = page();
    ASSERT_TRUE(loadedAgain());
    EXPECT_EQ(view->growthChart(), nullptr);
    EXPECT_EQ(named(view, QStringLiteral("nothingNew"))->text(), QStringLiteral("Nothing new in the last 30 days."));
}

// The folders grow by 1 to 20 MB, 210 MB together. The eight biggest make only 132 MB, so a total
// summed from the bars alone would fail.
TEST_F(StorageViewTest, TwentyGrowingFoldersShowEightBarsAndTheWholeTotal)
{
    QList<FileItem> items;
    qint64 total = 0;
    for (int index = 0; index < 20; ++index) {
        const qint64 bytes = 1'000'000 * (index + 1);
        items.append(added(QStringLiteral("Documents/Folder %1/f.bin").arg(index), bytes, 1));
        total += bytes;
    }
    makeLibraryOf(items);
    StorageView *view = page();
    ASSERT_TRUE(loadedAgain());
    QChartView *chart = view->growthChart();
    ASSERT_NE(chart, nullptr);
    // 34 for each of the eight bars plus 10 makes 282: the height goes with the bars shown, not
    // with the twenty folders.
    EXPECT_EQ(chart->height(), 34 * 8 + 10);
    auto *bars = qobject_cast<QHorizontalBarSeries *>(chart->chart()->series().first());
    ASSERT_NE(bars, nullptr);
    // Stops the test on a wrong count, since index 7 is read next. The bars are in millions of
    // bytes: 20'000'000 stands as 20.0.
    ASSERT_EQ(bars->barSets().first()->count(), 8);
    // The biggest stands on top (the last category).
    EXPECT_DOUBLE_EQ(bars->barSets().first()->at(7), 20.0);
    // The chart is drawn once before asking, as the labels get their room when the axis is laid
    // out.
    chart->grab();
    EXPECT_FALSE(qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Vertical).first())->labelsTruncated());
    EXPECT_EQ(named(view, QStringLiteral("growthTotal"))->text(),
              QStringLiteral("%1 added in the last 30 days").arg(formatByteCount(total)));

    // Biggest folders: twelve rows, short names, shares of the first.
    const QList<QWidget *> rows = view->findChildren<QWidget *>(QStringLiteral("biggestFolder"));
    ASSERT_EQ(rows.size(), 12);
    // Folder 19 is the biggest because the sizes are index + 1 million bytes, and each folder
    // holds a single file.
    EXPECT_EQ(named(rows.first(), QStringLiteral("folderName"))->text(), QStringLiteral("Documents/Folder 19"));
    EXPECT_EQ(named(rows.first(), QStringLiteral("folderAmount"))->text(),
              QStringLiteral("%1 · 1 file").arg(formatByteCount(20'000'000)));
    EXPECT_DOUBLE_EQ(rows.first()->findChild<UsageBar *>()->fraction(), 1.0);
    // Twelve rows in falling order run from 20 MB down to 9 MB, so the last bar is filled to 9 /
    // 20 = 0.45.
    EXPECT_DOUBLE_EQ(rows.last()->findChild<UsageBar *>()->fraction(), 9.0 / 20.0);
    EXPECT_EQ(rows.first()->findChild<QAbstractButton *>(QStringLiteral("revealFolder"))->toolTip(),
              QStringLiteral("Show in Files"));
}

// The page beside the sidebar (210 points) of a window of 940 × 600 and of
// 1440 × 900: one column of cards in the small window, the biggest folders
// beside the charts in the large one; with one bar or two, every folder's
// name stands whole beside its bar.
TEST_F(StorageViewTest, CardsUseTheWidthAndBarLabelsStandWhole)
{
    const struct {
        QSize page;
        bool twoColumns;
    } windows[] = {{QSize(940 - 210, 600), false}, {QSize(1440 - 210, 900), true}};
    // Each file lies in a folder of its own, so the number of items is also the number of bars
    // expected below.
    const QList<QList<FileItem>> libraries = {
        {added(QStringLiteral("Downloads/a.zip"), 3'000'000, 2)},
        {added(QStringLiteral("Downloads/a.zip"), 3'000'000, 2), added(QStringLiteral("Documents/b.pdf"), 1'000'000, 2)},
    };
    for (const auto &window : windows) {
        for (const QList<FileItem> &items : libraries) {
            SCOPED_TRACE(testing::Message() << window.page.width() << " wide, " << items.size() << " bars");
            // The page was built on the store of the round before, so it is closed before another
            // library is made.
            m_view.reset();
            makeLibraryOf(items);
            StorageView *view = page(window.page);
            ASSERT_TRUE(loadedAgain());
            // Layout requests are posted events; one more turn lets them run before positions are
            // read.
            QCoreApplication::processEvents();
            EXPECT_EQ(view->twoColumns(), window.twoColumns);
            const QList<FilledCard *> cards = view->findChildren<FilledCard *>();
            // The indexes 0 and 2 below depend on this order, which is the order of the page's
            // children. A card added or moved needs them changed.
            ASSERT_EQ(cards.size(), 3); // growth, history, biggest folders
            // Both rectangles are mapped to the page, so they can be compared even if the cards
            // have different parents.
            const QRect growth(cards[0]->mapTo(view, QPoint()), cards[0]->size());
            const QRect biggest(cards[2]->mapTo(view, QPoint()), cards[2]->size());
            if (window.twoColumns) {
                // QRect::right() is the last column inside the rectangle, so greater than it means
                // the cards do not overlap.
                EXPECT_GT(biggest.left(), growth.right());
                EXPECT_EQ(biggest.top(), growth.top());
                EXPECT_GT(growth.width(), 500);
            } else {
                EXPECT_GT(biggest.top(), growth.bottom());
                EXPECT_EQ(biggest.left(), growth.left());
            }
            // Nothing stands beyond the page: the cards fill its width.
            EXPECT_GE(std::max(growth.right(), biggest.right()), view->width() - 28 - 24);

            QChartView *chart = view->growthChart();
            ASSERT_NE(chart, nullptr);
            chart->grab();
            auto *axis = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Vertical).first());
            ASSERT_NE(axis, nullptr);
            EXPECT_EQ(axis->count(), items.size());
            EXPECT_FALSE(axis->labelsTruncated()) << chart->height();
        }
    }
}

// The page beside the sidebar of a 940 × 600 and a 1440 × 900 window, with
// two growing folders and a few days of history, in light and dark.
TEST_F(StorageViewTest, Screenshots)
{
    QList<FileItem> items = {added(QStringLiteral("Downloads/a.zip"), 3'000'000, 2),
                             added(QStringLiteral("Documents/b.pdf"), 1'000'000, 2)};
    // At 60 days old these fourteen folders stay out of the 30-day growth, which keeps its two
    // bars, but they fill the list of biggest folders.
    for (int index = 0; index < 14; ++index)
        items.append(added(QStringLiteral("Documents/Folder %1/f.bin").arg(index), 200'000 * (index + 1), 60));
    makeLibraryOf(items);
    // Six samples, one a day from five days ago until now, give the history chart its lines.
    for (int day = 5; day >= 0; --day)
        recordSample(items, m_roots, QDateTime::currentDateTime().addDays(-day));
    // The pictures are named after the window, while the page gets 210 less: 730 wide for the 940
    // window.
    for (const QSize window : {QSize(940, 600), QSize(1440, 900)}) {
        m_view.reset();
        StorageView *view = page(QSize(window.width() - 210, window.height()));
        ASSERT_TRUE(loadedAgain());
        grabInLightAndDark(QStringLiteral("storage-%1x%2").arg(window.width()).arg(window.height()),
                           [&]() -> QWidget * { return view; });
    }
}

TEST_F(StorageViewTest, OneDayOfHistoryAsksToComeBackSeveralDaysDrawLines)
{
    const QList<FileItem> items = {added(QStringLiteral("Documents/a.bin"), 3'000'000'000, 1),
                                   added(QStringLiteral("Downloads/b.bin"), 1'000'000'000, 1)};
    makeLibraryOf(items);
    const QDateTime today = QDateTime::currentDateTime();
    recordSample(items, m_roots, today.addSecs(-60));
    {
        StorageView *view = page();
        ASSERT_TRUE(loadedAgain());
        EXPECT_TRUE(named(view, QStringLiteral("fewDays"))->isVisibleTo(view));
        EXPECT_EQ(named(view, QStringLiteral("fewDays"))->text(),
                  QStringLiteral("Vantrello records your folder sizes once a day. Come back in a few days to see how "
                                 "they change."));
        EXPECT_EQ(view->historyChart(), nullptr);
    }
    // The older days are recorded after the newest one, so the samples do not come in the order of
    // time.
    recordSample(items, m_roots, today.addDays(-2));
    recordSample(items, m_roots, today.addDays(-5));
    StorageView *view = page();
    ASSERT_TRUE(loadedAgain());
    EXPECT_FALSE(named(view, QStringLiteral("fewDays"))->isVisibleTo(view));
    QChartView *chart = view->historyChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->height(), 220);
    QStringList names;
    for (QAbstractSeries *series : chart->chart()->series()) {
        auto *line = qobject_cast<QLineSeries *>(series);
        ASSERT_NE(line, nullptr);
        // One point for each sample: a minute, two days and five days ago.
        EXPECT_EQ(line->count(), 3);
        names.append(line->name());
    }
    // Sorted, so the test does not depend on which folder's line is added first.
    names.sort();
    EXPECT_EQ(names, QStringList({"Documents", "Downloads"}));
}

} // namespace
