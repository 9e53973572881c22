/*
 * Checks the shelf, a narrow panel at the right edge of the screen where files are parked by
 * dropping them, from the placing of its frame to the pixels of its rows. Most tests fill a
 * ShelfStore, put a ShelfView on it and compare the store's paths with the rows of the list and,
 * where it matters, with the stored setting. Mouse, drag and tooltip events are largely built by
 * hand and sent straight to a widget, so the results do not hang on the real pointer. Views are
 * built on the shelf and the library, so these have to outlive them. One test goes through
 * ShelfController instead, which floats the same content in a panel that fades.
 */
#include "Vantrello/app/desktop/ShelfController.h"

#include "Vantrello/app/desktop/ShelfItemsModel.h"
#include "Vantrello/app/desktop/ShelfItemsView.h"
#include "Vantrello/app/desktop/ShelfView.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/app/library/ThumbnailLoader.h"
#include "Vantrello/app/shell/TextTones.h"
#include "app/PaletteScreenshots.h"
#include "app/ViewsFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// The frame measures 290 by 470, so half its height is 235. With no height given the middle is 30
// + 500 = 530 and the top 295. A wanted height of 40 would put the top at -195, which is held at
// 38; one of 1020 would give 785, held at 552.
TEST(ShelfPanelFrame, SitsAtTheRightEdgeCentredAndInsideTheArea)
{
    const QRect area(100, 30, 1820, 1000); // x 100..1919, y 30..1029
    struct Case
    {
        const char *name;
        QRect area;
        // The height at which the panel's middle is wanted; without a value it is the middle of
        // the area.
        std::optional<int> y;
        int top;
    };
    const QList<Case> cases = {
        {"no height: centred in the area", area, std::nullopt, 30 + 500 - 235},
        {"at the given height", area, 400, 400 - 235},
        {"near the top: 8 inside", area, 40, 30 + 8},
        {"near the bottom: 8 inside", area, 1020, 1030 - 8 - 470},
        {"far below the area", area, 5000, 1030 - 8 - 470},
        {"area too short: the top limit wins", QRect(0, 50, 800, 300), 200, 50 + 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect frame = shelfPanelFrame(c.area, c.y);
        EXPECT_EQ(frame.size(), QSize(290, 470));
        EXPECT_EQ(frame.top(), c.top);
        // For the first area this is 100 + 1820 - 290 - 10 = 1620. The sum of x and width is used
        // because QRect::right() is one less than that.
        EXPECT_EQ(frame.left(), c.area.x() + c.area.width() - 290 - 10);
    }
}

// Takes the files the list asks the desktop to open.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // While this object lives, file URLs that go through QDesktopServices come here instead of
    // starting a program. The handler is found by the slot's name, so open has to stay a slot of a
    // Q_OBJECT class, and the destructor has to take it back before the object is gone.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;

public Q_SLOTS:
    void open(const QUrl &url) { paths.append(url.toLocalFile()); }
};

class ShelfTest : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        m_a = m_home.createFile(QStringLiteral("Documents/a report.txt"), "a");
        m_b = m_home.createFile(QStringLiteral("Elsewhere/b.txt"), "b");
        // Made after the base set-up, since it works on m_defaults.
        m_shelf = std::make_unique<ShelfStore>(*m_defaults);
    }

    // The controller goes first: it was given bare pointers to the shelf and the library and has a
    // panel showing them.
    void destroyViews() override
    {
        m_controller.reset();
        ViewsFixture::destroyViews();
    }

    // The library is made before the view because the view takes *m_store. Pressing the panel's
    // hide button ends up in the callback, which just counts.
    ShelfView *makeView(const QList<FileItem> &downloads = {})
    {
        makeLibraryOf(downloads);
        return show(std::make_unique<ShelfView>(*m_shelf, *m_store, [this] { ++m_closed; }), QSize(290, 470));
    }

    static ShelfItemsView *list(QWidget *view) { return view->findChild<ShelfItemsView *>(QStringLiteral("shelfList")); }

    // The paths of the rows the list shows, top to bottom; none while the
    // list is hidden.
    static QStringList shownPaths(QWidget *view)
    {
        ShelfItemsView *items = list(view);
        QStringList paths;
        if (!items->isVisible())
            return paths;
        for (int row = 0; row < items->model()->rowCount(); ++row)
            paths.append(items->model()->index(row, 0).data(ShelfItemsModel::PathRole).toString());
        return paths;
    }

    // Points on a row's name line and on its folder line.
    static QPoint onName(const QRect &row) { return {row.left() + 70, row.top() + row.height() * 35 / 100}; }
    // The offset of 70 clears the picture at the row's left. Heights are shares of the row in
    // whole numbers: for a row 50 high this gives 34, where onName gives 17.
    static QPoint onFolder(const QRect &row) { return {row.left() + 70, row.top() + row.height() * 68 / 100}; }

    // The pointer moved to `at` in the list, told to the list itself: the
    // screen's pointer (QTest::mouseMove) goes to whichever window is there
    // and tells nobody when it is already at that place.
    static void pointAt(ShelfItemsView *items, QPoint at)
    {
        // No button is held, which makes this a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, at, items->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(items->viewport(), &move);
    }

    // The tooltip that shows when the pointer rests at `at` in the list.
    static QString tipAt(ShelfItemsView *items, QPoint at)
    {
        // Gone at once: a hidden tip would otherwise fade out for a while.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // Compared by class name because Qt keeps the tooltip's widget class private.
            if (widget->inherits("QTipLabel"))
                widget->hide();
        }
        QHelpEvent help(QEvent::ToolTip, at, items->viewport()->mapToGlobal(at));
        // sendEvent returns after the event was handled, so the tip can be read straight away; an
        // empty text means that none shows.
        QApplication::sendEvent(items->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // Plays a drag that enters the area and is let go there, and checks that the area counts as
    // targeted in between but no longer afterwards.
    void drop(ShelfDropArea *area, const QStringList &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        // A web address rides along in each drop. The files beside it must still be accepted, and
        // callers compare the shelf with their file paths alone, so it has to be left out.
        urls.append(QUrl(QStringLiteral("https://example.com/x")));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(area->targeted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &dropped);
        EXPECT_FALSE(area->targeted());
    }

    static QStringList menuTitles(QMenu *menu)
    {
        QStringList titles;
        for (QAction *action : menu->actions())
            titles.append(action->text());
        return titles;
    }

    QString m_a;
    QString m_b;
    std::unique_ptr<ShelfStore> m_shelf;
    std::unique_ptr<ShelfController> m_controller;
    // How often the view has asked to be closed.
    int m_closed = 0;
};

TEST_F(ShelfTest, EmptyShelfInvitesADropAndDropsAddEachFileOnce)
{
    ShelfView *view = makeView();
    auto *count = view->findChild<QLabel *>(QStringLiteral("shelfCount"));
    auto *clear = view->findChild<QToolButton *>(QStringLiteral("shelfClear"));
    ASSERT_TRUE(count && clear);
    EXPECT_FALSE(count->isVisible());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("shelfEmpty"))->isVisible());
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("shelfDownloads"))->isVisible());

    auto *area = view->findChild<ShelfDropArea *>();
    // The same file twice in one drop gives one entry, and the order is that of the first
    // appearance. The second drop brings a file that is parked already and changes nothing.
    drop(area, {m_a, m_b, m_a});
    EXPECT_EQ(m_shelf->urls(), (QStringList{m_a, m_b}));
    drop(area, {m_b});
    EXPECT_EQ(m_shelf->urls(), (QStringList{m_a, m_b}));
    // The setting is awaited because it may be written later than the shelf itself changes.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_defaults->stringListValue(QStringLiteral("shelfItems")) == QStringList{m_a, m_b}; }));

    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    EXPECT_EQ(shownPaths(view), (QStringList{m_a, m_b}));
    ShelfItemsView *items = list(view);
    const QModelIndex first = items->model()->index(0, 0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("a report.txt"));
    EXPECT_EQ(first.data(ShelfItemsModel::FolderRole).toString(), QStringLiteral("~/Documents"));

    // A drag of text only is refused.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_FALSE(enter.isAccepted());

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(m_shelf->urls().isEmpty());
    // Read without waiting: clearing has to reach the settings at once, and it leaves an empty
    // array there.
    EXPECT_EQ(m_defaults->value(QStringLiteral("shelfItems")), QJsonValue(QJsonArray{}));
    // Clearing the shelf forgets the paths and leaves the files on the disk alone.
    EXPECT_TRUE(QFile::exists(m_a) && QFile::exists(m_b));
    EXPECT_TRUE(shownPaths(view).isEmpty());
    EXPECT_EQ(items->model()->rowCount(), 0);
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("shelfEmpty"))->isVisible());

    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("shelfHide")), Qt::LeftButton);
    EXPECT_EQ(m_closed, 1);
}

TEST_F(ShelfTest, HoveringARowShowsItsTipsAndRemoveButton)
{
    m_shelf->add({m_a, m_b});
    ShelfView *view = makeView();
    ShelfItemsView *items = list(view);
    auto *remove = items->findChild<QToolButton *>(QStringLiteral("shelfItemRemove"));
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->isVisible());
    const QRect firstRow = items->visualRect(items->model()->index(0, 0));
    const QRect secondRow = items->visualRect(items->model()->index(1, 0));
    // A row outside the viewport could not be pointed at, so the hover checks below would fail for
    // the wrong reason.
    ASSERT_TRUE(items->viewport()->rect().contains(secondRow));

    // The whole name and folder over their lines.
    EXPECT_EQ(tipAt(items, onName(firstRow)), QStringLiteral("a report.txt"));
    EXPECT_EQ(tipAt(items, onFolder(firstRow)), QStringLiteral("~/Documents"));
    EXPECT_EQ(tipAt(items, onFolder(secondRow)), QStringLiteral("~/Elsewhere"));
    // Beside the texts (the picture) there is none.
    EXPECT_EQ(tipAt(items, firstRow.topLeft() + QPoint(20, firstRow.height() / 2)), QString());

    // One button serves both rows: the pointer found above is seen over the second row here and
    // over the first one after the next move.
    pointAt(items, secondRow.center());
    EXPECT_EQ(items->hoveredIndex().row(), 1);
    EXPECT_TRUE(remove->isVisible());
    EXPECT_TRUE(secondRow.contains(remove->geometry()));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove from shelf (the file stays where it is)"));
    pointAt(items, firstRow.center());
    EXPECT_TRUE(firstRow.contains(remove->geometry()));
    // Sent by hand because the pointer's moves were simulated too, so no real leave would come.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(items->viewport(), &leave);
    EXPECT_FALSE(remove->isVisible());

    pointAt(items, secondRow.center());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(m_shelf->urls(), QStringList{m_a});
    EXPECT_TRUE(QFile::exists(m_b));
    EXPECT_EQ(shownPaths(view), QStringList{m_a});
    // The row under the button is gone, and the button hides without waiting for another move of
    // the pointer.
    EXPECT_FALSE(remove->isVisible());
}

// A name is shown as it is, also where it looks like markup.
TEST_F(ShelfTest, NamesThatLookLikeMarkupShowAsTheyAre)
{
    // The second tag is an opening one as well, since a slash cannot stand in a file name. The
    // file is not created; the shelf takes the path as it is given.
    const QString odd = m_home.filePath(QStringLiteral("Elsewhere/<b>notes<b> & co.txt"));
    m_shelf->add({odd});
    ShelfView *view = makeView();
    ShelfItemsView *items = list(view);
    const QString tip = tipAt(items, onName(items->visualRect(items->model()->index(0, 0))));
    // Reads the tip as rich text, the way a tooltip may, and turns it back into plain text. An
    // unescaped name would lose its tags on the way.
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("<b>notes<b> & co.txt"));
}

TEST_F(ShelfTest, RowsOpenAndOfferTheirMenuByMouseAndKeyboard)
{
    m_shelf->add({m_a, m_b});
    ShelfView *view = makeView();
    ShelfItemsView *items = list(view);
    // Has to exist before the first double click, or the file would open in a real program.
    OpenedFiles opened;
    const QRect firstRow = items->visualRect(items->model()->index(0, 0));
    // Clicked, then clicked again: a double click opens the file.
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, firstRow.center());
    // A single click selects the row and must not open it.
    EXPECT_TRUE(opened.paths.isEmpty());
    QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, firstRow.center());
    EXPECT_EQ(opened.paths, QStringList{m_a});

    // Down to the second row, Return opens it.
    items->setFocus();
    // The clicks left the first row current, so one step down reaches the second.
    QTest::keyClick(items, Qt::Key_Down);
    EXPECT_EQ(items->currentIndex().row(), 1);
    QTest::keyClick(items, Qt::Key_Return);
    EXPECT_EQ(opened.paths, (QStringList{m_a, m_b}));

    QContextMenuEvent context(QContextMenuEvent::Mouse, firstRow.center(),
                              items->viewport()->mapToGlobal(firstRow.center()));
    QApplication::sendEvent(items->viewport(), &context);
    // The menu is looked up after sendEvent has returned, so it has to open without blocking.
    auto *menu = items->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuTitles(menu), (QStringList{"Open", "Show in Files", "Remove from Shelf"}));
    menu->actions().first()->trigger();
    EXPECT_EQ(opened.paths, (QStringList{m_a, m_b, m_a}));
    menu->close();
    // The closed menu is deleted through the event loop. It has to be gone before the next part,
    // where findChild would otherwise return this old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !items->findChild<QMenu *>(); }));

    // The menu key's menu is the current row's.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
    QApplication::sendEvent(items, &key);
    menu = items->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    menu->actions().last()->trigger();
    menu->close();
    EXPECT_EQ(m_shelf->urls(), QStringList{m_a});
    EXPECT_EQ(shownPaths(view), QStringList{m_a});
    EXPECT_TRUE(QFile::exists(m_b));
}

// Many files at once (a drop, "Add to Shelf" on a large selection) are one
// change of the list, however many there are; the rows that were there stay.
TEST_F(ShelfTest, AThousandFilesAreOneChangeOfTheList)
{
    m_shelf->add({m_a});
    ShelfView *view = makeView();
    ShelfItemsView *items = list(view);
    QAbstractItemModel *model = items->model();
    // A persistent index follows its row through insertions and becomes invalid on a model reset,
    // so row 0 further down shows that the old row was kept.
    const QPersistentModelIndex first = model->index(0, 0);
    // The spies are made after the first file is in, so they count just what the drop and the
    // later removal do.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    // None of these files exists. Adding does not look at the disk, which keeps a drop of this
    // size cheap to play.
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many.append(m_home.path() + QStringLiteral("/Pictures/photo %1.jpg").arg(i));
    drop(view->findChild<ShelfDropArea *>(), many);
    EXPECT_EQ(m_shelf->urls().size(), 1001);
    // Stored once the burst's time after the first add is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_defaults->stringListValue(QStringLiteral("shelfItems")).size() == 1001; }));
    // One signal covers the whole drop: the new rows follow the one at 0, so the first is 1 and
    // the last 1000.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1000);
    EXPECT_EQ(model->rowCount(), 1001);
    EXPECT_EQ(first.row(), 0);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("shelfCount"))->text(), QStringLiteral("1001"));

    // The panel shows the first rows, and the last ones once scrolled down.
    const QRect viewport = items->viewport()->rect();
    EXPECT_TRUE(viewport.contains(items->visualRect(first)));
    const QModelIndex last = model->index(1000, 0);
    // A row that was not scrolled to must lie outside the viewport, otherwise the check after
    // scrolling would hold from the start.
    EXPECT_FALSE(viewport.intersects(items->visualRect(last)));
    items->scrollToBottom();
    // The rectangle is asked for anew on each try, until the scrolling has taken effect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport.contains(items->visualRect(last)); }));
    EXPECT_EQ(last.data().toString(), QStringLiteral("photo 999.jpg"));
    EXPECT_EQ(tipAt(items, onName(items->visualRect(last))), QStringLiteral("photo 999.jpg"));

    // Removing one file is one removal; every other row stays in order.
    m_shelf->remove(many[10]);
    ASSERT_EQ(removed.count(), 1);
    // many[10] sits at row 11 because the file parked first holds row 0; the expected list below
    // is cut at 11 for the same reason.
    EXPECT_EQ(removed[0][1].toInt(), 11);
    EXPECT_EQ(removed[0][2].toInt(), 11);
    QStringList expected = QStringList{m_a} + many;
    expected.removeAt(11);
    EXPECT_EQ(shownPaths(view), expected);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(ShelfTest, TheDropOutlineShowsOverParkedFiles)
{
    m_shelf->add({m_a, m_b});
    ShelfView *view = makeView();
    auto *area = view->findChild<ShelfDropArea *>();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_a)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drag enters and is not let go, so the area stays targeted while the picture is taken.
    QApplication::sendEvent(area, &enter);
    ASSERT_TRUE(area->targeted());

    // The dashes down the left edge of the area are drawn above the rows.
    const QImage image = view->grab().toImage();
    const QColor accent = view->palette().color(QPalette::Highlight);
    const QPoint origin = area->mapTo(view, QPoint(0, 0));
    int dashed = 0;
    // Walks down a single column of pixels one step inside the left edge and leaves out 20 at the
    // top and bottom, away from the corners.
    for (int y = 20; y < area->height() - 20; ++y) {
        const QColor pixel = image.pixelColor(origin + QPoint(1, y));
        // The differences in red, green and blue are added up; a sum below 60 out of 765 counts as
        // the accent colour and leaves room for smoothed edges.
        if (std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green())
                + std::abs(pixel.blue() - accent.blue())
            < 60)
            ++dashed;
    }
    // Gaps between the dashes rule out asking for the full column. With an area 400 high, 360
    // pixels are looked at and more than 90 have to match.
    EXPECT_GT(dashed, (area->height() - 40) / 4);

    QDragLeaveEvent leave;
    QApplication::sendEvent(area, &leave);
    EXPECT_FALSE(area->findChild<QWidget *>(QStringLiteral("shelfDropOutline"))->isVisible());
}

TEST_F(ShelfTest, DraggingTheBackgroundMovesThePanelAndARowItsFile)
{
    m_shelf->add({m_a});
    ShelfView *view = makeView();
    // Starts from a known place, and waits for it, because a window system may carry out a move
    // later than it was asked for.
    view->move(200, 100);
    ASSERT_TRUE(waitFor([&] { return view->pos() == QPoint(200, 100); }));
    // Pressed on a widget of the panel and moved, as the pointer does.
    const auto drag = [](QWidget *widget, QPoint from, QPoint by) {
        const auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // Qt reports a move with no button of its own and with the held ones in the buttons
            // argument; the release names the left button and holds none.
            QMouseEvent event(type, at, widget->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + by, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    };
    auto *title = view->findChild<QLabel *>(QStringLiteral("shelfTitle"));
    // From (200, 100) by (-40, 25) the panel has to arrive at (160, 125).
    drag(title, title->rect().center(), QPoint(-40, 25));
    EXPECT_TRUE(waitFor([&] { return view->pos() == QPoint(160, 125); })) << view->pos().x() << "," << view->pos().y();

    // The list's background below the rows holds the panel too.
    ShelfItemsView *items = list(view);
    const QRect row = items->visualRect(items->model()->index(0, 0));
    // This starts 40 below the last row and moves the panel on from where it was: (160 + 10, 125 -
    // 5) gives (170, 120).
    drag(items->viewport(), QPoint(row.center().x(), row.bottom() + 40), QPoint(10, -5));
    EXPECT_TRUE(waitFor([&] { return view->pos() == QPoint(170, 120); })) << view->pos().x() << "," << view->pos().y();

    // A press on a row is the row's: it drags the file out, not the panel.
    drag(items->viewport(), row.center(), QPoint(0, QApplication::startDragDistance() + 2));
    EXPECT_EQ(view->pos(), QPoint(170, 120));
    // A QDrag is a child of its source, here the list, which is how the test gets at what it
    // carries.
    auto *carried = items->findChild<QDrag *>();
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(m_a)});
}

TEST_F(ShelfTest, LatestDownloadsShowsUpToFourTiles)
{
    // No download hides the section, three fit, and six are cut to four.
    for (int count : {0, 3, 6}) {
        SCOPED_TRACE(count);
        QList<FileItem> downloads;
        for (int i = 0; i < count; ++i) {
            FileItem::Fields f = fields(QStringLiteral("Downloads/file%1.txt").arg(i), FileCategory::documents);
            // Each file is a minute newer than the one before, so the order by date is never a
            // tie.
            f.added = QDateTime(QDate(2026, 3, 1), QTime(10, i));
            downloads.append(FileItem(std::move(f)));
        }
        ShelfView *view = makeView(downloads);
        const QList<QWidget *> tiles = view->findChildren<QWidget *>(QStringLiteral("shelfDownloadTile"));
        EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("shelfDownloads"))->isVisible(), count > 0);
        EXPECT_EQ(tiles.size(), std::min(count, 4));
        for (int i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i]->toolTip(), m_store->snapshot().recentDownloads()[i].name());
        // The view goes before the store it was built on, and the next round makes both anew.
        m_view.reset();
        m_store.reset();
    }
}

TEST_F(ShelfTest, ThePanelPrunesOnShowFloatsAndFades)
{
    makeLibraryOf({});
    m_controller = std::make_unique<ShelfController>(m_shelf.get(), m_store.get());
    const QString doomed = m_home.createFile(QStringLiteral("doomed.txt"), "x");
    // The file exists when it is added and is deleted afterwards, so the shelf holds a path that
    // leads nowhere when the panel is shown.
    m_shelf->add({m_a, doomed});
    ASSERT_TRUE(QFile::remove(doomed));
    m_controller->hide(); // nothing to hide yet
    // Hiding before the first show must not create a panel.
    EXPECT_FALSE(m_controller->panel());

    m_controller->show();
    KeyablePanel *panel = m_controller->panel();
    ASSERT_TRUE(panel);
    // The files are looked at off the main thread; the gone one then leaves.
    EXPECT_TRUE(waitFor([&] { return m_shelf->urls() == QStringList{m_a}; }));
    EXPECT_TRUE(waitFor([&] { return shownPaths(panel) == QStringList{m_a}; }));
    const Qt::WindowFlags flags = panel->windowFlags();
    // The window type shares its bits with the hints, so it is masked out before it is compared as
    // a whole.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    // Never the active window: its tooltips show all the same.
    EXPECT_TRUE(panel->testAttribute(Qt::WA_AlwaysShowToolTips));
    // No height was given to show(), so the panel is expected at the middle of the primary
    // screen's free area.
    EXPECT_EQ(panel->geometry(), shelfPanelFrame(QGuiApplication::primaryScreen()->availableGeometry(), {}));
    // The panel fades in, and full opacity comes some time after it is shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->windowOpacity() == 1.0; }));

    m_controller->toggle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }));
    m_controller->toggle();
    // The pointer from the first show is used again: toggling hides the panel and keeps it. It
    // counts as visible from the start of the fade.
    EXPECT_TRUE(panel->isVisible());
    // The hide button of the content fades the panel out.
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("shelfHide")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }));
}

// The painted rows in a light and a dark palette: the name and its folder
// read against the panel, a long name keeps its start and its extension.
// Written as screenshots/shelf-light.png and shelf-dark.png for reviewers.
TEST_F(ShelfTest, RowsReadInLightAndDarkPalettes)
{
    const QString picture = m_home.filePath(QStringLiteral("Pictures/sunset.png"));
    // QImage::save does not create folders, so the picture's folder has to be there first.
    QDir().mkpath(QFileInfo(picture).path());
    QImage sunset(320, 200, QImage::Format_RGB32);
    // A gradient from top to bottom: row 0 has hue 20 and value 255, row 199 has hue 44 and value
    // 156.
    for (int y = 0; y < sunset.height(); ++y) {
        for (int x = 0; x < sunset.width(); ++x)
            sunset.setPixelColor(x, y, QColor::fromHsv(20 + y / 8, 200, 255 - y / 2));
    }
    ASSERT_TRUE(sunset.save(picture));
    const QString longName = m_home.filePath(
        QStringLiteral("Documents/Quarterly budget review for the northern region, final version 3.xlsx"));
    m_shelf->add({m_a, longName, picture, m_b});
    makeLibraryOf({});
    // The view is built inside the callback, so each picture comes from a fresh one made under the
    // palette then in force.
    grabInLightAndDark(QStringLiteral("shelf"), [&]() -> QWidget * {
        m_view.reset();
        ShelfView *view = show(std::make_unique<ShelfView>(*m_shelf, *m_store, [] {}), QSize(290, 470));
        // The picture arrives from a worker thread.
        waitFor([&] { return ThumbnailLoader::shared().image(picture, 80).has_value(); });
        // The pointer over the long name: its remove button shows.
        ShelfItemsView *items = list(view);
        // Row 1 is the long name, where the button has to share the row with a text that does not
        // fit.
        pointAt(items, items->visualRect(items->model()->index(1, 0)).center());
        QCoreApplication::processEvents();
        return view;
    });
    // A second pass measures instead of taking pictures, with no pointer over the rows so that the
    // remove button stays out of the pixels.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        m_view.reset();
        ShelfView *view = show(std::make_unique<ShelfView>(*m_shelf, *m_store, [] {}), QSize(290, 470));
        ShelfItemsView *items = list(view);
        QCoreApplication::processEvents();
        const QImage image = items->viewport()->grab().toImage();
        const QColor background = view->palette().color(QPalette::Window);
        // The strongest contrast of a text line's pixels with the panel.
        const auto strongest = [&](QPoint on) {
            // 1 is the contrast of a colour with itself, the lowest there is. The best pixel is
            // taken because the smoothed edges of letters blend into the background and would pull
            // an average down.
            double best = 1;
            for (int x = on.x() - 60; x < on.x() + 150; ++x) {
                for (int y = on.y() - 3; y <= on.y() + 3; ++y)
                    best = std::max(best, contrastRatio(image.pixelColor(x, y), background));
            }
            return best;
        };
        const QRect row = items->visualRect(items->model()->index(0, 0));
        // The name has to stand out more strongly than the folder below it, which may be fainter
        // but must still be readable.
        EXPECT_GE(strongest(onName(row)), 7.0);
        EXPECT_GE(strongest(onFolder(row)), 3.0);
    }
    // The palette belongs to the whole application, so later tests would otherwise run in the dark
    // one.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// The file's own name is dropped and the home folder's path becomes a tilde, while a folder
// outside it keeps its full path. With a home of /tmp/h, the last case is /tmp/hg/a.txt: comparing
// the beginnings alone would wrongly give ~g.
TEST_F(ShelfTest, FolderTextsWriteTheHomeFolderAsTilde)
{
    const QString home = m_home.path();
    EXPECT_EQ(shelfFolderText(home + QStringLiteral("/Documents/a.txt")), QStringLiteral("~/Documents"));
    EXPECT_EQ(shelfFolderText(home + QStringLiteral("/a.txt")), QStringLiteral("~"));
    EXPECT_EQ(shelfFolderText(QStringLiteral("/srv/data/a.txt")), QStringLiteral("/srv/data"));
    // A folder whose name only begins with the home folder's is not in it.
    EXPECT_EQ(shelfFolderText(home + QStringLiteral("g/a.txt")), home + QStringLiteral("g"));
}

} // namespace

#include "ShelfTest.moc"
