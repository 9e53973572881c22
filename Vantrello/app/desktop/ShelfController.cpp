#include "Vantrello/app/desktop/ShelfController.h"

#include "Vantrello/app/shell/KeyablePanel.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

ShelfController &ShelfController::shared()
{
    static ShelfController *controller = new ShelfController;
    return *controller;
}

ShelfController::ShelfController(QObject *parent)
    : QObject(parent)
{
}

ShelfController::~ShelfController()
{
    delete m_panel;
}

void ShelfController::show(QScreen *screen, std::optional<int> y)
{
    if (!m_panel) {
        m_panel = new KeyablePanel(panelSize);
        m_panel->setWindowTitle(QStringLiteral("Shelf"));
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int centre = y.value_or(area.y() + area.height() / 2);
        const int top = std::clamp(centre - panelSize.height() / 2, area.top(),
                                   std::max(area.top(), area.bottom() + 1 - panelSize.height()));
        m_panel->move(area.right() + 1 - panelSize.width(), top);
    }
    m_panel->show();
    m_panel->raise();
}

void ShelfController::hide()
{
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
}

void ShelfController::toggle()
{
    if (m_panel && m_panel->isVisible())
        hide();
    else
        show();
}
