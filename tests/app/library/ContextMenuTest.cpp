// Context menus stay usable while the library rebuilds what opened them: a
// scan, a move to the Trash or a new page may delete the tile, the folder
// card or the whole page under an open menu.
#include "app/ViewsFixture.h"

#include "Vantrello/app/library/FileBrowser.h"
#include "Vantrello/app/library/FileCollectionView.h"
#include "Vantrello/app/library/FileTile.h"
#include "Vantrello/app/library/FolderChip.h"
#include "Vantrello/app/library/HomeView.h"
#include "Vantrello/app/library/LocationView.h"
#include "Vantrello/app/library/TileContextMenu.h"
#include "Vantrello/app/shell/DetailRouter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

// Each test shows a view, opens a menu through openThenRebuild, changes the library or the page
// behind it, and looks at the QPointer it gets back, which turns null once the menu is deleted.
// The change runs from a queued timer, so it meets a menu that is already up. rescanWith replaces
// the records for the scan and waits for it. Closing and deleting a menu are separate steps, so
// the tests flush deferred deletions before they expect a null pointer.
class ContextMenuTest : public ViewsFixture
{
protected:
    // Opens the context menu of `target` at `pos` and, while it is open,
    // runs `rebuild` from the event loop (as a rescan or a link would).
    // A menu that blocks until it closes is closed once the rebuild is done,
    // so that the test ends either way. Returns the menu that is open.
    QPointer<QMenu> openThenRebuild(QWidget *target, const QPoint &pos, const std::function<void()> &rebuild)
    {
        bool returned = false;
        // Queued before the event is sent: a menu that runs its own event loop inside sendEvent
        // would otherwise never let the rebuild start.
        QTimer::singleShot(0, qApp, [&] {
            rebuild();
            // Still false here means that sendEvent has not come back, so the menu is blocking and
            // must be closed from inside its own loop.
            if (!returned) {
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
        returned = true;
        // Taken before the queued rebuild runs in the non-blocking case, so the pointer follows
        // the menu through the rebuild and is null afterwards if it was deleted.
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Runs the timer if the menu did not block. This has to happen before the return, because
        // the lambda refers to this function's locals.
        QApplication::processEvents();
        return menu;
    }

    // A scan with these records, waited for, while the menu stays open.
    void rescanWith(const QList<FileItem> &items)
    {
        *m_scanItems = items;
        ASSERT_TRUE(refreshAndWait());
        // Objects released with deleteLater during the scan are destroyed here, so callers see
        // which widgets really survived.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Matches the whole text exactly and gives null when no action has it.
    static QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *candidate : menu->actions()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    // File i is newestDay + i days old, so the list runs from newest to oldest: downloads(3, 1)
    // gives d0.zip, d1.zip and d2.zip at one, two and three days.
    QList<FileItem> downloads(int count, int newestDay = 0) const
    {
        QList<FileItem> items;
        for (int i = 0; i < count; ++i) {
            FileItem::Fields f = fields(QStringLiteral("Downloads/d%1.zip").arg(i), FileCategory::archives);
            f.modified = QDateTime::currentDateTime().addDays(-newestDay - i);
            f.added = f.modified;
            items.append(FileItem(f));
        }
        return items;
    }
};

TEST_F(ContextMenuTest, HomeTileMenuActsOnItsFileWhenTheRowChanges)
{
    // The newest of these is a day old, which leaves new.zip, stamped with the current time, to
    // take the first tile.
    const QList<FileItem> items = downloads(3, 1);
    makeLibraryOf(items);
    show(std::make_unique<HomeView>(*m_store, *m_app), QSize(1100, 900));
    QApplication::processEvents();
    QWidget *row = m_view->findChild<QWidget *>(QStringLiteral("shelf:Latest downloads"));
    ASSERT_NE(row, nullptr);
    QPointer<FileTile> tile = row->findChildren<FileTile *>().first();
    const QString path = tile->item().path();

    // A newer download arrives while the menu is open: the tile shows it.
    QList<FileItem> more = items;
    // This entry only makes room at the front; the next statement overwrites it, so the list
    // becomes new.zip, d0.zip, d1.zip, d2.zip.
    more.prepend(downloads(1).first());
    more.first() = FileItem([&] {
        FileItem::Fields f = fields(QStringLiteral("Downloads/new.zip"), FileCategory::archives);
        f.modified = QDateTime::currentDateTime();
        return f;
    }());
    QPointer<QMenu> menu = openThenRebuild(tile, tile->rect().center(), [&] { rescanWith(more); });
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile->item().name(), QStringLiteral("new.zip"));
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());
    // The tile now stands for new.zip, but the menu keeps the path it was opened with, so an
    // action cannot slip to another file.
    EXPECT_EQ(qobject_cast<TileContextMenu *>(menu.data())->paths(), QStringList{path});

    action(menu, QStringLiteral("Copy Path"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    menu->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull()) << "a closed menu deletes itself";

    // A file that leaves the library while its menu is open closes the menu.
    tile = row->findChildren<FileTile *>().last();
    QList<FileItem> fewer = more;
    // The path is read from the tile before the rescan, while the tile still shows the file that
    // is about to go.
    fewer.removeIf([&](const FileItem &item) { return item.path() == tile->item().path(); });
    menu = openThenRebuild(tile, tile->rect().center(), [&] { rescanWith(fewer); });
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

TEST_F(ContextMenuTest, CollectionMenuClosesWhenALinkReplacesThePage)
{
    makeLibraryOf(downloads(5));
    auto router = std::make_unique<DetailRouter>(*m_store, *m_app);
    DetailRouter *shown = show(std::move(router));
    m_app->setSidebar(SidebarItem::ofCategory(FileCategory::archives));
    auto *browser = qobject_cast<FileBrowser *>(shown->currentPage());
    ASSERT_NE(browser, nullptr);
    QApplication::processEvents();
    QAbstractItemView *grid = browser->collectionView()->gridView();
    const QPoint tile = grid->visualRect(grid->model()->index(1, 0)).center();
    // The clicked tile, row 1, is part of this selection, so the menu opens for two files of the
    // page.
    m_app->setSelection({browser->collectionView()->sorted().at(1).path(), browser->collectionView()->sorted().at(2).path()});

    QPointer<FileBrowser> page = browser;
    QPointer<QMenu> menu = openThenRebuild(grid->viewport(), tile, [&] {
        m_app->setSidebar(SidebarItem::of(SidebarItem::Kind::recents));
    });
    // Checks the premise: had the page survived, a closed menu would prove nothing about replacing
    // it.
    EXPECT_TRUE(page.isNull()) << "the page was not replaced";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull()) << "the menu of a page that is gone stays open";
}

TEST_F(ContextMenuTest, CollectionMenuActsOnTheSelectionOrTheClickedFile)
{
    makeLibraryOf(downloads(5));
    auto view = std::make_unique<FileCollectionView>(*m_store, *m_app);
    view->setItems(m_store->snapshot().items());
    FileCollectionView *collection = show(std::move(view));
    QApplication::processEvents();
    QAbstractItemView *grid = collection->gridView();
    const auto centre = [&](int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); };
    const QString one = collection->sorted().at(1).path();
    const QString two = collection->sorted().at(2).path();
    m_app->setSelection({one, two});

    // The empty rebuild makes the helper simply open the menu. Row 1 is selected, so the menu
    // takes both files; the sets are compared because their order does not matter.
    QPointer<QMenu> menu = openThenRebuild(grid->viewport(), centre(1), [] {});
    ASSERT_FALSE(menu.isNull());
    const QStringList selected = qobject_cast<TileContextMenu *>(menu.data())->paths();
    EXPECT_EQ(QSet<QString>(selected.cbegin(), selected.cend()), (QSet<QString>{one, two}));
    menu->close();

    // Row 4 lies outside the selection, so the menu takes that file alone and leaves the selection
    // as it was.
    menu = openThenRebuild(grid->viewport(), centre(4), [] {});
    ASSERT_FALSE(menu.isNull());
    EXPECT_EQ(qobject_cast<TileContextMenu *>(menu.data())->paths(), QStringList{collection->sorted().at(4).path()});
    EXPECT_EQ(m_app->selection(), (QSet<QString>{one, two})) << "opening the menu changes the selection";
    menu->close();
}

TEST_F(ContextMenuTest, FolderCardMenuOutlivesTheCardsOfARescan)
{
    QList<FileItem> items = {FileItem(fields(QStringLiteral("Documents/Sub/b.pdf"), FileCategory::documents)),
                             FileItem(fields(QStringLiteral("Documents/Other/c.pdf"), FileCategory::documents))};
    makeLibraryOf(items);
    auto view = std::make_unique<LocationView>(m_roots[0], *m_store, *m_app);
    // Attached before the view is shown, so the first listing cannot be missed.
    QSignalSpy listed(view.get(), &LocationView::listingShown);
    LocationView *browser = show(std::move(view));
    ASSERT_TRUE(waitFor([&] { return listed.count() >= 1; }));
    QPointer<FolderChip> card = browser->findChildren<FolderChip *>().last();
    const QString folder = card->folder().path;
    ASSERT_TRUE(folder.endsWith(QLatin1String("/Sub")));

    items.append(FileItem(fields(QStringLiteral("Documents/Sub/new.pdf"), FileCategory::documents)));
    QPointer<QMenu> menu = openThenRebuild(card, card->rect().center(), [&] {
        // Cleared before the rescan, so the wait below counts only a listing that the rescan
        // brings.
        listed.clear();
        rescanWith(items);
        ASSERT_TRUE(waitFor([&] { return listed.count() >= 1; }));
    });
    // The old card must be gone for the checks below to show that the menu holds the folder itself
    // and does not ask its card.
    EXPECT_TRUE(card.isNull()) << "the cards were not made again";
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());

    action(menu, QStringLiteral("Copy Path"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
    // Open starts another listing; clearing first lets the later wait tell it from the one after
    // the rescan.
    listed.clear();
    action(menu, QStringLiteral("Open"))->trigger();
    EXPECT_EQ(browser->path(), folder);
    menu->close();

    // With the page gone, the menu goes too.
    card = browser->findChildren<FolderChip *>().isEmpty() ? nullptr : browser->findChildren<FolderChip *>().first();
    ASSERT_TRUE(waitFor([&] { return listed.count() >= 1; }));
    browser->setPath(m_roots[0]);
    listed.clear();
    ASSERT_TRUE(waitFor([&] { return listed.count() >= 1; }));
    // Going back to the root lists its folders anew, so the card is looked up again after that
    // listing.
    card = browser->findChildren<FolderChip *>().first();
    // Destroys the whole view, card included, under the open menu; the helper no longer touches
    // its target by then.
    menu = openThenRebuild(card, card->rect().center(), [&] { m_view.reset(); });
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

} // namespace
