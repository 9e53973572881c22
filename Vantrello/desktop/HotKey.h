#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeyCombination>
#include <QList>

#include <cstdint>
#include <functional>

struct xcb_connection_t;

// One global hot key: a key combination that calls the handler wherever the
// keyboard focus is, also in other programs.
//
// On X11 the key is grabbed on the root window (XGrabKey through xcb, also
// with Caps Lock and Num Lock on) and the presses are picked out of the
// event stream by a native event filter. Where there is no X11 connection
// (Wayland, offscreen) nothing is registered; failures are not reported.
// Keys of the Latin-1 range (letters, digits, space, punctuation) can be
// registered; other keys register nothing.
//
// There is one handler slot for the process: a newer HotKey takes it over
// and the older one stops answering. Destroying the object releases the
// grab and removes the filter. The handler is called on the main thread at
// every press. Create and destroy on the main thread, after the
// QGuiApplication.
class HotKey : public QAbstractNativeEventFilter
{
public:
    HotKey(QKeyCombination combination, std::function<void()> handler);
    ~HotKey() override;
    HotKey(const HotKey &) = delete;
    HotKey &operator=(const HotKey &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void grab(QKeyCombination combination);
    void ungrab();

    std::function<void()> m_handler;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    QList<std::uint8_t> m_keycodes;
    std::uint16_t m_modifiers = 0;
};
