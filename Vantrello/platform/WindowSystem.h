#pragma once

#include <optional>

// Facts about the window system the program's windows are shown by. Main
// thread (they ask the application's own connection).

// Whether the X11 selection of that name (for example "_NET_WM_CM_S0") has an
// owner; nothing without an X11 connection.
std::optional<bool> x11SelectionOwned(const char *name);

// Whether windows are composited, so that a translucent part of a window
// shows what lies behind it: on X11 while a compositing manager holds the
// _NET_WM_CM_S0 selection, on Wayland always, elsewhere (offscreen) never.
// Without one, translucent pixels show black.
bool windowsAreComposited();
