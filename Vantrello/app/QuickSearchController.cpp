#include "Vantrello/app/QuickSearchController.h"

#include "Vantrello/app/KeyablePanel.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The panel's content until the quick-search view exists: an empty frame
// with a plain label.
QWidget *makeContent()
{
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto *label = new QLabel(QStringLiteral("Quick Search"), frame);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(label);
    return frame;
}

} // namespace

QuickSearchController &QuickSearchController::shared()
{
    static QuickSearchController *controller = new QuickSearchController;
    return *controller;
}

QuickSearchController::QuickSearchController(QObject *parent)
    : QObject(parent)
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
        // Deferred to a later turn of the event loop, so a toggle that runs
        // in the same turn as the focus loss still finds the panel visible.
        connect(m_panel, &KeyablePanel::focusLost, this, [this] {
            QTimer::singleShot(0, this, [this] { hidePanel(); });
        });
    }
    // Every showing starts from a fresh view: empty query, first row.
    m_panel->setContent(makeContent());

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int x = area.x() + qRound(area.width() * 0.5 - panelSize.width() * 0.5);
        const int y = area.y() + qRound(area.height() * 0.18);
        m_panel->move(x, y);
    }
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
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
