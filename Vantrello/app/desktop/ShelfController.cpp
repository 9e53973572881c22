/*
 * Places, shows and fades the shelf panel, and opens it for files dragged to a screen edge. The
 * panel is built on the first show and then reused. Showing and hiding share one opacity
 * animation, so starting either first stops the one still running. watchEdgeDrags() hands an
 * EdgeDragWatcher callbacks that poll the X11 probe, read the state of the panel and the shelf,
 * and call back into show() and hide().
 */
#include "Vantrello/app/desktop/ShelfController.h"

#include "Vantrello/app/desktop/ShelfView.h"
#include "Vantrello/desktop/EdgeDragWatcher.h"
#include "Vantrello/desktop/ShelfStore.h"
#include "Vantrello/desktop/X11DragProbe.h"
#include "Vantrello/store/LibraryStore.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int kInset = 8;
constexpr int kRightGap = 10;

} // namespace

// On a 1920 × 1080 area at the origin, the 290 × 470 panel without y gets left 1920 - 290 - 10 =
// 1620 and top 540 - 235 = 305. With y = 1000 the top would be 765, and the lower limit pulls it
// up to 1080 - 8 - 470 = 602.
QRect shelfPanelFrame(const QRect &available, std::optional<int> y)
{
    const QSize size = ShelfController::panelSize;
    const int centre = y.value_or(available.y() + available.height() / 2);
    int top = centre - size.height() / 2;
    top = std::min(top, available.y() + available.height() - kInset - size.height());
    top = std::max(top, available.y() + kInset);
    const int left = available.x() + available.width() - size.width() - kRightGap;
    return QRect(QPoint(left, top), size);
}

ShelfController &ShelfController::shared()
{
    static ShelfController *controller = new ShelfController(&ShelfStore::shared(), &LibraryStore::shared());
    return *controller;
}

ShelfController::ShelfController(ShelfStore *shelf, LibraryStore *store, QObject *parent)
    : QObject(parent)
    , m_shelf(shelf)
    , m_store(store)
{
}

ShelfController::~ShelfController()
{
    delete m_panel;
}

void ShelfController::watchEdgeDrags(Defaults &defaults)
{
    if (m_edgeDrags)
        return;
    m_dragProbe = std::make_unique<X11DragProbe>();
    EdgeDragWatcher::Services services;
    // The watcher borrows the probe. m_dragProbe is declared before m_edgeDrags, so the watcher is
    // destroyed first and the pointer stays valid for it.
    services.poll = [probe = m_dragProbe.get()] { return probe->poll(); };
    services.screens = [] {
        QList<QRect> frames;
        for (QScreen *screen : QGuiApplication::screens())
            frames.append(screen->geometry());
        return frames;
    };
    services.panelVisible = [this] { return m_panel && m_panel->isVisible(); };
    services.open = [this](const QRect &frame, int y) {
        // The screen is found again by its geometry; when none has that frame any more, as after a
        // monitor was unplugged, nothing opens.
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->geometry() == frame)
                return show(screen, y);
        }
    };
    services.shelfEmpty = [this] { return !m_shelf || m_shelf->urls().isEmpty(); };
    services.hide = [this] { hide(); };
    m_edgeDrags = std::make_unique<EdgeDragWatcher>(defaults, std::move(services));
}

void ShelfController::makePanel()
{
    m_panel = new KeyablePanel(panelSize);
    m_panel->setWindowTitle(QStringLiteral("Shelf"));
    // It floats beside the user's work: showing it or clicking into it
    // leaves the keyboard where it was.
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Never the active window, so tooltips would otherwise never show.
    m_panel->setAttribute(Qt::WA_AlwaysShowToolTips);
    if (m_shelf && m_store) {
        QPointer<ShelfController> self = this;
        m_panel->setContent(new ShelfView(*m_shelf, *m_store, [self] {
            if (self)
                self->hide();
        }));
    }
}

void ShelfController::show(QScreen *screen, std::optional<int> y)
{
    if (m_shelf)
        m_shelf->pruneMissing();
    if (!m_panel)
        makePanel();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        m_panel->setGeometry(shelfPanelFrame(screen->availableGeometry(), y));
    // Stopping a fade-out midway keeps its finished signal from coming, which would otherwise hide
    // the panel just shown.
    if (m_fade)
        m_fade->stop();
    m_panel->setWindowOpacity(0.0);
    m_panel->show();
    m_panel->raise();
    m_fade = new QPropertyAnimation(m_panel, "windowOpacity", m_panel);
    m_fade->setDuration(180);
    m_fade->setEndValue(1.0);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShelfController::hide()
{
    if (!m_panel || !m_panel->isVisible())
        return;
    if (m_fade)
        m_fade->stop();
    // No start value is set, so the fade begins at the current opacity: a panel caught at 0.4
    // while fading in goes down from 0.4.
    m_fade = new QPropertyAnimation(m_panel, "windowOpacity", m_panel);
    m_fade->setDuration(150);
    m_fade->setEndValue(0.0);
    QPointer<KeyablePanel> panel = m_panel;
    connect(m_fade, &QPropertyAnimation::finished, m_panel, [panel] {
        if (panel)
            panel->hide();
    });
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShelfController::toggle()
{
    if (m_panel && m_panel->isVisible())
        hide();
    else
        show();
}
