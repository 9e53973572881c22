/*
 * Checks the floating quick-search panel through its controller, which makes the panel at the
 * first showing, reuses it afterwards and gives it a fresh search view each time. Hiding, whether
 * by Escape, by toggling or by another window becoming active, leaves that view in place until the
 * next showing. The last tests replace the probe that tells whether the desktop is composited,
 * which decides between translucent corners and a mask.
 */
#include "Vantrello/app/search/QuickSearchController.h"
#include "Vantrello/app/search/QuickSearchView.h"
#include "Vantrello/app/shell/KeyablePanel.h"
#include "app/PaletteScreenshots.h"
#include "app/ViewsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The screen without the space taken by panels and docks.
QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void expectFloatingPanel(const KeyablePanel *panel)
{
    const Qt::WindowFlags flags = panel->windowFlags();
    // Qt::Tool shares bits with other window types such as Qt::Popup, so the type is masked out
    // and compared as a whole; testing for a set bit would accept those too.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    // Without this attribute the panel does not count among the windows whose closing ends the
    // application.
    EXPECT_FALSE(panel->testAttribute(Qt::WA_QuitOnClose));
}

// The quick-search panel over a library of its own (never the shared one).
class QuickSearchPanel : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        // The single file makes the result count predictable: the empty query lists exactly one.
        makeLibraryOf({FileItem(fields(QStringLiteral("Documents/notes.txt"), FileCategory::documents))});
    }
};

// Null when the panel has no content or holds another kind of widget, so tests assert on it before
// use.
QuickSearchView *viewOf(const KeyablePanel *panel)
{
    return qobject_cast<QuickSearchView *>(panel->content());
}

TEST_F(QuickSearchPanel, AppearsCentredBelowTheTopOfTheScreen)
{
    QuickSearchController controller(*m_store, *m_app);
    EXPECT_FALSE(controller.panel());
    controller.show();
    KeyablePanel *panel = controller.panel();
    ASSERT_TRUE(panel);
    expectFloatingPanel(panel);
    EXPECT_TRUE(panel->isVisible());

    const QRect area = availableArea();
    EXPECT_EQ(panel->geometry().size(), QSize(700, 470));
    EXPECT_EQ(panel->geometry().center().x() - area.center().x(), 0);
    // The top edge sits 18 % down the available area: with a height of 1080 that is 194.4, rounded
    // to 194 below the area's top.
    EXPECT_EQ(panel->geometry().top(), area.top() + qRound(area.height() * 0.18));

    // The search view fills it, ready for typing.
    QuickSearchView *view = viewOf(panel);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    // Asks the panel for its own focus widget, which holds even if the window has not been made
    // active yet.
    EXPECT_EQ(panel->focusWidget(), view->field());
    EXPECT_EQ(view->results().size(), 1);
}

TEST_F(QuickSearchPanel, EveryShowingStartsAfreshAtTheStandardPlace)
{
    QuickSearchController controller(*m_store, *m_app);
    controller.show();
    KeyablePanel *panel = controller.panel();
    const QPoint standard = panel->pos();
    // QPointer turns null when the widget is deleted, so it can be checked after the second
    // showing, where a plain pointer would dangle.
    const QPointer<QWidget> firstContent = panel->content();
    QTest::keyClicks(viewOf(panel)->field(), QStringLiteral("notes"));
    panel->move(3, 4); // dragged by the user

    // The panel is still visible here: showing it again must reset the text, the highlighted row
    // and the place without a hide in between.
    controller.show();
    EXPECT_EQ(controller.panel(), panel); // made once
    EXPECT_TRUE(firstContent.isNull());   // old content gone
    QuickSearchView *view = viewOf(panel);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->field()->text().isEmpty());
    EXPECT_EQ(view->highlighted(), 0);
    EXPECT_EQ(panel->pos(), standard);
}

TEST_F(QuickSearchPanel, EscapeInTheViewHidesThePanel)
{
    QuickSearchController controller(*m_store, *m_app);
    controller.show();
    QuickSearchView *view = viewOf(controller.panel());
    ASSERT_TRUE(view);
    QTest::keyClick(view->field(), Qt::Key_Escape);
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_EQ(viewOf(controller.panel()), view); // kept until the next showing
}

TEST_F(QuickSearchPanel, TogglesAndHidesWhenAnotherWindowTakesTheKeyboard)
{
    QuickSearchController controller(*m_store, *m_app);
    controller.toggle();
    ASSERT_TRUE(controller.panel());
    EXPECT_TRUE(controller.panel()->isVisible());
    controller.toggle();
    EXPECT_FALSE(controller.panel()->isVisible());
    controller.toggle();
    EXPECT_TRUE(controller.panel()->isVisible());
    // Hiding depends on the panel losing the keyboard, so it must have been active before the
    // other window takes over.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.panel()));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.panel()->isVisible(); }));

    // Hiding a panel that is already hidden is allowed and does not drop its content.
    controller.hidePanel();
    EXPECT_FALSE(controller.panel()->isVisible());
    EXPECT_TRUE(controller.panel()->content()); // kept until the next showing
}

// Without a compositing manager translucent corners show black: the panel
// is then masked to the card's rounded shape instead.
TEST_F(QuickSearchPanel, CornersAreTranslucentWhenCompositedElseMaskedAway)
{
    const QSize size = QuickSearchController::panelSize;
    // The middles of the four edges and the centre must stay, so the mask may cut only at the
    // corners.
    const QPoint inside[] = {{size.width() / 2, 0}, {0, size.height() / 2}, {size.width() / 2, size.height() / 2},
                             {size.width() - 1, size.height() / 2}, {size.width() / 2, size.height() - 1}};
    // The point 2,2 shows that a rounded piece is cut away, not just the outermost pixel.
    const QPoint corners[] = {{0, 0}, {2, 2}, {size.width() - 1, 0}, {0, size.height() - 1},
                              {size.width() - 1, size.height() - 1}};
    bool composited = false;
    QuickSearchController controller(*m_store, *m_app);
    // The probe captures the variable by reference, so changing it later changes what both
    // controllers are told at their next showing.
    controller.setCompositedProbe([&composited] { return composited; });
    controller.show();
    KeyablePanel *panel = controller.panel();
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TranslucentBackground));
    const QRegion mask = panel->mask();
    for (const QPoint point : inside)
        EXPECT_TRUE(mask.contains(point)) << point.x() << "," << point.y();
    for (const QPoint point : corners)
        EXPECT_FALSE(mask.contains(point)) << point.x() << "," << point.y();
    // A compositing manager that starts later changes nothing: the window
    // was made without the visual that translucency needs.
    composited = true;
    controller.show();
    EXPECT_EQ(panel->mask(), mask);

    // A second controller is needed because the choice of translucency is fixed once a panel has
    // been made.
    QuickSearchController compositedController(*m_store, *m_app);
    compositedController.setCompositedProbe([&composited] { return composited; });
    compositedController.show();
    KeyablePanel *translucent = compositedController.panel();
    EXPECT_TRUE(translucent->testAttribute(Qt::WA_TranslucentBackground));
    // An empty region means that no mask is set, not that everything is hidden.
    EXPECT_TRUE(translucent->mask().isEmpty());
    // One that stops later leaves the corners black unless masked.
    composited = false;
    compositedController.show();
    // Both panels have the same size, so the mask added now must equal the first panel's. The
    // translucent attribute stays; the mask comes on top of it.
    EXPECT_EQ(translucent->mask(), mask);
}

TEST_F(QuickSearchPanel, ScreenshotOfTheMaskedPanelInLightAndDark)
{
    QuickSearchController controller(*m_store, *m_app);
    // A fixed answer makes the picture show the masked shape on every desktop, composited or not.
    controller.setCompositedProbe([] { return false; });
    grabInLightAndDark(QStringLiteral("quick-search-panel"), [&controller] {
        controller.show();
        return static_cast<QWidget *>(controller.panel());
    });
}

} // namespace
