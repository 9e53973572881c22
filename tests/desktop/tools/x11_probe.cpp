// Run by the X11 tests on a private Xvfb display. "hotkey": registers
// Ctrl+Shift+Space, prints 1 or 0 (registered or not), then holds the
// registration until its input closes. "drag": prints 1 when the pointer and
// the drag selection can be read, else 0. "composited": prints 1 when windows
// are composited, else 0. "compositor": takes the compositing manager's
// selection as one does, prints 1 once it holds it, and holds it until its
// input closes.
#include "Vantrello/desktop/HotKey.h"
#include "Vantrello/desktop/X11DragProbe.h"
#include "Vantrello/platform/WindowSystem.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool hotKey = argc > 1 && std::strcmp(argv[1], "hotkey") == 0;
    if (hotKey) {
        HotKey key(Qt::CTRL | Qt::SHIFT | Qt::Key_Space, [] {});
        std::printf("%d\n", key.isRegistered() ? 1 : 0);
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "composited") == 0) {
        std::printf("%d\n", windowsAreComposited() ? 1 : 0);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "compositor") == 0) {
        xcb_connection_t *connection = app.nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        xcb_set_selection_owner(connection, window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        std::printf("%d\n", x11SelectionOwned(name).value_or(false) ? 1 : 0);
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    X11DragProbe probe;
    std::printf("%d\n", probe.poll() ? 1 : 0);
    return 0;
}
