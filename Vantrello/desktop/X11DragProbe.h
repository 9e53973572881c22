#pragma once

#include "Vantrello/desktop/EdgeDragWatcher.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// Reads the pointer and the drag-and-drop selection ("XdndSelection") of
// the X11 display the program runs on. The selection's changes of hands are
// counted from XFixes notifications, which the X server sends for every new
// drag, so a count that moved means a new drag. Without an X11 connection
// (Wayland, offscreen) or without XFixes, poll() gives nothing. Main thread,
// after the QGuiApplication.
class X11DragProbe : public QAbstractNativeEventFilter
{
public:
    X11DragProbe();
    ~X11DragProbe() override;
    X11DragProbe(const X11DragProbe &) = delete;
    X11DragProbe &operator=(const X11DragProbe &) = delete;

    std::optional<PointerState> poll();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool offersFiles(std::uint32_t owner);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_selection = 0;
    std::uint32_t m_typeList = 0;
    std::uint32_t m_uriList = 0;
    std::uint8_t m_xfixesEvent = 0;
    quint64 m_changes = 0;
};
