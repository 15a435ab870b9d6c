// Key and shift-state translation of the X11 backend (no server needed).
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "platform/backend/x11/X11Input.h"

using namespace orbel;

namespace {

using namespace plat;

// Each row pairs a keysym with the key code expected from it. Letters of either case give the
// capital's code, function keys count up from 112 (F12 is 112 + 11 = 123), left and right
// modifiers share one code, and 0 means no key.
TEST(X11Keys, KeysymsMapToVirtualKeys) {
    const struct {
        KeySym sym;
        uint16_t key;
    } cases[] = {
        {XK_a, 'A'}, {XK_z, 'Z'}, {XK_A, 'A'}, {XK_Q, 'Q'}, {XK_0, '0'}, {XK_9, '9'},
        {XK_F1, 112}, {XK_F12, 123}, {XK_space, VK_SPACE}, {XK_Return, VK_RETURN},
        {XK_KP_Enter, VK_RETURN}, {XK_Tab, VK_TAB}, {XK_ISO_Left_Tab, VK_TAB},
        {XK_Escape, VK_ESCAPE}, {XK_BackSpace, VK_BACK}, {XK_Left, VK_LEFT}, {XK_Up, VK_UP},
        {XK_Right, VK_RIGHT}, {XK_Down, VK_DOWN}, {XK_KP_Left, VK_LEFT}, {XK_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT}, {XK_Home, VK_HOME}, {XK_End, VK_END}, {XK_Insert, VK_INSERT},
        {XK_Delete, VK_DELETE}, {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT},
        {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU},
        // Keys the layer has no code for.
        {XK_Caps_Lock, 0}, {XK_eacute, 0}, {XK_exclam, 0}, {NoSymbol, 0},
    };
    // The keysym's name is looked up only when a check fails, to tell which row it was.
    for (const auto& c : cases)
        EXPECT_EQ(x11::VirtualKeyOf(c.sym), c.key) << XKeysymToString(c.sym);
}

// Single-bit rows pin each mask to its own flag; the combined row shows that the flags add up
// without disturbing one another, and the last that other bits are dropped.
TEST(X11Keys, StateMaskMapsToShiftBits) {
    const struct {
        unsigned state;
        uint32_t shift;
    } cases[] = {
        {0, 0},
        {ShiftMask, ssShift},
        {ControlMask, ssCtrl},
        {Mod1Mask, ssAlt},
        {Button1Mask, ssLeft},
        {Button2Mask, ssMiddle},
        {Button3Mask, ssRight},
        {ShiftMask | ControlMask | Mod1Mask | Button1Mask | Button2Mask | Button3Mask,
         ssShift | ssCtrl | ssAlt | ssLeft | ssMiddle | ssRight},
        // Caps Lock, Num Lock and the wheel buttons are no shift state.
        {LockMask | Mod2Mask | Button4Mask | Button5Mask, 0},
    };
    // Hexadecimal output lets the failing mask be read bit by bit.
    for (const auto& c : cases) EXPECT_EQ(x11::ShiftStateOf(c.state), c.shift) << std::hex << c.state;
}

}  // namespace
