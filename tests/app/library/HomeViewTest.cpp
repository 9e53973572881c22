/*
 * Checks the home page: the greeting, the category tiles, the storage summary and legend, the rows
 * of recent files, the search examples, and the clicks that change the app's sidebar or query. A
 * test fills the library through the fixture and then calls home(), which puts the page in m_view;
 * the helpers look their widgets up there, so they work only after that call. Later changes go
 * through m_scanItems and a refresh, after which the same page is read again. Widgets are found by
 * object name, so renaming one in the page breaks these tests.
 */
#include "app/ViewsFixture.h"

#include "Vantrello/app/library/FileTile.h"
#include "Vantrello/app/library/HomeChart.h"
#include "Vantrello/app/library/SearchTips.h"
#include "Vantrello/app/library/HomeView.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

class HomeViewTest : public ViewsFixture
{
protected:
    HomeView *home()
    {
        // The page is handed over to the fixture; the pointer that comes back is only borrowed.
        HomeView *page = show(std::make_unique<HomeView>(*m_store, *m_app), QSize(1100, 900));
        // The tile grid takes its columns from the width it is shown at.
        QApplication::processEvents();
        return page;
    }

    // Null when the page has no row of that title. Only tilesIn() copes with that; shownTiles()
    // and namesIn() need the row to exist.
    QWidget *shelf(const QString &title) const
    {
        return m_view->findChild<QWidget *>(QStringLiteral("shelf:") + title);
    }

    // The tiles a row shows, in order.
    QList<FileTile *> shownTiles(const QString &title) const
    {
        QList<FileTile *> tiles;
        // Hidden tiles stay children of the row, so they have to be sorted out here. isVisibleTo()
        // asks about the tile within its row and does not depend on whether the window itself is
        // on screen.
        for (FileTile *tile : shelf(title)->findChildren<FileTile *>()) {
            if (tile->isVisibleTo(shelf(title)))
                tiles.append(tile);
        }
        // findChildren() follows the order of the child tree, not of the screen. A row is a single
        // line, so the x position gives the order a user sees.
        std::sort(tiles.begin(), tiles.end(), [](FileTile *a, FileTile *b) { return a->x() < b->x(); });
        return tiles;
    }

    // -1 when the row is not shown.
    int tilesIn(const QString &title) const
    {
        // The -1 keeps a row that is missing or hidden apart from a row on show with no tiles in
        // it, which would give 0.
        QWidget *row = shelf(title);
        return row && row->isVisible() ? int(shownTiles(title).size()) : -1;
    }

    QStringList namesIn(const QString &title) const
    {
        QStringList names;
        for (FileTile *tile : shownTiles(title))
            names.append(tile->item().name());
        return names;
    }
};

TEST(HomeGreeting, FollowsTheHour)
{
    // The hours on both sides of each change: morning runs from 5 to 11, afternoon from 12 to 16,
    // and the rest is evening, across midnight up to 4.
    const QList<std::pair<int, QString>> cases = {
        {4, QStringLiteral("Good evening")},    {5, QStringLiteral("Good morning")},
        {11, QStringLiteral("Good morning")},   {12, QStringLiteral("Good afternoon")},
        {16, QStringLiteral("Good afternoon")}, {17, QStringLiteral("Good evening")},
        {0, QStringLiteral("Good evening")},    {23, QStringLiteral("Good evening")},
    };
    for (const auto &[hour, text] : cases)
        EXPECT_EQ(HomeView::greeting(hour), text) << hour;
}

TEST_F(HomeViewTest, SevenTilesWithCountsSummaryAndLegend)
{
    // Images add up to 3 × 1.5 = 4.5 MB, music has 1.5 MB, the empty archive nothing and the other
    // file 4.5 MB, 10.5 MB in all. Images and Other are equal so that the legend has a tie to
    // settle.
    QList<FileItem> items;
    for (int i = 0; i < 3; ++i)
        items.append(FileItem(fields(QStringLiteral("Documents/p%1.png").arg(i), FileCategory::images, 1'500'000)));
    items.append(FileItem(fields(QStringLiteral("Documents/song.mp3"), FileCategory::music, 1'500'000)));
    items.append(FileItem(fields(QStringLiteral("Documents/empty.zip"), FileCategory::archives, 0)));
    items.append(FileItem(fields(QStringLiteral("Documents/other.bin"), FileCategory::other, 4'500'000)));
    makeLibraryOf(items);
    home();

    QStringList tiles;
    QHash<QString, QString> facts;
    // The tiles are compared in child order, and the click at the end of the test relies on that
    // order too. The "other" category has no tile, although its file counts in the summary.
    for (QWidget *tile : m_view->findChildren<QWidget *>(QStringLiteral("categoryTile"))) {
        tiles.append(tile->property("category").toString());
        facts.insert(tiles.last(), tile->findChild<QLabel *>(QStringLiteral("tileFacts"))->text());
    }
    EXPECT_EQ(tiles, (QStringList{QStringLiteral("images"), QStringLiteral("videos"), QStringLiteral("music"),
                                  QStringLiteral("documents"), QStringLiteral("archives"), QStringLiteral("apps"),
                                  QStringLiteral("code")}));
    EXPECT_EQ(facts.value(QStringLiteral("images")), QStringLiteral("3 · 4.5 MB"));
    EXPECT_EQ(facts.value(QStringLiteral("videos")), QStringLiteral("0 · Zero KB"));
    EXPECT_EQ(facts.value(QStringLiteral("archives")), QStringLiteral("1 · Zero KB"));
    // Each tile's symbol comes once the page has painted.
    const auto symbolsShown = [this] {
        // One tile without a picture is enough to fail; within a tile, one label with a pixmap
        // will do.
        for (QWidget *tile : m_view->findChildren<QWidget *>(QStringLiteral("categoryTile"))) {
            const QList<QLabel *> labels = tile->findChildren<QLabel *>();
            if (std::none_of(labels.cbegin(), labels.cend(), [](QLabel *l) { return !l->pixmap().isNull(); }))
                return false;
        }
        return true;
    };
    // grab() paints the page into a picture, so the symbols get asked for without waiting for the
    // window system to paint it.
    m_view->grab();
    EXPECT_TRUE(waitFor(symbolsShown));

    // The two folders are not counted from the files, which are all in Documents; an empty library
    // reads "2 folders" as well.
    EXPECT_EQ(m_view->findChild<QLabel *>(QStringLiteral("summary"))->text(),
              QStringLiteral("6 files across 2 folders · 10.5 MB"));
    // Sizes above zero only; the legend largest first, ties in category order.
    QStringList legend;
    for (QLabel *label : m_view->findChildren<QLabel *>(QStringLiteral("legendTitle")))
        legend.append(label->text());
    EXPECT_EQ(legend, (QStringList{QStringLiteral("Images"), QStringLiteral("Other"), QStringLiteral("Music")}));
    // Images, Other and Music; the archive of size zero is left out of the chart as it is from the
    // legend.
    EXPECT_EQ(m_view->findChild<HomeChart *>()->stats().size(), 3);

    // Position 2 is the music tile, after images and videos.
    auto *tile = m_view->findChildren<QWidget *>(QStringLiteral("categoryTile")).at(2);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(m_app->sidebar(), SidebarItem::ofCategory(FileCategory::music));
}

TEST_F(HomeViewTest, RowsShowAtMost24FilesAndOnlyWhenThereAreAny)
{
    QList<FileItem> items;
    // One file more than a row may show. None is a screenshot, so that row must stay away
    // altogether.
    for (int i = 0; i < 25; ++i)
        items.append(FileItem(fields(QStringLiteral("Downloads/d%1.zip").arg(i), FileCategory::archives)));
    makeLibraryOf(items);
    home();
    EXPECT_EQ(tilesIn(QStringLiteral("Latest downloads")), 24);
    EXPECT_EQ(tilesIn(QStringLiteral("Recently changed")), 24);
    EXPECT_EQ(tilesIn(QStringLiteral("Screenshots")), -1);

    const QList<std::pair<QString, SidebarItem::Kind>> seeAll = {
        {QStringLiteral("Latest downloads"), SidebarItem::Kind::sources},
        {QStringLiteral("Recently changed"), SidebarItem::Kind::recents},
    };
    // The page stands alone here without a router, so changing the sidebar does not replace it and
    // the second row can still be clicked.
    for (const auto &[title, kind] : seeAll) {
        shelf(title)->findChild<QToolButton *>(QStringLiteral("seeAll"))->click();
        EXPECT_EQ(m_app->sidebar(), SidebarItem::of(kind)) << title.toStdString();
    }
}

TEST_F(HomeViewTest, ANewSnapshotChangesTheRowsInPlace)
{
    QList<FileItem> items;
    for (int i = 0; i < 3; ++i) {
        FileItem::Fields f = fields(QStringLiteral("Downloads/d%1.zip").arg(i), FileCategory::archives);
        // Each file is a day older than the one before, which fixes the order: d0 is the newest
        // and d2 the oldest.
        f.modified = QDateTime::currentDateTime().addDays(-10 - i);
        items.append(FileItem(f));
    }
    makeLibraryOf(items);
    home();
    // Takes hidden tiles too, unlike shownTiles(). A QPointer turns null when its widget is
    // deleted, so a list that still compares equal proves that the same tiles live on; a plain
    // pointer could match a new widget at a reused address.
    const auto tiles = [this](const QString &title) {
        QList<QPointer<FileTile>> list;
        for (FileTile *tile : shelf(title)->findChildren<FileTile *>())
            list.append(tile);
        return list;
    };
    const QList<QPointer<FileTile>> downloads = tiles(QStringLiteral("Latest downloads"));
    const QList<QPointer<FileTile>> recents = tiles(QStringLiteral("Recently changed"));
    QPointer<QWidget> tileGrid = m_view->findChild<QWidget *>(QStringLiteral("tileGrid"));
    QPointer<QWidget> storageCard = m_view->findChild<QWidget *>(QStringLiteral("storageCard"));
    // The later checks compare against these three, so there is no point in going on without them.
    ASSERT_EQ(downloads.size(), 3);
    EXPECT_EQ(namesIn(QStringLiteral("Recently changed")), QStringList({"d0.zip", "d1.zip", "d2.zip"}));

    // A screenshot on the Desktop: the recents show it first with the tiles
    // they had plus one; the downloads stay as they were.
    FileItem::Fields shot = fields(QStringLiteral("Desktop/Screen Shot.png"), FileCategory::images);
    shot.modified = QDateTime::currentDateTime();
    shot.isScreenshot = true;
    m_scanItems->append(FileItem(shot));
    ASSERT_TRUE(refreshAndWait());
    // Widgets given up with deleteLater() go only when this event is delivered. Sending it now
    // makes the pointers above turn null if the page did replace its tiles.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(tiles(QStringLiteral("Latest downloads")), downloads);
    // The fourth tile is the one added for the screenshot; the first three must be the old
    // objects, whatever file they show now.
    EXPECT_EQ(tiles(QStringLiteral("Recently changed")).mid(0, 3), recents);
    EXPECT_EQ(namesIn(QStringLiteral("Recently changed")),
              QStringList({"Screen Shot.png", "d0.zip", "d1.zip", "d2.zip"}));
    // The tooltip has to follow the file as well, since a tile can be given a different one.
    EXPECT_EQ(shownTiles(QStringLiteral("Recently changed")).at(0)->toolTip(),
              m_home.filePath(QStringLiteral("Desktop/Screen Shot.png")));
    EXPECT_EQ(tilesIn(QStringLiteral("Screenshots")), 1);
    EXPECT_EQ(tileGrid.data(), m_view->findChild<QWidget *>(QStringLiteral("tileGrid")));
    EXPECT_EQ(storageCard.data(), m_view->findChild<QWidget *>(QStringLiteral("storageCard")));
    QStringList legend;
    // Counts only legend entries on show. Three archives now outweigh one image, so Archives comes
    // first.
    for (QLabel *label : storageCard->findChildren<QLabel *>(QStringLiteral("legendTitle"))) {
        if (label->isVisibleTo(storageCard))
            legend.append(label->text());
    }
    EXPECT_EQ(legend, QStringList({"Archives", "Images"}));
    EXPECT_EQ(m_view->findChild<QLabel *>(QStringLiteral("summary"))->text(),
              QStringLiteral("4 files across 2 folders · 16 KB"));

    // Fewer files: the row shows fewer tiles and keeps the rest for later.
    m_scanItems->removeFirst();
    // With d0 and d1 gone the next scan finds only d2 and the screenshot.
    m_scanItems->removeFirst();
    ASSERT_TRUE(refreshAndWait());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(namesIn(QStringLiteral("Recently changed")), QStringList({"Screen Shot.png", "d2.zip"}));
    EXPECT_EQ(namesIn(QStringLiteral("Latest downloads")), QStringList({"d2.zip"}));
    // All three tiles are still there although only one is shown, so a later scan with more files
    // can use them again.
    EXPECT_EQ(tiles(QStringLiteral("Latest downloads")), downloads);
}

TEST_F(HomeViewTest, FirstScanTextTeaserAndExamples)
{
    makeLibraryOf({});
    home();
    EXPECT_EQ(m_view->findChild<QLabel *>(QStringLiteral("summary"))->text(),
              QStringLiteral("0 files across 2 folders · Zero KB"));
    EXPECT_EQ(m_view->findChild<QLabel *>(QStringLiteral("reclaimable"))->text(), QStringLiteral("Zero KB"));
    EXPECT_TRUE(m_view->findChildren<QLabel *>(QStringLiteral("teaserCard")).isEmpty());
    m_view->findChild<QPushButton *>(QStringLiteral("reviewSuggestions"))->click();
    EXPECT_EQ(m_app->sidebar(), SidebarItem::of(SidebarItem::Kind::cleanup));

    QStringList examples;
    QPushButton *gmail = nullptr;
    // The buttons must match the list of examples in number and in order, so they are collected as
    // they come while the one to click is picked out.
    for (QPushButton *button : m_view->findChildren<QPushButton *>(QStringLiteral("example"))) {
        examples.append(button->text());
        if (button->text() == QStringLiteral("from gmail"))
            gmail = button;
    }
    EXPECT_EQ(examples, SearchTips::examples());
    ASSERT_NE(gmail, nullptr);
    gmail->click();
    EXPECT_EQ(m_app->query(), QStringLiteral("from gmail"));

    // While the first scan runs over an empty library.
    QSignalSpy scanning(m_store.get(), &LibraryStore::isScanningChanged);
    m_store->refresh();
    // The scan of an empty library may be over before this line, so the text is checked only if it
    // is still running.
    if (m_store->isScanning()) {
        EXPECT_EQ(m_view->findChild<QLabel *>(QStringLiteral("summary"))->text(),
                  QStringLiteral("Taking stock of your computer… this only takes a moment."));
    }
    // Lets the scan end before the fixture takes the store and the page down.
    EXPECT_TRUE(waitFor([&] { return !m_store->isScanning(); }));
}

} // namespace
