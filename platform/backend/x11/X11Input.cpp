#include "platform/backend/x11/X11Input.h"

#include <X11/keysym.h>

#include "platform/core/Utf8.h"

namespace orbel {

namespace plat::x11 {

uint16_t VirtualKeyOf(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return uint16_t('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return uint16_t('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9) return uint16_t('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F24) return uint16_t(VK_F1 + (sym - XK_F1));
    switch (sym) {
    case XK_BackSpace: return VK_BACK;
    // Shift+Tab arrives as ISO_Left_Tab; the shift state tells it apart.
    case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L: case XK_Alt_R: return VK_MENU;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: case XK_KP_Space: return VK_SPACE;
    case XK_Prior: case XK_KP_Prior: return VK_PRIOR;
    case XK_Next: case XK_KP_Next: return VK_NEXT;
    case XK_End: case XK_KP_End: return VK_END;
    case XK_Home: case XK_KP_Home: return VK_HOME;
    case XK_Left: case XK_KP_Left: return VK_LEFT;
    case XK_Up: case XK_KP_Up: return VK_UP;
    case XK_Right: case XK_KP_Right: return VK_RIGHT;
    case XK_Down: case XK_KP_Down: return VK_DOWN;
    case XK_Insert: case XK_KP_Insert: return VK_INSERT;
    case XK_Delete: case XK_KP_Delete: return VK_DELETE;
    case XK_equal: case XK_plus: return VK_OEM_PLUS;
    case XK_minus: case XK_underscore: return VK_OEM_MINUS;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_0: return VK_NUMPAD0;
    default: return 0;
    }
}

uint32_t ShiftStateOf(unsigned state) {
    uint32_t shift = 0;
    if (state & ShiftMask) shift |= ssShift;
    if (state & ControlMask) shift |= ssCtrl;
    if (state & Mod1Mask) shift |= ssAlt;
    if (state & Button1Mask) shift |= ssLeft;
    if (state & Button2Mask) shift |= ssMiddle;
    if (state & Button3Mask) shift |= ssRight;
    return shift;
}

namespace {

// The shift bit a modifier key sets while it is down, 0 for other keys.
uint32_t ModifierBitOf(uint16_t key) {
    switch (key) {
    case VK_SHIFT: return ssShift;
    case VK_CONTROL: return ssCtrl;
    case VK_MENU: return ssAlt;
    default: return 0;
    }
}

}  // namespace

// The printable character a keysym stands for, 0 for keys that type nothing (Tab, Return and
// the other control characters included): Latin-1 keysyms are their code point, Unicode
// keysyms carry it in their low 24 bits.
uint32_t CodePointOf(KeySym sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return uint32_t(sym);
    if ((sym & 0xFF000000u) == 0x01000000u) {
        const uint32_t cp = uint32_t(sym & 0xFFFFFF);
        if (cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0) && cp < 0x110000 && !(cp >= 0xD800 && cp < 0xE000)) return cp;
    }
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return uint32_t('0' + (sym - XK_KP_0));
    switch (sym) {
    case XK_KP_Space: return ' ';
    case XK_KP_Multiply: return '*';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Decimal: return '.';
    case XK_KP_Divide: return '/';
    case XK_KP_Equal: return '=';
    default: return 0;
    }
}

NativeKey InputTranslator::NativeKeyOf(const XKeyEvent& key) const {
    NativeKey out;
    KeySym sym = NoSymbol;
    char bytes[8];
    XKeyEvent copy = key;
    XLookupString(&copy, bytes, sizeof bytes, &sym, nullptr);
    out.sym = uint32_t(sym);
    out.code = key.keycode;
    out.state = key.state;
    out.time = uint32_t(key.time);
    if (const uint32_t cp = CodePointOf(sym)) utf8::Encode(cp, out.text);
    return out;
}

bool InputTranslator::Translate(const XEvent& event, WindowId window, TimeMs now, Event& out) {
    out = Event{};
    out.window = window;
    out.time = now;
    switch (event.type) {
    case XExpose: {
        const XExposeEvent& e = event.xexpose;
        out.type = Event::Type::Exposed;
        out.area = {e.x, e.y, e.x + e.width, e.y + e.height};
        return true;
    }
    case XButtonPress:
    case XButtonRelease:
        return Button(event.xbutton, out);
    case MotionNotify:
        FLastInputTime = event.xmotion.time;
        out.type = Event::Type::Motion;
        out.x = event.xmotion.x;
        out.y = event.xmotion.y;
        out.shift = ShiftStateOf(event.xmotion.state);
        return true;
    // Crossings to and from a child window are not entering or leaving the window.
    case EnterNotify:
    case LeaveNotify:
        if (event.xcrossing.detail == NotifyInferior) return false;
        FLastInputTime = event.xcrossing.time;
        out.type = event.type == EnterNotify ? Event::Type::Motion : Event::Type::PointerLeave;
        out.x = event.xcrossing.x;
        out.y = event.xcrossing.y;
        out.shift = ShiftStateOf(event.xcrossing.state);
        return true;
    case XKeyPress:
    case XKeyRelease:
        return Key(event.xkey, out);
    case XFocusIn:
    case XFocusOut:
        return Focus(event.xfocus, out);
    case ClientMessage:
        return WmProtocol(event.xclient, out);
    default:
        return false;
    }
}

// Buttons 1, 2, 3 are left, middle, right; 4 to 7 are the wheel, which the layer does not use.
// The shift state is the one after the event: a pressed button is down, a released one is up.
bool InputTranslator::Button(const XButtonEvent& button, Event& out) {
    static constexpr struct {
        MouseButton button;
        uint32_t bit;
    } buttons[] = {{MouseButton::Left, ssLeft}, {MouseButton::Middle, ssMiddle}, {MouseButton::Right, ssRight}};
    if (button.button < Button1 || button.button > Button3) return false;
    const auto& which = buttons[button.button - Button1];
    const bool press = button.type == XButtonPress;
    FLastInputTime = button.time;
    out.type = press ? Event::Type::ButtonDown : Event::Type::ButtonUp;
    out.x = button.x;
    out.y = button.y;
    out.button = which.button;
    out.shift = press ? ShiftStateOf(button.state) | which.bit : ShiftStateOf(button.state) & ~which.bit;
    return true;
}

// Keys by their unshifted symbol of the first group: a letter key is its capital letter whatever
// the shift state and layout. With detectable auto-repeat a held key sends presses and one
// release; a press of a key that is already down is a repeat. The shift state is the one after
// the event, so a pressed Shift key reports ssShift.
bool InputTranslator::Key(const XKeyEvent& key, Event& out) {
    const bool press = key.type == XKeyPress;
    const auto keycode = static_cast<KeyCode>(key.keycode);
    FLastInputTime = key.time;
    if (press) {
        out.repeat = !FKeysDown.insert(keycode).second;
    } else {
        FKeysDown.erase(keycode);
    }
    out.key = VirtualKeyOf(XkbKeycodeToKeysym(FX.Dpy(), keycode, 0, 0));
    out.native = NativeKeyOf(key);
    // A key the layer has no code for still reaches assistive technology (a screen reader's
    // keypad commands); the window layer delivers it to no control.
    if (out.key == 0 && out.native.sym == 0) return false;
    out.type = press ? Event::Type::KeyDown : Event::Type::KeyUp;
    const uint32_t modifier = ModifierBitOf(out.key);
    out.shift = press ? ShiftStateOf(key.state) | modifier : ShiftStateOf(key.state) & ~modifier;
    return true;
}

// Focus moving between the window and its children, or following the pointer inside it, is not
// the window being activated or deactivated.
bool InputTranslator::Focus(const XFocusChangeEvent& focus, Event& out) {
    if (focus.detail == NotifyPointer || focus.detail == NotifyInferior) return false;
    const bool in = focus.type == XFocusIn;
    // Keys released while another window had the focus never report their release here.
    if (!in) FKeysDown.clear();
    out.type = in ? Event::Type::FocusGained : Event::Type::FocusLost;
    return true;
}

bool InputTranslator::WmProtocol(const XClientMessageEvent& message, Event& out) const {
    const Atoms& atoms = FX.XAtoms();
    if (message.message_type != atoms.WmProtocols || message.format != 32 ||
        Atom(message.data.l[0]) != atoms.WmDeleteWindow)
        return false;
    out.type = Event::Type::CloseRequest;
    return true;
}

}  // namespace plat::x11

}  // namespace orbel
