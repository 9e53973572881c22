/*
 * Tells whether windows are composited by asking the X server for a selection's owner, or from the
 * platform's name when there is no X11 connection to ask.
 */
#include "Vantrello/platform/WindowSystem.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

std::optional<bool> x11SelectionOwned(const char *name)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // The 1 asks for an existing atom only, so a lookup does not create the name on the server.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    // An atom nobody has made yet names a selection nobody owns.
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    // The caller frees xcb replies; after a failed request this is null, which free accepts.
    std::free(owner);
    return owned;
}

bool windowsAreComposited()
{
    // The condition tests for an answer, not for true: an unowned selection returns false here.
    if (const std::optional<bool> owned = x11SelectionOwned("_NET_WM_CM_S0"))
        return *owned;
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
