#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeyCombination>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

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
// There is one handler slot for the process: every HotKey writes its
// handler there, and every live registration calls what the slot holds, so
// the handler of the last-created HotKey wins. Destroying the object
// releases its grab and removes its filter; the slot keeps its handler. The
// handler is called on the main thread at every press. Create and destroy
// on the main thread, after the QGuiApplication; keep at most one at a time.
class HotKey : public QAbstractNativeEventFilter
{
public:
    HotKey(QKeyCombination combination, std::function<void()> handler);
    ~HotKey() override;
    HotKey(const HotKey &) = delete;
    HotKey &operator=(const HotKey &) = delete;

    // The key is grabbed (false without X11, for keys outside the
    // Latin-1 range, and when another program holds the combination).
    bool isRegistered() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void grab(QKeyCombination combination);
    void ungrab();

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    QList<std::uint8_t> m_keycodes;
    std::uint16_t m_modifiers = 0;
};

// The X keysym a key is grabbed by; nothing outside the Latin-1 range.
std::optional<std::uint32_t> hotKeySymbol(Qt::Key key);
// The X modifier mask of Qt modifiers (Shift, Control, Alt = Mod1,
// Meta = Mod4); keypad and other modifiers add nothing.
std::uint16_t hotKeyModifierMask(Qt::KeyboardModifiers modifiers);
