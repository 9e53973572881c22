/*
 * Samples the X11 pointer and the drag selection for a caller that polls. The constructor sets up
 * the connection, the atoms and an XFixes subscription, then installs the object as a native event
 * filter. From then on nativeEventFilter counts ownership changes as Qt delivers events, and
 * poll() copies that count into the state it returns beside fresh answers from the server. A null
 * m_connection means the setup was not completed, and poll() then returns nothing.
 */
#include "Vantrello/desktop/X11DragProbe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Waits for the server's answer. The 0 passed as only_if_exists has the server create an atom
// nobody has named yet, so XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

X11DragProbe::X11DragProbe()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!xfixes || !xfixes->present || !screen)
        return;
    // XFixes expects a client to announce the version it speaks before its other requests. The
    // answer itself is not used, but it has to be freed.
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
    m_connection = connection;
    m_root = screen->root;
    // The server assigns extension event numbers at run time, so the notification's code is its
    // offset added to the extension's first event.
    m_xfixesEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    m_selection = internAtom(connection, "XdndSelection");
    m_typeList = internAtom(connection, "XdndTypeList");
    m_uriList = internAtom(connection, "text/uri-list");
    xcb_xfixes_select_selection_input(connection, m_root, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11DragProbe::~X11DragProbe()
{
    // The filter was installed only if m_connection is set, and the application object may already
    // be gone when the probe is destroyed.
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11DragProbe::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit of response_type marks events sent by another client, so it is masked off before
    // the comparison.
    if ((event->response_type & ~0x80) == m_xfixesEvent
        && reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event)->selection == m_selection)
        ++m_changes;
    return false; // Qt's own drag handling sees it too.
}

// A drag source lists its types in XdndTypeList on its window when it has
// more than three; without that list the types cannot be told here.
bool X11DragProbe::offersFiles(std::uint32_t owner)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, owner, m_typeList, XCB_ATOM_ATOM, 0, 256), nullptr);
    // With no answer the drag counts as carrying files, as it does when the list is absent or
    // empty; only a list without text/uri-list gives false.
    if (!reply)
        return true;
    bool files = true;
    if (reply->format == 32 && reply->value_len > 0) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        files = std::find(atoms, atoms + reply->value_len, m_uriList) != atoms + reply->value_len;
    }
    std::free(reply);
    return files;
}

std::optional<PointerState> X11DragProbe::poll()
{
    if (!m_connection)
        return std::nullopt;
    xcb_query_pointer_reply_t *pointer =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (!pointer)
        return std::nullopt;
    PointerState state;
    // X reports device pixels; the screen frames are in Qt's coordinates.
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    // With a ratio of 2, a root position of 3000, 1000 becomes 1500, 500.
    state.position = QPoint(qRound(pointer->root_x / ratio), qRound(pointer->root_y / ratio));
    state.leftPressed = pointer->mask & XCB_BUTTON_MASK_1;
    std::free(pointer);
    state.dragChanges = m_changes;
    // The owner is asked for only while the left button is down, which spares idle polls up to two
    // more round trips.
    if (state.leftPressed) {
        xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
        state.dragOwned = owner && owner->owner != XCB_WINDOW_NONE;
        if (state.dragOwned)
            state.carriesFiles = offersFiles(owner->owner);
        std::free(owner);
    }
    return state;
}
