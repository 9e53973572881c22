/*
 * Drives the quick search and shelf controllers and measures the panels they put on the primary
 * screen. A controller has no panel before its first showing; after that the tests hold on to one
 * panel and expect later calls to move, hide or refill it. Both kinds go through the same check of
 * window flags, and expected places are worked out from the screen's available area rather than
 * from fixed coordinates.
 */
#include "Vantrello/app/KeyablePanel.h"
#include "Vantrello/app/QuickSearchController.h"
#include "Vantrello/desktop/ShelfController.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void expectFloatingPanel(const KeyablePanel *panel)
{
    const Qt::WindowFlags flags = panel->windowFlags();
    // Qt::Tool shares bits with Qt::Popup and Qt::Dialog, so the type is masked out and compared
    // whole; a plain bit test would accept those too.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_QuitOnClose));
}

TEST(QuickSearchPanel, AppearsCentredBelowTheTopOfTheScreen)
{
    QuickSearchController controller;
    EXPECT_FALSE(controller.panel());
    controller.show();
    KeyablePanel *panel = controller.panel();
    ASSERT_TRUE(panel);
    expectFloatingPanel(panel);
    EXPECT_TRUE(panel->isVisible());

    const QRect area = availableArea();
    EXPECT_EQ(panel->geometry().size(), QSize(700, 470));
    EXPECT_EQ(panel->geometry().center().x() - area.center().x(), 0);
    // On an available area 1000 pixels high the panel starts 180 below its top.
    EXPECT_EQ(panel->geometry().top(), area.top() + qRound(area.height() * 0.18));

    // The placeholder content says what the panel is, as plain text.
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), QStringLiteral("Quick Search"));
    EXPECT_EQ(labels.first()->textFormat(), Qt::PlainText);
}

TEST(QuickSearchPanel, EveryShowingStartsAfreshAtTheStandardPlace)
{
    QuickSearchController controller;
    controller.show();
    KeyablePanel *panel = controller.panel();
    const QPoint standard = panel->pos();
    // A QPointer turns null when its widget is destroyed. It is read below with no event loop
    // after show(), so a deleteLater() still pending would fail the test.
    const QPointer<QWidget> firstContent = panel->content();
    panel->move(3, 4); // dragged by the user

    controller.show();
    EXPECT_EQ(controller.panel(), panel); // made once
    EXPECT_TRUE(firstContent.isNull());   // old content gone
    ASSERT_TRUE(panel->content());
    EXPECT_EQ(panel->pos(), standard);
}

TEST(QuickSearchPanel, TogglesAndHidesWhenAnotherWindowTakesTheKeyboard)
{
    QuickSearchController controller;
    controller.toggle();
    ASSERT_TRUE(controller.panel());
    EXPECT_TRUE(controller.panel()->isVisible());
    controller.toggle();
    EXPECT_FALSE(controller.panel()->isVisible());
    controller.toggle();
    EXPECT_TRUE(controller.panel()->isVisible());
    // The panel has to be active first; otherwise the other window would take no activation from
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.panel()));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.panel()->isVisible(); }));

    controller.hidePanel();
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_TRUE(controller.panel()->content()); // kept until the next showing
}

TEST(ShelfPanel, SitsAtTheRightEdgeCentredOrAtTheGivenHeight)
{
    ShelfController shelf;
    shelf.hide(); // nothing to hide yet
    EXPECT_FALSE(shelf.panel());

    shelf.show();
    KeyablePanel *panel = shelf.panel();
    ASSERT_TRUE(panel);
    expectFloatingPanel(panel);
    const QRect area = availableArea();
    const QRect frame = panel->geometry();
    EXPECT_EQ(frame.size(), QSize(290, 470));
    EXPECT_EQ(frame.right(), area.right());
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);

    struct Case
    {
        int y;
        int expectedTop;
    };
    // The given height is where the panel's middle goes: 235 is half of 470, so 300 below the
    // area's top puts the panel's top at 65. QRect::bottom() is the last row inside, hence the + 1
    // at the lower edge.
    const QList<Case> cases = {
        {area.top() + 300, area.top() + 300 - 235},
        {area.top(), area.top()},                              // kept on screen
        {area.bottom() + 500, area.bottom() + 1 - 470},
    };
    for (const Case &c : cases) {
        shelf.show(QGuiApplication::primaryScreen(), c.y);
        EXPECT_EQ(panel->geometry().top(), c.expectedTop) << c.y;
        EXPECT_EQ(panel->geometry().right(), area.right());
    }

    shelf.toggle();
    EXPECT_FALSE(panel->isVisible());
    shelf.toggle();
    EXPECT_TRUE(panel->isVisible());
    shelf.hide();
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
