#include "Vantrello/app/search/QuickSearchController.h"

#include "Vantrello/app/search/QuickSearchView.h"
#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/app/shell/KeyablePanel.h"
#include "Vantrello/platform/WindowSystem.h"
#include "Vantrello/store/LibraryStore.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

QuickSearchController &QuickSearchController::shared()
{
    static QuickSearchController *controller = new QuickSearchController;
    return *controller;
}

QuickSearchController::QuickSearchController(QObject *parent)
    : QObject(parent)
    , m_composited(windowsAreComposited)
{
}

QuickSearchController::QuickSearchController(LibraryStore &store, AppState &app, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_app(&app)
    , m_composited(windowsAreComposited)
{
}

QuickSearchController::~QuickSearchController()
{
    delete m_panel;
}

void QuickSearchController::show()
{
    if (!m_panel) {
        m_panel = new KeyablePanel(panelSize);
        m_panel->setWindowTitle(QStringLiteral("Quick Search"));
        // The view draws a rounded card; the corners around it stay clear
        // where the window system composes windows. The window's visual is
        // chosen when it is made, so this is decided once.
        m_panel->setAttribute(Qt::WA_TranslucentBackground, m_composited());
        // Deferred to a later turn of the event loop, so a toggle that runs
        // in the same turn as the focus loss still finds the panel visible.
        connect(m_panel, &KeyablePanel::focusLost, this, [this] {
            QTimer::singleShot(0, this, [this] { hidePanel(); });
        });
    }
    if (!m_store)
        m_store = &LibraryStore::shared();
    if (!m_app)
        m_app = &AppState::shared();
    // Every showing starts from a fresh view: empty query, first row. The
    // view holds the controller weakly.
    const QPointer<QuickSearchController> self(this);
    auto *view = new QuickSearchView(*m_store, *m_app, [self] {
        if (self)
            self->hidePanel();
    });
    m_panel->setContent(view);
    // A panel already on screen would show its new content only later.
    view->show();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int x = area.x() + qRound(area.width() * 0.5 - panelSize.width() * 0.5);
        const int y = area.y() + qRound(area.height() * 0.18);
        m_panel->move(x, y);
    }
    shapePanel();
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void QuickSearchController::shapePanel()
{
    if (m_panel->testAttribute(Qt::WA_TranslucentBackground) && m_composited()) {
        m_panel->clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(panelSize)), QuickSearchView::cornerRadius,
                         QuickSearchView::cornerRadius);
    m_panel->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void QuickSearchController::hidePanel()
{
    if (m_panel)
        m_panel->hide();
}

void QuickSearchController::toggle()
{
    if (m_panel && m_panel->isVisible())
        hidePanel();
    else
        show();
}
