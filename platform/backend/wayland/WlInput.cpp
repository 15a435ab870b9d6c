/*
 * Turns the compositor's seat events into Events on the connection's queue and draws the pointer's
 * shape. The seat's capabilities create and release the pointer and the keyboard, and their static
 * callbacks get the Seat back from the data argument. Enter and KeyEnter resolve a surface to a
 * window through FFind; motion, button and key events carry no surface and go to the window
 * remembered there. Keys need a keymap first: Keymap builds FState, Modifiers keeps it current and
 * QueueKey reads it. Repeats come from the caller, who asks NextRepeat for the due time and then
 * calls Repeat.
 */
#include "platform/backend/wayland/WlInput.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/KeySymbols.h"

namespace orbel {

namespace plat::wl {

namespace {

// X's modifier mask bits, which assistive technology reads from a key's state.
constexpr uint32_t kShiftMask = 1, kLockMask = 2, kControlMask = 4, kMod1Mask = 8, kMod2Mask = 16, kMod4Mask = 64;

// Pointer shapes by their names in Xcursor themes, the usual name first.
struct ShapeNames {
    PointerShape shape;
    // Tried in this order until the theme has one; nullptr fills an unused place.
    const char* names[3];
};
// Hidden has no entry because ShowCursor deals with it before the lookup; a shape without an entry
// ends up as left_ptr.
constexpr ShapeNames kShapeNames[] = {
    {PointerShape::Arrow, {"left_ptr", "default", nullptr}},
    {PointerShape::Cross, {"crosshair", "cross", nullptr}},
    {PointerShape::IBeam, {"xterm", "text", nullptr}},
    {PointerShape::SizeNESW, {"fd_double_arrow", "nesw-resize", "bottom_left_corner"}},
    {PointerShape::SizeNS, {"sb_v_double_arrow", "ns-resize", nullptr}},
    {PointerShape::SizeNWSE, {"bd_double_arrow", "nwse-resize", "bottom_right_corner"}},
    {PointerShape::SizeWE, {"sb_h_double_arrow", "ew-resize", nullptr}},
    {PointerShape::SizeAll, {"fleur", "move", nullptr}},
    {PointerShape::UpArrow, {"sb_up_arrow", "up-arrow", nullptr}},
    {PointerShape::Wait, {"watch", "wait", nullptr}},
    {PointerShape::AppStart, {"left_ptr_watch", "progress", "watch"}},
    {PointerShape::Help, {"question_arrow", "help", nullptr}},
    {PointerShape::Hand, {"hand2", "pointer", nullptr}},
    {PointerShape::No, {"crossed_circle", "not-allowed", "X_cursor"}},
    {PointerShape::Drag, {"dnd-move", "dotbox", nullptr}},
};

// XCURSOR_SIZE, a size in pixels at scale 1; 24 when unset or not a sane number.
int32_t CursorSize() {
    const char* text = std::getenv("XCURSOR_SIZE");
    if (!text || !*text) return 24;
    char* end = nullptr;
    const long size = std::strtol(text, &end, 10);
    // The whole text must be a number: "48" gives 48, while "48px" stops at the p and gives 24, as
    // do "4" and "300", which are out of range.
    return *end == '\0' && size >= 8 && size <= 256 ? int32_t(size) : 24;
}

}  // namespace

// Without a seat no listener is added, so FPointer and FKeyboard stay null and no input is ever
// queued. FXkb may be null as well; Keymap checks it before use.
Seat::Seat(Connection& wl, std::function<TopLevel*(wl_surface*)> find) : FWl(wl), FFind(std::move(find)) {
    FXkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!FWl.Seat()) return;
    // Static because libwayland keeps the pointer to the listener and does not copy it. It also
    // keeps this, so the Seat must stay at one address.
    static const wl_seat_listener seatListener = {Capabilities, Name};
    wl_seat_add_listener(FWl.Seat(), &seatListener, this);
}

Seat::~Seat() {
    // The surface goes before the theme, which owns the buffer attached to it.
    if (FCursorSurface) wl_surface_destroy(FCursorSurface);
    if (FTheme) wl_cursor_theme_destroy(FTheme);
    if (FPointer) wl_pointer_release(FPointer);
    if (FKeyboard) wl_keyboard_release(FKeyboard);
    if (FState) xkb_state_unref(FState);
    if (FKeymap) xkb_keymap_unref(FKeymap);
    if (FXkb) xkb_context_unref(FXkb);
}

// Comes again whenever devices are added or removed, with the full set each time, so it is
// compared with the objects already held and only a difference acts.
void Seat::Capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* self = static_cast<Seat*>(data);
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER, keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !self->FPointer) {
        // Version 5 of wl_seat sends no axis_value120.
        static const wl_pointer_listener listener = {Enter, Leave, Motion, Button, Axis, PointerFrame, AxisSource,
                                                     AxisStop, AxisDiscrete, nullptr};
        self->FPointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->FPointer, &listener, self);
    } else if (!pointer && self->FPointer) {
        wl_pointer_release(self->FPointer);
        self->FPointer = nullptr;
        // No leave or button release can arrive through a released pointer, so what those events
        // would have cleared is cleared here.
        self->FPointerWindow = 0;
        self->FPointerTop = nullptr;
        self->FButtons = 0;
    }
    if (keyboard && !self->FKeyboard) {
        static const wl_keyboard_listener listener = {Keymap, KeyEnter, KeyLeave, Key, Modifiers, RepeatInfo};
        self->FKeyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->FKeyboard, &listener, self);
    } else if (!keyboard && self->FKeyboard) {
        wl_keyboard_release(self->FKeyboard);
        self->FKeyboard = nullptr;
        // Releases can no longer arrive either: a key left in the set would make its next press
        // look like a repeat, and a repeat left running would have nothing to stop it.
        self->FKeysDown.clear();
        self->FRepeatKey = 0;
    }
}

void Seat::Name(void*, wl_seat*, const char*) {}

// Must run before the window is destroyed: FPointerTop is a plain pointer that Motion
// dereferences. Nothing is queued for the window, not even a leave or a loss of focus.
void Seat::Forget(WindowId window) {
    if (FPointerWindow == window) {
        FPointerWindow = 0;
        FPointerTop = nullptr;
    }
    if (FKeyboardWindow == window) {
        FKeyboardWindow = 0;
        FRepeatKey = 0;
    }
    if (FInputWindow == window) FInputWindow = 0;
    FShapes.erase(window);
}

Event Seat::Base(Event::Type type, WindowId window) const {
    Event e;
    e.type = type;
    e.window = window;
    // The local clock, not the compositor's timestamp; only QueueKey passes that one on, in the
    // native part.
    e.time = MonotonicNow();
    return e;
}

uint32_t Seat::ShiftState() const {
    uint32_t shift = FButtons;
    if (FState) {
        // The call gives -1 for a modifier the keymap lacks, hence the test for more than 0 and
        // not for non-zero.
        if (xkb_state_mod_name_is_active(FState, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) shift |= ssShift;
        if (xkb_state_mod_name_is_active(FState, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) shift |= ssCtrl;
        if (xkb_state_mod_name_is_active(FState, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) shift |= ssAlt;
    }
    return shift;
}

// ---- Pointer: enter counts as motion (as on X11); positions in device pixels

void Seat::Enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<Seat*>(data);
    TopLevel* window = self->FFind(surface);
    // Kept even when the surface is not one of the windows: the compositor accepts a cursor only
    // with the serial of the latest enter.
    self->FEnterSerial = serial;
    if (!window) return;
    self->FPointerWindow = window->Id();
    self->FPointerTop = window;
    self->FPointerPos = window->ToDevice(x, y);
    // Needed on each enter, since the compositor does not keep the cursor a client set earlier. It
    // reads FPointerWindow, so it comes after that is set.
    self->ShowCursor();
    Event e = self->Base(Event::Type::Motion, window->Id());
    e.x = self->FPointerPos.X;
    e.y = self->FPointerPos.Y;
    e.shift = self->ShiftState();
    self->FWl.Queue().push_back(e);
}

void Seat::Leave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
    auto* self = static_cast<Seat*>(data);
    TopLevel* window = self->FFind(surface);
    // A leave for a window that is no longer the current one must not clear the state of the one
    // entered since.
    if (!window || self->FPointerWindow != window->Id()) return;
    self->FPointerWindow = 0;
    self->FPointerTop = nullptr;
    // Buttons released elsewhere never report here.
    self->FButtons = 0;
    self->FWl.Queue().push_back(self->Base(Event::Type::PointerLeave, window->Id()));
}

void Seat::Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<Seat*>(data);
    // Null over a surface that is not a window, after a leave and after Forget; such motion is
    // dropped.
    if (!self->FPointerTop) return;
    self->FPointerPos = self->FPointerTop->ToDevice(x, y);
    Event e = self->Base(Event::Type::Motion, self->FPointerWindow);
    e.x = self->FPointerPos.X;
    e.y = self->FPointerPos.Y;
    e.shift = self->ShiftState();
    self->FWl.Queue().push_back(e);
}

// Buttons left, middle and right; the shift state is the one after the event.
void Seat::Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    auto* self = static_cast<Seat*>(data);
    if (!self->FPointerWindow) return;
    static constexpr struct {
        uint32_t code;
        MouseButton button;
        uint32_t bit;
    } kButtons[] = {{BTN_LEFT, MouseButton::Left, ssLeft}, {BTN_RIGHT, MouseButton::Right, ssRight},
                    {BTN_MIDDLE, MouseButton::Middle, ssMiddle}};
    for (const auto& b : kButtons) {
        // Buttons other than these three match no entry, so they change no state and queue
        // nothing.
        if (b.code != button) continue;
        const bool press = state == WL_POINTER_BUTTON_STATE_PRESSED;
        // Changed before ShiftState reads it. With left held, pressing right reports ssLeft and
        // ssRight; releasing left then reports ssRight alone.
        self->FButtons = press ? self->FButtons | b.bit : self->FButtons & ~b.bit;
        Event e = self->Base(press ? Event::Type::ButtonDown : Event::Type::ButtonUp, self->FPointerWindow);
        e.button = b.button;
        e.shift = self->ShiftState();
        e.x = self->FPointerPos.X;
        e.y = self->FPointerPos.Y;
        // Set by a release as well as by a press.
        self->FInputWindow = self->FPointerWindow;
        self->FWl.Queue().push_back(e);
    }
}

// These handlers queue nothing but must exist: libwayland calls the listener's entry for every
// event it receives, and a null entry there ends the program.
void Seat::Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void Seat::PointerFrame(void*, wl_pointer*) {}
void Seat::AxisSource(void*, wl_pointer*, uint32_t) {}
void Seat::AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void Seat::AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

// ---- Cursor

void Seat::SetPointerShape(WindowId window, PointerShape shape) {
    // Remembered for a window the pointer is not over too; the next Enter shows it.
    FShapes[window] = shape;
    if (window == FPointerWindow) ShowCursor();
}

void Seat::ScaleChanged() {
    // ShowCursor compares the new scale with FThemeScale and loads the theme again when they
    // differ.
    if (FPointerWindow) ShowCursor();
}

// Attaches the current window's shape to one surface, made on first use and kept, and hands it to
// the pointer. When a step fails it returns and leaves the cursor as it was.
void Seat::ShowCursor() {
    if (!FPointer || !FPointerWindow) return;
    const auto found = FShapes.find(FPointerWindow);
    const PointerShape shape = found == FShapes.end() ? PointerShape::Arrow : found->second;
    if (shape == PointerShape::Hidden) {
        // A null surface hides the pointer.
        wl_pointer_set_cursor(FPointer, FEnterSerial, nullptr, 0, 0);
        return;
    }
    int32_t scale = 1;
    // The largest scale of all outputs serves every one of them, so the cursor needs no redraw
    // when it moves between outputs. With outputs at 1 and 2 and size 24, the theme is loaded at
    // 48 pixels.
    for (const Output& o : FWl.Outputs()) scale = std::max(scale, o.scale);
    if (!FTheme || FThemeScale != scale) {
        if (FTheme) wl_cursor_theme_destroy(FTheme);
        const char* name = std::getenv("XCURSOR_THEME");
        // A null name asks for the default theme. After a failed load FTheme is null, so the next
        // call tries again.
        FTheme = wl_cursor_theme_load(name && *name ? name : nullptr, CursorSize() * scale, FWl.Shm());
        FThemeScale = scale;
    }
    if (!FTheme) return;
    wl_cursor* cursor = nullptr;
    for (const ShapeNames& entry : kShapeNames)
        if (entry.shape == shape)
            for (const char* name : entry.names)
                if (name && !cursor) cursor = wl_cursor_theme_get_cursor(FTheme, name);
    if (!cursor) cursor = wl_cursor_theme_get_cursor(FTheme, "left_ptr");
    if (!cursor || cursor->image_count == 0) return;
    // Only the first picture is shown, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the theme and must not be destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!FCursorSurface) FCursorSurface = wl_compositor_create_surface(FWl.Compositor());
    wl_surface_set_buffer_scale(FCursorSurface, scale);
    wl_surface_attach(FCursorSurface, buffer, 0, 0);
    // Damage counts in surface units; the largest extent covers the picture whatever its size.
    wl_surface_damage(FCursorSurface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(FCursorSurface);
    // The hotspot is given in surface units while the theme counts pixels: a hotspot at 8 in a
    // picture of scale 2 becomes 4.
    wl_pointer_set_cursor(FPointer, FEnterSerial, FCursorSurface, int32_t(image->hotspot_x) / scale,
                          int32_t(image->hotspot_y) / scale);
}

// ---- Keyboard

void Seat::Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* self = static_cast<Seat*>(data);
    // A keymap is a few tens of kilobytes; a size beyond reason is not mapped.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0 || size > (64u << 20) || !self->FXkb) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so it can be closed before the text is read.
    close(fd);
    if (text == MAP_FAILED) return;
    // The size counts the terminating zero, which is not part of the text. strnlen stops there,
    // and at size if there is none.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(self->FXkb, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not compile leaves the previous one in use.
    if (!keymap) return;
    if (self->FState) xkb_state_unref(self->FState);
    if (self->FKeymap) xkb_keymap_unref(self->FKeymap);
    self->FKeymap = keymap;
    // The new state has no modifiers set until the next Modifiers event. FState is set only
    // together with FKeymap, so code that finds FState non-null may use both.
    self->FState = xkb_state_new(keymap);
}

// The array of keys already held is not read, so they give no KeyDown in the newly focused window.
void Seat::KeyEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    auto* self = static_cast<Seat*>(data);
    TopLevel* window = self->FFind(surface);
    if (!window) return;
    self->FKeyboardWindow = window->Id();
    self->FWl.Queue().push_back(self->Base(Event::Type::FocusGained, window->Id()));
}

void Seat::KeyLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
    auto* self = static_cast<Seat*>(data);
    TopLevel* window = self->FFind(surface);
    // Keys released while another window had the focus never report their release here.
    self->FKeysDown.clear();
    self->FRepeatKey = 0;
    // Tested after the clearing above, so a repeat ends even when the surface no longer resolves
    // to a window.
    if (!window || self->FKeyboardWindow != window->Id()) return;
    self->FKeyboardWindow = 0;
    self->FWl.Queue().push_back(self->Base(Event::Type::FocusLost, window->Id()));
}

void Seat::Key(void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key, uint32_t state) {
    auto* self = static_cast<Seat*>(data);
    // XKB keycodes lie 8 above the evdev codes Wayland sends: KEY_A, 30, becomes 38.
    const uint32_t keycode = key + 8;
    const bool press = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (press) {
        // insert reports false for a key already in the set, so a second press without a release
        // between counts as a repeat.
        const bool repeat = !self->FKeysDown.insert(keycode).second;
        self->QueueKey(keycode, true, repeat, time);
        // The latest key that can repeat takes over from the one before. A key the keymap marks as
        // not repeating, usually a modifier, leaves the running repeat alone.
        if (self->FKeymap && self->FRepeatRate > 0 && xkb_keymap_key_repeats(self->FKeymap, keycode)) {
            self->FRepeatKey = keycode;
            self->FRepeatDue = MonotonicNow() + self->FRepeatDelay;
        }
    } else {
        self->FKeysDown.erase(keycode);
        // Only the repeating key's own release ends the repeat; letting go of another key does
        // not.
        if (self->FRepeatKey == keycode) self->FRepeatKey = 0;
        self->QueueKey(keycode, false, false, time);
    }
}

// Keys by their unshifted symbol of the first layout: a letter key is its capital letter
// whatever the shift state and layout. The shift state is the one after the event, so a pressed
// Shift key reports ssShift.
void Seat::QueueKey(uint32_t keycode, bool press, bool repeat, uint32_t time) {
    if (!FKeyboardWindow || !FState) return;
    Event e = Base(press ? Event::Type::KeyDown : Event::Type::KeyUp, FKeyboardWindow);
    e.repeat = repeat;
    const xkb_keysym_t* plain = nullptr;
    // Layout 0, level 0: the symbol without modifiers. The array belongs to the keymap and is not
    // freed. Where a key gives several symbols the first decides.
    const int count = xkb_keymap_key_get_syms_by_level(FKeymap, keycode, 0, 0, &plain);
    e.key = count > 0 ? VirtualKeyOfKeysym(plain[0]) : 0;
    // This one does follow the modifiers and the layout: the A key gives a, and A with Shift,
    // while e.key stays the same.
    const uint32_t sym = xkb_state_key_get_one_sym(FState, keycode);
    e.native.sym = sym;
    e.native.code = keycode;
    e.native.time = time;
    const auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(FState, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    // Shift and Control together give 1 | 4 = 5, and with Num Lock on 21.
    e.native.state = (active(XKB_MOD_NAME_SHIFT) ? kShiftMask : 0) | (active(XKB_MOD_NAME_CAPS) ? kLockMask : 0) |
                     (active(XKB_MOD_NAME_CTRL) ? kControlMask : 0) | (active(XKB_MOD_NAME_ALT) ? kMod1Mask : 0) |
                     (active(XKB_MOD_NAME_NUM) ? kMod2Mask : 0) | (active(XKB_MOD_NAME_LOGO) ? kMod4Mask : 0);
    if (const uint32_t cp = CodePointOfKeysym(sym)) AppendUtf8(cp, e.native.text);
    // A key the layer has no code for still reaches assistive technology.
    if (e.key == 0 && e.native.sym == 0) return;
    // The compositor sends Modifiers after the key event, so FState still holds the state before
    // it. The key's own bit is therefore added on a press and removed on a release.
    const uint32_t modifier = ModifierBitOfKey(e.key);
    e.shift = press ? ShiftState() | modifier : ShiftState() & ~modifier;
    if (press && e.key != 0) FInputWindow = FKeyboardWindow;
    FWl.Queue().push_back(e);
}

void Seat::Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                     uint32_t group) {
    auto* self = static_cast<Seat*>(data);
    // The compositor has already worked out the masks, so they are taken whole and not derived
    // from key presses. The group goes in as the locked layout.
    if (self->FState) xkb_state_update_mask(self->FState, depressed, latched, locked, 0, 0, group);
}

void Seat::RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    auto* self = static_cast<Seat*>(data);
    // Rates beyond a thousand a second or delays beyond a minute are not a person's settings.
    self->FRepeatRate = std::clamp(rate, 0, 1000);
    self->FRepeatDelay = std::clamp(delay, 0, 60000);
    // Ends a repeat already running, as no release need follow soon.
    if (self->FRepeatRate == 0) self->FRepeatKey = 0;
}

// Lets the caller limit its wait to the moment Repeat has something to do.
std::optional<TimeMs> Seat::NextRepeat() const {
    if (!FRepeatKey || FRepeatRate <= 0 || !FKeyboardWindow) return std::nullopt;
    return FRepeatDue;
}

// A late repeat fires once and the next one is counted from now: no burst after a stall.
void Seat::Repeat(TimeMs now) {
    if (!FRepeatKey || FRepeatRate <= 0 || now < FRepeatDue) return;
    // Native time is the local clock here, cut to 32 bits, whereas a real press carries the
    // compositor's.
    QueueKey(FRepeatKey, true, true, uint32_t(now));
    const TimeMs interval = std::max<TimeMs>(1, 1000 / FRepeatRate);
    // At 25 a second the interval is 40 ms. Due at 1000 and called at 1010, the next is due at
    // 1040, so the pace holds; called at 1100, 1040 has passed and it becomes 1140.
    FRepeatDue += interval;
    if (FRepeatDue <= now) FRepeatDue = now + interval;
}

}  // namespace plat::wl

}  // namespace orbel
