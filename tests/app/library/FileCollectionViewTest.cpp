#include "app/CollectionFixture.h"

#include "Vantrello/app/library/GridGeometry.h"
#include "Vantrello/app/library/SelectionBar.h"
#include "Vantrello/platform/Background.h"

#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using CollectionView = CollectionFixture;

TEST_F(CollectionView, GridPagesBy600WithTheCountsInTheButton)
{
    struct Case
    {
        int count;
        QStringList labels; // before each press; empty when no button shows
    };
    const QList<Case> cases{
        {0, {}},
        {600, {}},
        {601, {"Show 1 more of 601"}},
        {1500, {"Show 600 more of 1,500", "Show 300 more of 1,500"}},
    };
    for (const Case &c : cases) {
        FileCollectionView &view = makeView(records(c.count));
        int expectedShown = std::min(c.count, 600);
        for (const QString &label : c.labels) {
            ASSERT_TRUE(view.moreButton()->isVisible()) << c.count;
            EXPECT_EQ(view.moreButton()->text(), label);
            EXPECT_EQ(view.gridView()->model()->rowCount(), expectedShown);
            QTest::mouseClick(view.moreButton(), Qt::LeftButton);
            expectedShown = std::min(c.count, expectedShown + 600);
        }
        EXPECT_FALSE(view.moreButton()->isVisible()) << c.count;
        EXPECT_EQ(view.shownCount(), c.count);
    }
}

TEST_F(CollectionView, TableShowsFourTimesTheLimitWithoutAButton)
{
    FileCollectionView &view = makeView(records(3000), ViewMode::list);
    EXPECT_EQ(view.tableView()->model()->rowCount(), 2400);
    EXPECT_FALSE(view.moreButton()->isVisible());
    // Headers name the columns; the name column shows the display name.
    const QAbstractItemModel *model = view.tableView()->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers.append(model->headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({"Name", "Kind", "Size", "Modified", "From"}));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("f00000.txt"));
    EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("—"));
}

TEST_F(CollectionView, ReSortsOnlyWhenKeyCountOrEndsChange)
{
    FileCollectionView &view = makeView(records(1500));
    QTest::mouseClick(view.moreButton(), Qt::LeftButton);
    ASSERT_EQ(view.shownCount(), 1200);

    // Same count and ends, a record in between replaced: the last sort stays.
    QList<FileItem> items = records(1500);
    items[700] = record({QStringLiteral("Documents/zzz.txt"), FileCategory::documents});
    view.setItems(items);
    EXPECT_EQ(view.shownCount(), 1200);
    EXPECT_FALSE(view.sorted().contains(items[700]));

    // One more file: re-sorted, paging starts over.
    items.append(record({QStringLiteral("Documents/aaa.txt"), FileCategory::documents}));
    view.setItems(items);
    EXPECT_EQ(view.shownCount(), 600);
    EXPECT_EQ(view.sorted().first().name(), QStringLiteral("aaa.txt"));

    QTest::mouseClick(view.moreButton(), Qt::LeftButton);
    m_app->setSort(SortKey::size);
    EXPECT_EQ(view.shownCount(), 600);
}

TEST_F(CollectionView, ClickRulesWithAnchor)
{
    makeView(records(10));
    const QString foreign = m_home.filePath(QStringLiteral("Downloads/elsewhere.txt"));
    struct Step
    {
        int row;
        Qt::KeyboardModifiers modifiers;
        QSet<int> selection;
        int anchor; // row, or -1 for the foreign anchor left in place
    };
    struct Case
    {
        const char *name;
        QSet<QString> startSelection;
        std::optional<QString> startAnchor;
        QList<Step> steps;
    };
    const QList<Case> cases{
        {"plain then ctrl toggles", {}, {},
         {{2, {}, {2}, 2}, {5, Qt::ControlModifier, {2, 5}, 5}, {2, Qt::ControlModifier, {5}, 2}}},
        {"shift ranges share the anchor", {}, {},
         {{3, {}, {3}, 3}, {6, Qt::ShiftModifier, {3, 4, 5, 6}, 3}, {1, Qt::ShiftModifier, {1, 2, 3}, 3}}},
        {"shift without anchor or selection is a plain click", {}, {}, {{4, Qt::ShiftModifier, {4}, 4}}},
        {"shift from a file of another page is a plain click", {}, foreign, {{4, Qt::ShiftModifier, {4}, 4}}},
        {"plain click replaces", {}, {}, {{1, {}, {1}, 1}, {1, Qt::ControlModifier, {}, 1}, {7, {}, {7}, 7}}},
    };
    for (const Case &c : cases) {
        startSelection(c.startSelection, c.startAnchor);
        for (const Step &step : c.steps) {
            clickTile(step.row, step.modifiers);
            QSet<QString> expected;
            for (int row : step.selection)
                expected.insert(pathAt(row));
            EXPECT_EQ(m_app->selection(), expected) << c.name << " row " << step.row;
            EXPECT_EQ(m_app->fileSelection().selectionAnchor(), pathAt(step.anchor)) << c.name << " row " << step.row;
        }
    }
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(CollectionView, ShiftClickWithoutAnchorRangesFromTheSelection)
{
    makeView(records(10));
    startSelection({pathAt(2)});
    clickTile(4, Qt::ShiftModifier);
    EXPECT_EQ(m_app->selection(), paths({2, 3, 4}));
    EXPECT_FALSE(m_app->fileSelection().selectionAnchor().has_value());
}

TEST_F(CollectionView, DoubleClickOpensOnceAndKeepsTheSelection)
{
    makeView(records(5));
    // The platform delivers a press, then the double-click in place of the second press.
    clickTile(3);
    QTest::mouseDClick(m_view->gridView()->viewport(), Qt::LeftButton, {}, tileCentre(3));
    EXPECT_EQ(m_opened, QStringList{pathAt(3)});
    EXPECT_EQ(m_app->selection(), paths({3}));
}

TEST_F(CollectionView, BackgroundClickClearsTheSelection)
{
    FileCollectionView &view = makeView(records(5));
    m_app->setSelection(paths({0, 1}));
    const QRect viewport = view.gridView()->viewport()->rect();
    QTest::mouseClick(view.gridView()->viewport(), Qt::LeftButton, {}, viewport.bottomRight() - QPoint(4, 4));
    EXPECT_TRUE(m_app->selection().isEmpty());
}

TEST_F(CollectionView, MarqueeSelectsTouchedTilesOrAddsWithModifiersAtItsStart)
{
    FileCollectionView &view = makeView(records(5));
    ASSERT_EQ(view.columnCount(), 4);
    const QPoint emptyCorner = view.gridView()->viewport()->rect().bottomRight() - QPoint(4, 4);

    // Without modifiers the marquee replaces the selection: from the empty
    // corner to tile 1's centre touches 1, 2, 3 but not 0 or 4.
    m_app->setSelection(paths({0}));
    dragMarquee(emptyCorner, tileCentre(1));
    EXPECT_EQ(m_app->selection(), paths({1, 2, 3}));
    EXPECT_FALSE(view.marquee().has_value());

    // Ctrl at the start adds to the selection of that moment.
    m_app->setSelection(paths({0}));
    dragMarquee(emptyCorner, tileCentre(3), Qt::ControlModifier);
    EXPECT_EQ(m_app->selection(), paths({0, 3}));

    // A marquee over nothing keeps only its base.
    m_app->setSelection(paths({0}));
    dragMarquee(emptyCorner, emptyCorner - QPoint(30, 30), Qt::ShiftModifier);
    EXPECT_EQ(m_app->selection(), paths({0}));
}

TEST_F(CollectionView, MarqueeOnlyHitsTheTilesShown)
{
    FileCollectionView &view = makeView(records(700));
    const QSet<QString> all = view.tilesInMarquee(QRect(0, 0, 100000, 10000000));
    EXPECT_EQ(all.size(), 600);
    EXPECT_FALSE(all.contains(pathAt(650)));
}

TEST_F(CollectionView, KeysActOnTheSelection)
{
    makeView(records(5));
    // With nothing selected the keys pass through.
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    EXPECT_FALSE(m_app->quickLookURL().has_value());
    EXPECT_TRUE(m_opened.isEmpty());

    m_app->setSelection(paths({1, 2}));
    key(Qt::Key_Space);
    ASSERT_TRUE(m_app->quickLookURL().has_value());
    EXPECT_TRUE(m_app->selection().contains(*m_app->quickLookURL()));
    key(Qt::Key_Space);
    EXPECT_FALSE(m_app->quickLookURL().has_value());

    // Space while another file is previewed closes the preview.
    m_app->setQuickLookURL(pathAt(4));
    key(Qt::Key_Space);
    EXPECT_FALSE(m_app->quickLookURL().has_value());

    key(Qt::Key_Return);
    EXPECT_EQ(QSet<QString>(m_opened.cbegin(), m_opened.cend()), paths({1, 2}));
    EXPECT_EQ(m_opened.size(), 2);

    key(Qt::Key_Escape);
    EXPECT_TRUE(m_app->selection().isEmpty());
}

// The grid's moving keys, step by step over two full rows and a shorter
// third: each step's key and the selection after it.
TEST_F(CollectionView, GridKeysMoveAndExtendTheSelectionAsTheTableDoes)
{
    FileCollectionView &probe = makeView(records(1));
    const int c = probe.columnCount();
    ASSERT_GE(c, 3);
    const int n = 2 * c + 2; // the last row holds two tiles
    makeView(records(n)).resize(800, 900); // a page is more rows than there are
    QApplication::processEvents();
    auto range = [](int from, int to) {
        QList<int> rows;
        for (int i = from; i <= to; ++i)
            rows.append(i);
        return rows;
    };
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QList<int> selected;
    };
    const Step steps[] = {
        {Qt::Key_Down, {}, {0}},                        // from nothing: the first tile
        {Qt::Key_Right, {}, {1}},
        {Qt::Key_Down, {}, {1 + c}},
        {Qt::Key_Right, Qt::ShiftModifier, {1 + c, 2 + c}},
        {Qt::Key_Up, Qt::ShiftModifier, range(2, 1 + c)}, // from the anchor back over the row end
        {Qt::Key_Left, {}, {1}},
        {Qt::Key_Right, {}, {2}},
        {Qt::Key_Down, {}, {2 + c}},
        {Qt::Key_Down, {}, {n - 1}},                    // the shorter last row: its last tile
        {Qt::Key_Down, {}, {n - 1}},
        {Qt::Key_Right, {}, {n - 1}},
        {Qt::Key_Home, {}, {0}},
        {Qt::Key_Up, {}, {0}},
        {Qt::Key_Left, {}, {0}},
        {Qt::Key_End, Qt::ShiftModifier, range(0, n - 1)},
        {Qt::Key_End, {}, {n - 1}},
        {Qt::Key_PageUp, {}, {1}},                      // the same column, as far up as it goes
        {Qt::Key_PageUp, {}, {1}},
        {Qt::Key_Left, {}, {0}},
        {Qt::Key_Right, {}, {1}},
        {Qt::Key_Right, {}, {2}},
        {Qt::Key_Right, {}, {3}},
    };
    for (const Step &step : steps) {
        m_view->gridView()->setFocus();
        QTest::keyClick(m_view->gridView(), step.key, step.modifiers);
        QSet<QString> expected;
        for (int row : step.selected)
            expected.insert(pathAt(row));
        EXPECT_EQ(m_app->selection(), expected) << QKeySequence(step.key | step.modifiers).toString().toStdString();
    }
    // Page Down keeps the column and moves down by whole rows; the tile it
    // lands on is scrolled into view.
    QTest::keyClick(m_view->gridView(), Qt::Key_Home);
    QTest::keyClick(m_view->gridView(), Qt::Key_Right);
    QTest::keyClick(m_view->gridView(), Qt::Key_PageDown);
    ASSERT_EQ(m_app->selection().size(), 1);
    int landed = -1;
    for (int i = 0; i < n; ++i) {
        if (m_app->selection().contains(pathAt(i)))
            landed = i;
    }
    EXPECT_EQ(landed % c, 1);
    EXPECT_GT(landed, 1);
    QAbstractItemView *grid = m_view->gridView();
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(landed, 0))));
}

TEST_F(CollectionView, TableKeysAndSelectionFollowTheState)
{
    FileCollectionView &view = makeView(records(5), ViewMode::list);
    QTableView *table = view.tableView();
    clickRow(table, table->model()->index(1, 0));
    EXPECT_EQ(m_app->selection(), paths({1}));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      table->visualRect(table->model()->index(3, 0)).center());
    EXPECT_EQ(m_app->selection(), paths({1, 2, 3}));

    m_app->setSelection(paths({0, 4}));
    QList<int> rows;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, QList<int>({0, 4}));

    key(Qt::Key_Return);
    EXPECT_EQ(m_opened.size(), 2);
    key(Qt::Key_Escape);
    EXPECT_TRUE(m_app->selection().isEmpty());
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
}

TEST_F(CollectionView, LongListsAreSortedOnAWorkerAndOnlyTheLastIsShownWhole)
{
    // Lists long enough to be sorted on a worker, each in reverse name order
    // and told apart by their first file.
    const int count = int(FileCollectionView::kSortOnWorkerFrom) + 10;
    const auto list = [&](int offset) {
        QList<FileItem> items = records(count, offset);
        std::reverse(items.begin(), items.end());
        return items;
    };
    const auto firstPath = [&](int offset) { return records(1, offset).first().path(); };
    const FileSelection &files = m_app->fileSelection();
    // What the view shows and publishes is one whole list in name order; the
    // first path of the one it is.
    const auto shownList = [&]() -> QString {
        const QList<FileItem> &sorted = m_view->sorted();
        if (sorted.isEmpty())
            return {};
        EXPECT_EQ(sorted.size(), count);
        EXPECT_EQ(files.visibleURLs().size(), sorted.size());
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            if (files.visibleURLs().at(i) != sorted.at(i).path()
                || (i > 0 && sorted.at(i - 1).path() >= sorted.at(i).path())) {
                ADD_FAILURE() << "the published list differs from the shown one, or is out of order, at " << i;
                break;
            }
        }
        EXPECT_EQ(m_view->gridView()->model()->rowCount(), FileCollectionView::kPageSize);
        return sorted.first().path();
    };

    makeView(list(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownList() == firstPath(0); }));

    // Two newer lists in one turn: the page keeps the first whole until the
    // last is in; the one between never shows.
    m_view->setItems(list(30'000));
    m_view->setItems(list(60'000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QString shown = shownList();
        EXPECT_TRUE(shown == firstPath(0) || shown == firstPath(60'000)) << shown.toStdString();
        return shown == firstPath(60'000);
    }));

    // A newer list while the last one's order is being made: whatever shows
    // in between, the newest ends on screen, and the one it replaced never
    // comes back.
    m_view->setItems(list(30'000));
    QApplication::processEvents();
    m_view->setItems(list(0));
    const QString before = shownList();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QString shown = shownList();
        EXPECT_TRUE(shown == before || shown == firstPath(0)) << shown.toStdString();
        return shown == firstPath(0);
    }));
    // The order made for the list replaced comes back too, and is dropped.
    userPool().waitForDone();
    QApplication::processEvents();
    EXPECT_EQ(shownList(), firstPath(0));
}

TEST_F(CollectionView, PublishesEverySortedPathAndClearsWhenHidden)
{
    QList<FileItem> items = records(700);
    std::reverse(items.begin(), items.end());
    FileCollectionView &view = makeView(items);
    const FileSelection &files = m_app->fileSelection();
    ASSERT_EQ(files.visibleURLs().size(), 700);
    EXPECT_EQ(files.visibleURLs().first(), pathAt(0));
    EXPECT_EQ(files.visibleURLs().last(), items.first().path());

    view.hide();
    EXPECT_TRUE(files.visibleURLs().isEmpty());
    EXPECT_FALSE(files.listShown());

    // A list published by another view since is not taken back.
    view.show();
    m_app->fileSelection().setVisibleURLs(QStringList{QStringLiteral("/elsewhere")});
    view.hide();
    EXPECT_EQ(files.visibleURLs(), QStringList{QStringLiteral("/elsewhere")});
}

TEST_F(CollectionView, SelectionBarShowsFromTwoSelectedFiles)
{
    FileCollectionView &view = makeView(records(5));
    EXPECT_FALSE(view.selectionBar()->isVisible());
    m_app->setSelection(paths({1}));
    EXPECT_FALSE(view.selectionBar()->isVisible());
    m_app->setSelection(paths({1, 2}));
    EXPECT_TRUE(view.selectionBar()->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(view.selectionBar()->isVisible());
}

TEST(GridGeometry, TilesSitWhereTheArithmeticPutsThem)
{
    struct Case
    {
        double width;
        double tileSize;
        int columns;
        double columnWidth;
        double tileHeight;
        qsizetype index;  // a tile to check
        QRectF frame;     // its frame
    };
    const double nan = std::nan("");
    const QList<Case> cases{
        {800, 140, 4, 184.5, 193, 6, {405, 223, 184.5, 193}},
        {1022, 140, 5, 190, 193, 7, {416, 223, 190, 193}},
        // (width − 22) divides by (tile + 32) exactly: the last column still fits.
        {710, 140, 4, 162, 193, 3, {532, 16, 162, 193}},
        {1398, 140, 8, 162, 193, 8, {16, 223, 162, 193}},
        {800, 90, 6, 718.0 / 6, 154, 5, {16 + 5 * (718.0 / 6 + 10), 16, 718.0 / 6, 154}},
        {300, 260, 1, 268, 287, 1, {16, 317, 268, 287}},
        {100, 140, 1, 68, 193, 0, {16, 16, 68, 193}},
        // A stored size beyond the controls' range is laid out as it is.
        {1200, 500, 2, 579, 474, 3, {605, 504, 579, 474}},
    };
    for (const Case &c : cases) {
        const GridGeometry grid(c.width, c.tileSize, 20);
        EXPECT_EQ(grid.columns(), c.columns) << c.width << " " << c.tileSize;
        EXPECT_DOUBLE_EQ(grid.columnWidth(), c.columnWidth) << c.width << " " << c.tileSize;
        EXPECT_EQ(grid.rowPitch(), c.tileHeight + 14) << c.width << " " << c.tileSize;
        EXPECT_EQ(grid.tileFrame(c.index), c.frame) << c.width << " " << c.tileSize;
        // The hit test finds exactly the tile under its own frame's centre.
        EXPECT_EQ(grid.tilesIn(QRectF(c.frame.center(), QSizeF(1, 1))), QList<qsizetype>{c.index});
    }
    // Sizes that are no number: one column, no hits, nothing undefined.
    for (const auto &[width, size] : QList<std::pair<double, double>>{
             {nan, 140}, {800, nan}, {800, std::numeric_limits<double>::infinity()}, {800, 1e300}, {-50, 140}}) {
        const GridGeometry grid(width, size, 20);
        EXPECT_GE(grid.columns(), 1);
        if (!std::isfinite(width) || !std::isfinite(size)) {
            EXPECT_EQ(grid.columns(), 1);
            EXPECT_TRUE(grid.tilesIn(QRectF(0, 0, 1e6, 1e6)).isEmpty());
        }
        EXPECT_GE(GridGeometry::drawnSize(size), 16);
        EXPECT_LE(GridGeometry::drawnSize(size), 2048);
    }
}

TEST(GridGeometry, KeysMoveByTilesRowsAndPages)
{
    // Four columns of 140-point tiles; 10 tiles: rows 0–3, 4–7 and 8–9.
    const GridGeometry grid(4 * 172 + 32, 140, 10);
    ASSERT_EQ(grid.columns(), 4);
    const struct
    {
        qsizetype from;
        Qt::Key key;
        int pageRows;
        std::optional<qsizetype> to;
    } cases[] = {
        {-1, Qt::Key_Right, 1, 0},  {-1, Qt::Key_End, 1, 9},     {12, Qt::Key_Up, 1, 0},
        {0, Qt::Key_Left, 1, 0},    {3, Qt::Key_Right, 1, 4},    {4, Qt::Key_Left, 1, 3},
        {9, Qt::Key_Right, 1, 9},   {1, Qt::Key_Up, 1, 1},       {5, Qt::Key_Up, 1, 1},
        {1, Qt::Key_Down, 1, 5},    {5, Qt::Key_Down, 1, 9},     {7, Qt::Key_Down, 1, 9},
        {4, Qt::Key_Down, 1, 8},    {8, Qt::Key_Down, 1, 8},     {9, Qt::Key_Down, 1, 9},
        {6, Qt::Key_Home, 1, 0},    {2, Qt::Key_End, 1, 9},      {2, Qt::Key_PageDown, 1, 6},
        {2, Qt::Key_PageDown, 2, 9}, {3, Qt::Key_PageDown, 5, 9}, {1, Qt::Key_PageDown, 5, 9},
        {9, Qt::Key_PageDown, 1, 9}, {9, Qt::Key_PageUp, 1, 5},   {9, Qt::Key_PageUp, 2, 1},
        {7, Qt::Key_PageUp, 9, 3},  {2, Qt::Key_PageUp, 0, 2},   {6, Qt::Key_PageDown, 0, 9},
        {3, Qt::Key_A, 1, std::nullopt}, {3, Qt::Key_Return, 1, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(grid.keyTarget(c.from, c.key, c.pageRows), c.to)
            << c.from << " " << QKeySequence(c.key).toString().toStdString() << " " << c.pageRows;
    }
    EXPECT_EQ(GridGeometry(800, 140, 0).keyTarget(-1, Qt::Key_Down, 1), std::nullopt);
}

TEST_F(CollectionView, GridDrawsEveryColumnItComputesAtEveryWidth)
{
    FileCollectionView &view = makeView(records(20));
    QAbstractItemView *grid = view.gridView();
    for (int width : {800, 1022, 710, 1398, 500}) {
        // The grid's width is that of its visible area, beside the scroll bar.
        view.resize(width + (grid->width() - grid->viewport()->width()), 600);
        QApplication::processEvents();
        ASSERT_EQ(grid->viewport()->width(), width);
        const GridGeometry expected(width, m_app->tileSize(), 20);
        EXPECT_EQ(view.columnCount(), expected.columns()) << width;
        int firstRow = 0;
        for (int row = 0; row < 20; ++row) {
            const QRect rect = grid->visualRect(grid->model()->index(row, 0));
            EXPECT_EQ(rect, expected.tileFrame(row).toRect()) << width << " tile " << row;
            firstRow += rect.top() == int(GridGeometry::pad) ? 1 : 0;
            // A click on the middle of a tile finds that tile.
            EXPECT_EQ(grid->indexAt(rect.center()).row(), row) << width << " tile " << row;
        }
        EXPECT_EQ(firstRow, expected.columns()) << width;
    }
}

TEST_F(CollectionView, NonFiniteTileSizeGivesOneColumn)
{
    FileCollectionView &view = makeView(records(3));
    m_app->setTileSize(std::numeric_limits<double>::infinity());
    EXPECT_EQ(view.columnCount(), 1);
    m_app->setTileSize(90);
    EXPECT_EQ(view.columnCount(), 6);
}

} // namespace
