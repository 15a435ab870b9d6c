#include "platform/backend/x11/X11Input.h"

#include <X11/keysym.h>

#include "platform/backend/KeySymbols.h"

namespace orbel {

namespace plat::x11 {

uint16_t VirtualKeyOf(KeySym sym) { return VirtualKeyOfKeysym(uint32_t(sym)); }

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

uint32_t CodePointOf(KeySym sym) { return CodePointOfKeysym(uint32_t(sym)); }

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
    if (const uint32_t cp = CodePointOf(sym)) AppendUtf8(cp, out.text);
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
    const uint32_t modifier = ModifierBitOfKey(out.key);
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
