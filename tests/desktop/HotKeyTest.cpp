/*
 * Checks how Qt keys and modifiers translate to X11 keysyms and modifier masks, and that a hot key
 * without X11 stays unregistered without calling its action.
 */
#include "Vantrello/desktop/HotKey.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

TEST(HotKeyTranslation, KeysAndModifiersBecomeXKeysymsAndMasks)
{
    // Qt numbers letter keys by their capitals, so Key_A (0x41) has to become 'a' (0x61) and
    // Key_Eacute (0xc9) has to become 0xe9.
    const QList<std::pair<Qt::Key, std::optional<std::uint32_t>>> keys = {
        {Qt::Key_Space, 0x20}, {Qt::Key_A, 'a'}, {Qt::Key_Z, 'z'}, {Qt::Key_5, '5'},
        {Qt::Key_Slash, '/'},  {Qt::Key_Eacute, 0xe9}, {Qt::Key_F1, std::nullopt},
        {Qt::Key_Escape, std::nullopt}, {Qt::Key_unknown, std::nullopt},
    };
    for (const auto &[key, sym] : keys)
        EXPECT_EQ(hotKeySymbol(key), sym) << int(key);

    EXPECT_EQ(hotKeyModifierMask(Qt::ControlModifier | Qt::ShiftModifier),
              XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(hotKeyModifierMask(Qt::AltModifier | Qt::MetaModifier), XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
    // A modifier without a mask adds no bit.
    EXPECT_EQ(hotKeyModifierMask(Qt::KeypadModifier), 0);
}

TEST(HotKeyTranslation, WithoutX11NothingIsRegisteredAndNothingFails)
{
    int calls = 0;
    HotKey first(Qt::CTRL | Qt::SHIFT | Qt::Key_Space, [&] { ++calls; });
    EXPECT_FALSE(first.isRegistered());
    HotKey second(Qt::CTRL | Qt::Key_F1, [&] { ++calls; });
    EXPECT_FALSE(second.isRegistered());
    EXPECT_EQ(calls, 0);
}

} // namespace
