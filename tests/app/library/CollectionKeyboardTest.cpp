// The file list without a mouse: the Menu key and Shift+F10 open the menu
// of the current file at its place, the grid shows which tile is current
// once it has the focus, and the selection bar is walked in reading order.
#include "app/CollectionFixture.h"

#include "Vantrello/app/library/SelectionBar.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/library/TileContextMenu.h"
#include "Vantrello/app/shell/ContextMenuKeys.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

class CollectionKeyboard : public CollectionFixture
{
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        ContextMenuKeys::install();
    }

    void TearDown() override
    {
        closeMenus();
        CollectionFixture::TearDown();
    }

    static void closeMenus()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The image of the grid's viewport once every tile it paints has its
    // picture: painting is what asks for the pictures, so the grid is drawn
    // again until a drawing asked for none still on its way.
    QImage gridImage() const
    {
        for (;;) {
            QApplication::processEvents();
            const QImage image = m_view->gridView()->viewport()->grab().toImage();
            if (ThumbnailLoader::shared().pendingCount() == 0)
                return image;
            if (!QTest::qWaitFor([] { return ThumbnailLoader::shared().pendingCount() == 0; }, 20000)) {
                ADD_FAILURE() << "the tiles' pictures never came";
                return image;
            }
        }
    }
};

TEST_F(CollectionKeyboard, MenuKeysOpenTheMenuOfTheCurrentFileAtItsPlace)
{
    struct Case
    {
        ViewMode mode;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const QList<Case> cases{
        {ViewMode::grid, Qt::Key_Menu, {}},
        {ViewMode::grid, Qt::Key_F10, Qt::ShiftModifier},
        {ViewMode::list, Qt::Key_Menu, {}},
        {ViewMode::list, Qt::Key_F10, Qt::ShiftModifier},
    };
    for (const Case &c : cases) {
        const std::string label = (c.mode == ViewMode::grid ? "grid " : "list ")
                                  + QKeySequence(c.key | c.modifiers).toString().toStdString();
        m_app->setSelection({});
        FileCollectionView &view = makeView(records(40), c.mode);
        startSelection({});
        QAbstractItemView *list = view.currentView();
        // Far from where the menu belongs.
        QCursor::setPos(list->mapToGlobal(QPoint(list->width() - 5, list->height() - 5)));
        list->setFocus();
        // Down from nothing takes the first file; Right or Down again the next.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, c.mode == ViewMode::grid ? Qt::Key_Right : Qt::Key_Down);
        ASSERT_EQ(m_app->selection(), paths({1})) << label;
        ASSERT_EQ(view.currentPath(), pathAt(1)) << label;

        QTest::keyClick(list, c.key, c.modifiers);
        auto *menu = qobject_cast<TileContextMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << label;
        EXPECT_EQ(menu->paths(), QStringList{pathAt(1)}) << label;
        const QRect item = list->visualRect(list->model()->index(1, 0));
        EXPECT_EQ(menu->pos(), list->viewport()->mapToGlobal(item.center())) << label;
        closeMenus();

        // A current file outside a larger selection: the menu is its alone;
        // inside it, the whole selection's.
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        const QSet<QString> extended = m_app->selection();
        ASSERT_GE(extended.size(), 2) << label;
        QTest::keyClick(list, c.key, c.modifiers);
        menu = qobject_cast<TileContextMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << label;
        EXPECT_EQ(QSet<QString>(menu->paths().cbegin(), menu->paths().cend()), extended) << label;
        closeMenus();
    }
}

TEST_F(CollectionKeyboard, ThePlatformsOwnMenuRequestIsMovedToTheCurrentFile)
{
    // Some platforms turn the Menu key into a keyboard menu event for the
    // focused view at a place of their own (the mouse's); it opens at the file.
    FileCollectionView &view = makeView(records(40));
    // A tile of the first row, so that the whole menu fits below it.
    clickTile(1);
    QAbstractItemView *grid = view.gridView();
    const QPoint elsewhere(grid->width() - 3, grid->height() - 3);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, elsewhere, grid->mapToGlobal(elsewhere));
    QApplication::sendEvent(grid, &event);
    auto *menu = qobject_cast<TileContextMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->paths(), QStringList{pathAt(1)});
    EXPECT_EQ(menu->pos(), grid->viewport()->mapToGlobal(tileCentre(1)));
}

TEST_F(CollectionKeyboard, TheGridShowsItsCurrentTileWhenItHasTheFocus)
{
    FileCollectionView &view = makeView(records(12));
    QAbstractItemView *grid = view.gridView();
    QApplication::setActiveWindow(&view);
    grid->clearFocus();
    const QImage unfocused = gridImage();

    // Tab into the grid with nothing selected: the first tile is current
    // and drawn so, and nothing is selected.
    grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(view.currentPath(), pathAt(0));
    EXPECT_TRUE(m_app->selection().isEmpty());
    const QImage focused = gridImage();
    EXPECT_NE(focused, unfocused);
    // Only the current tile changes.
    const QRect tile = grid->visualRect(grid->model()->index(0, 0));
    EXPECT_NE(focused.copy(tile), unfocused.copy(tile));
    const QRect other = grid->visualRect(grid->model()->index(1, 0));
    EXPECT_EQ(focused.copy(other), unfocused.copy(other));

    // The first arrow selects the tile that shows the focus.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(m_app->selection(), paths({0}));

    // A click makes its tile current; the focus leaving takes the ring away.
    clickTile(3);
    EXPECT_EQ(view.currentPath(), pathAt(3));
    grid->clearFocus();
    m_app->setSelection({});
    EXPECT_EQ(gridImage(), unfocused) << "with nothing selected and no focus, the grid looks as it did";

    // A re-sort keeps the current file.
    grid->setFocus();
    m_app->setSort(SortKey::size);
    m_app->setSort(SortKey::name);
    EXPECT_EQ(view.currentPath(), pathAt(3));
}

TEST_F(CollectionKeyboard, ASelectionMadeWithNoCurrentFileGivesItOne)
{
    FileCollectionView &view = makeView(records(12));
    // As before the grid ever had the focus.
    view.gridView()->clearFocus();
    view.gridView()->selectionModel()->clearCurrentIndex();
    ASSERT_FALSE(view.currentPath());
    // As Select All or a rename selects files.
    m_app->setSelection(paths({3, 1, 2}));
    EXPECT_EQ(view.currentPath(), pathAt(1)) << "the first selected as they show";
    // The Menu key then acts on the selection, at that tile.
    view.gridView()->setFocus();
    QTest::keyClick(view.gridView(), Qt::Key_Menu);
    auto *menu = qobject_cast<TileContextMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(QSet<QString>(menu->paths().cbegin(), menu->paths().cend()), paths({1, 2, 3}));
    // A tile of the first row: the whole menu fits below it, so it opens there.
    EXPECT_EQ(menu->pos(), view.gridView()->viewport()->mapToGlobal(tileCentre(1)));
}

TEST_F(CollectionKeyboard, RaisingTheGridFocusTokenEntersTheFilesOnTheSelection)
{
    FileCollectionView &view = makeView(records(12));
    QApplication::setActiveWindow(&view);
    view.gridView()->clearFocus();
    view.gridView()->selectionModel()->clearCurrentIndex();
    // Nothing selected: the first file is current, nothing gets selected.
    m_app->setGridFocusToken(m_app->gridFocusToken() + 1);
    EXPECT_TRUE(view.gridView()->hasFocus());
    EXPECT_EQ(view.currentPath(), pathAt(0));
    EXPECT_TRUE(m_app->selection().isEmpty());

    // A selection made elsewhere meanwhile: the current file moves onto it.
    view.gridView()->clearFocus();
    m_app->setSelection(paths({5, 4}));
    m_app->setGridFocusToken(m_app->gridFocusToken() + 1);
    EXPECT_TRUE(view.gridView()->hasFocus());
    EXPECT_EQ(view.currentPath(), pathAt(4));
    EXPECT_EQ(m_app->selection(), paths({4, 5}));
}

TEST_F(CollectionKeyboard, SelectionBarIsWalkedInReadingOrder)
{
    for (const int width : {1200, 520}) {
        FileCollectionView &view = makeView(records(6));
        view.resize(width, 600);
        m_app->setSelection(paths({0, 1, 2}));
        QApplication::processEvents();
        SelectionBar *bar = view.selectionBar();
        ASSERT_TRUE(bar->isVisible());
        // The stops as they read from left to right.
        QList<QWidget *> expected;
        for (QWidget *child : bar->findChildren<QWidget *>()) {
            if (child->isVisible() && (child->focusPolicy() & Qt::TabFocus))
                expected.append(child);
        }
        std::sort(expected.begin(), expected.end(),
                  [](QWidget *a, QWidget *b) { return a->geometry().x() < b->geometry().x(); });
        ASSERT_GE(expected.size(), 3) << width;
        EXPECT_EQ(expected.last()->objectName(), QStringLiteral("deselectAll")) << width;
        if (width < 600) {
            EXPECT_TRUE(bar->findChild<QToolButton *>(QStringLiteral("moreActions"))->isVisible()) << width;
        }
        expected.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> walked{QApplication::focusWidget()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked.append(QApplication::focusWidget());
        }
        EXPECT_EQ(walked, expected) << width;
    }
}

} // namespace
