#include "Vantrello/app/desktop/ShelfController.h"

#include "Vantrello/app/desktop/ShelfItemRow.h"
#include "Vantrello/app/desktop/ShelfView.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "app/ViewsFixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(ShelfPanelFrame, SitsAtTheRightEdgeCentredAndInsideTheArea)
{
    const QRect area(100, 30, 1820, 1000); // x 100..1919, y 30..1029
    struct Case
    {
        const char *name;
        QRect area;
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
        EXPECT_EQ(frame.left(), c.area.x() + c.area.width() - 290 - 10);
    }
}

class ShelfTest : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        m_a = m_home.createFile(QStringLiteral("Documents/a report.txt"), "a");
        m_b = m_home.createFile(QStringLiteral("Elsewhere/b.txt"), "b");
        m_shelf = std::make_unique<ShelfStore>(*m_defaults);
    }

    void destroyViews() override
    {
        m_controller.reset();
        ViewsFixture::destroyViews();
    }

    ShelfView *makeView(const QList<FileItem> &downloads = {})
    {
        makeLibraryOf(downloads);
        return show(std::make_unique<ShelfView>(*m_shelf, *m_store, [this] { ++m_closed; }), QSize(290, 470));
    }

    QList<ShelfItemRow *> rows(QWidget *view)
    {
        QList<ShelfItemRow *> visible;
        for (ShelfItemRow *row : view->findChildren<ShelfItemRow *>()) {
            if (!row->isHidden())
                visible.append(row);
        }
        return visible;
    }

    void drop(ShelfDropArea *area, const QStringList &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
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

    QString m_a;
    QString m_b;
    std::unique_ptr<ShelfStore> m_shelf;
    std::unique_ptr<ShelfController> m_controller;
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
    drop(area, {m_a, m_b, m_a});
    EXPECT_EQ(m_shelf->urls(), (QStringList{m_a, m_b}));
    drop(area, {m_b});
    EXPECT_EQ(m_shelf->urls(), (QStringList{m_a, m_b}));
    EXPECT_EQ(m_defaults->stringListValue(QStringLiteral("shelfItems")), (QStringList{m_a, m_b}));

    QCoreApplication::processEvents();
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    const QList<ShelfItemRow *> shown = rows(view);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->path(), m_a);
    EXPECT_EQ(shown[0]->findChild<QLabel *>(QStringLiteral("shelfItemFolder"))->toolTip(),
              QStringLiteral("~/Documents"));

    // A drag of text only is refused.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_FALSE(enter.isAccepted());

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(m_shelf->urls().isEmpty());
    EXPECT_EQ(m_defaults->value(QStringLiteral("shelfItems")), QJsonValue(QJsonArray{}));
    EXPECT_TRUE(QFile::exists(m_a) && QFile::exists(m_b));
    QCoreApplication::processEvents();
    EXPECT_TRUE(rows(view).isEmpty());
    EXPECT_FALSE(clear->isVisible());

    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("shelfHide")), Qt::LeftButton);
    EXPECT_EQ(m_closed, 1);
}

TEST_F(ShelfTest, RowsShowRemoveOnHoverAndOfferTheirMenu)
{
    m_shelf->add({m_a, m_b});
    ShelfView *view = makeView();
    QList<ShelfItemRow *> shown = rows(view);
    ASSERT_EQ(shown.size(), 2);
    auto *remove = shown[1]->findChild<QToolButton *>(QStringLiteral("shelfItemRemove"));
    EXPECT_FALSE(remove->isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(shown[1], &enter);
    EXPECT_TRUE(remove->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(shown[1], &leave);
    EXPECT_FALSE(remove->isVisible());

    QApplication::sendEvent(shown[1], &enter);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(m_shelf->urls(), QStringList{m_a});
    EXPECT_TRUE(QFile::exists(m_b));

    QCoreApplication::processEvents();
    shown = rows(view);
    ASSERT_EQ(shown.size(), 1);
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5), shown[0]->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(shown[0], &context);
    auto *menu = shown[0]->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{"Open", "Show in Files", "Remove from Shelf"}));
    menu->actions().last()->trigger();
    menu->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_shelf->urls().isEmpty(); }));
    EXPECT_TRUE(QFile::exists(m_a));
}

// Many files at once (a drop, "Add to Shelf" on a large selection) are one
// pass over the rows, and a row stays the same widget while its file stays.
TEST_F(ShelfTest, AThousandFilesAreOneUpdateOfReusedRows)
{
    m_shelf->add({m_a});
    ShelfView *view = makeView();
    ASSERT_EQ(view->rows().size(), 1);
    ShelfItemRow *first = view->rows()[0];
    QSignalSpy updates(view, &ShelfView::rowsUpdated);

    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many.append(m_home.path() + QStringLiteral("/Pictures/photo %1.jpg").arg(i));
    drop(view->findChild<ShelfDropArea *>(), many);
    EXPECT_EQ(m_shelf->urls().size(), 1001);
    EXPECT_EQ(m_defaults->stringListValue(QStringLiteral("shelfItems")).size(), 1001);
    // Made a slice of time per turn: on a loaded machine that takes a while.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->rows().size() == 1001; }, 120'000));
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(view->rows()[0], first);
    EXPECT_EQ(view->rows()[1000]->path(), many.last());
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("shelfCount"))->text(), QStringLiteral("1001"));

    // Removing one file leaves every other row as it was, in order.
    const QList<ShelfItemRow *> before = view->rows();
    m_shelf->remove(many[10]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->rows().size() == 1000; }, 120'000));
    EXPECT_EQ(updates.count(), 2);
    QList<ShelfItemRow *> expected = before;
    expected.removeAt(11);
    EXPECT_EQ(view->rows(), expected);
    EXPECT_EQ(rows(view).size(), 1000);
}

TEST_F(ShelfTest, TheDropOutlineShowsOverParkedFiles)
{
    m_shelf->add({m_a, m_b});
    ShelfView *view = makeView();
    auto *area = view->findChild<ShelfDropArea *>();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_a)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    ASSERT_TRUE(area->targeted());

    // The dashes down the left edge of the area are drawn above the rows.
    const QImage image = view->grab().toImage();
    const QColor accent = view->palette().color(QPalette::Highlight);
    const QPoint origin = area->mapTo(view, QPoint(0, 0));
    int dashed = 0;
    for (int y = 20; y < area->height() - 20; ++y) {
        const QColor pixel = image.pixelColor(origin + QPoint(1, y));
        if (std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green())
                + std::abs(pixel.blue() - accent.blue())
            < 60)
            ++dashed;
    }
    EXPECT_GT(dashed, (area->height() - 40) / 4);

    QDragLeaveEvent leave;
    QApplication::sendEvent(area, &leave);
    EXPECT_FALSE(area->findChild<QWidget *>(QStringLiteral("shelfDropOutline"))->isVisible());
}

TEST_F(ShelfTest, DraggingTheBackgroundMovesThePanel)
{
    m_shelf->add({m_a});
    ShelfView *view = makeView();
    view->move(200, 100);
    ASSERT_TRUE(waitFor([&] { return view->pos() == QPoint(200, 100); }));
    auto *title = view->findChild<QLabel *>(QStringLiteral("shelfTitle"));
    const QPoint grip = title->mapTo(view, title->rect().center());
    const auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(-40, 25), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return view->pos() == QPoint(160, 125); })) << view->pos().x() << "," << view->pos().y();
    send(QEvent::MouseButtonRelease, grip + QPoint(-40, 25), Qt::NoButton);

    // A press on a row is the row's: it drags the file, not the panel.
    ShelfItemRow *row = view->rows()[0];
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(view->pos(), QPoint(160, 125));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(ShelfTest, LatestDownloadsShowsUpToFourTiles)
{
    for (int count : {0, 3, 6}) {
        SCOPED_TRACE(count);
        QList<FileItem> downloads;
        for (int i = 0; i < count; ++i) {
            FileItem::Fields f = fields(QStringLiteral("Downloads/file%1.txt").arg(i), FileCategory::documents);
            f.added = QDateTime(QDate(2026, 3, 1), QTime(10, i));
            downloads.append(FileItem(std::move(f)));
        }
        ShelfView *view = makeView(downloads);
        const QList<QWidget *> tiles = view->findChildren<QWidget *>(QStringLiteral("shelfDownloadTile"));
        EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("shelfDownloads"))->isVisible(), count > 0);
        EXPECT_EQ(tiles.size(), std::min(count, 4));
        for (int i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i]->toolTip(), m_store->snapshot().recentDownloads()[i].name());
        m_view.reset();
        m_store.reset();
    }
}

TEST_F(ShelfTest, ThePanelPrunesOnShowFloatsAndFades)
{
    makeLibraryOf({});
    m_controller = std::make_unique<ShelfController>(m_shelf.get(), m_store.get());
    const QString doomed = m_home.createFile(QStringLiteral("doomed.txt"), "x");
    m_shelf->add({m_a, doomed});
    ASSERT_TRUE(QFile::remove(doomed));
    m_controller->hide(); // nothing to hide yet
    EXPECT_FALSE(m_controller->panel());

    m_controller->show();
    KeyablePanel *panel = m_controller->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(m_shelf->urls(), QStringList{m_a});
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    // Never the active window: its tooltips show all the same.
    EXPECT_TRUE(panel->testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_EQ(panel->geometry(), shelfPanelFrame(QGuiApplication::primaryScreen()->availableGeometry(), {}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->windowOpacity() == 1.0; }));

    m_controller->toggle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }));
    m_controller->toggle();
    EXPECT_TRUE(panel->isVisible());
    // The hide button of the content fades the panel out.
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("shelfHide")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }));
}

TEST(ShelfParentText, HomeBecomesTilde)
{
    EXPECT_EQ(shelfParentText("/home/u/Documents/a.txt", "/home/u"), QStringLiteral("~/Documents"));
    EXPECT_EQ(shelfParentText("/srv/data/a.txt", "/home/u"), QStringLiteral("/srv/data"));
    EXPECT_EQ(shelfParentText("/home/u/a.txt", "/home/u"), QStringLiteral("~"));
}

} // namespace
