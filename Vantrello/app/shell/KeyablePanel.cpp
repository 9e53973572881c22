#include "Vantrello/app/shell/KeyablePanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Asks the window manager to show the window on every virtual desktop
// (_NET_WM_DESKTOP = 0xFFFFFFFF). Window managers read the property when the
// window is mapped and drop it when it is withdrawn, so it is set before
// each showing. Nothing happens without an X11 connection.
void placeOnAllDesktops(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    constexpr char name[] = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return;
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom,
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(connection);
    std::free(atom);
}

} // namespace

KeyablePanel::KeyablePanel(const QSize &size, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Hiding or closing a panel must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void KeyablePanel::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

bool KeyablePanel::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        Q_EMIT focusLost();
    return QWidget::event(event);
}

void KeyablePanel::showEvent(QShowEvent *event)
{
    // The show event comes before the window is mapped.
    if (!event->spontaneous())
        placeOnAllDesktops(this);
    QWidget::showEvent(event);
}
