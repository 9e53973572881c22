#include "Vantrello/desktop/HotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <optional>

namespace {

// The one action of the process: every HotKey writes its action here and
// every registered combination calls what it holds.
std::function<void()> &handlerSlot()
{
    static std::function<void()> slot;
    return slot;
}

// Lock modifiers the user may have on by accident: the key must work with
// Caps Lock and Num Lock (Mod2 on nearly every keymap) either way.
constexpr std::uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kRelevantMasks =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

} // namespace

std::uint16_t hotKeyModifierMask(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Qt's codes of Latin-1 keys are the X keysyms of the upper-case glyphs;
// the keymap lists letters under their lower-case keysyms.
std::optional<std::uint32_t> hotKeySymbol(Qt::Key key)
{
    if (key < 0x20 || key > 0xff)
        return std::nullopt;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t(key + ('a' - 'A'));
    // Latin-1 capitals (À to Þ, but not ×) likewise.
    if (key >= Qt::Key_Agrave && key <= Qt::Key_THORN && key != Qt::Key_multiply)
        return xcb_keysym_t(key + 0x20);
    return xcb_keysym_t(key);
}

HotKey::HotKey(QKeyCombination combination, std::function<void()> handler)
{
    handlerSlot() = std::move(handler);
    grab(combination);
}

HotKey::~HotKey()
{
    // The slot keeps its action: a newer HotKey may still use it.
    ungrab();
}

bool HotKey::isRegistered() const
{
    return m_connection != nullptr;
}

void HotKey::grab(QKeyCombination combination)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const std::optional<xcb_keysym_t> sym = hotKeySymbol(combination.key());
    if (!x11 || !x11->connection() || !sym)
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;

    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, *sym);
    for (xcb_keycode_t *code = codes; code && *code != XCB_NO_SYMBOL; ++code)
        m_keycodes.append(*code);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (m_keycodes.isEmpty())
        return;

    m_connection = connection;
    m_root = screen->root;
    m_modifiers = hotKeyModifierMask(combination.keyboardModifiers());
    // A grab another program already holds fails: the key then simply does
    // nothing here, silently.
    QList<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : std::as_const(m_keycodes)) {
        for (std::uint16_t lock : kLockMasks)
            cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, m_modifiers | lock, code,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool taken = false;
    for (const xcb_void_cookie_t &cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    if (taken) {
        ungrab();
        return;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void HotKey::ungrab()
{
    if (!m_connection)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (xcb_keycode_t code : std::as_const(m_keycodes)) {
        for (std::uint16_t lock : kLockMasks)
            xcb_ungrab_key(m_connection, code, m_root, m_modifiers | lock);
    }
    xcb_flush(m_connection);
    m_connection = nullptr;
    m_keycodes.clear();
}

bool HotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_connection)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (!m_keycodes.contains(press->detail) || (press->state & kRelevantMasks) != m_modifiers)
        return false;
    // A copy: the action may replace the slot while it runs.
    if (const std::function<void()> action = handlerSlot())
        action();
    return true;
}
