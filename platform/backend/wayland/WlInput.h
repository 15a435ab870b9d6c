#pragma once
// The seat: pointer and keyboard of wl_seat turned into the layer's Events, as the X11 backend
// makes them. Keys go through xkbcommon with the compositor's keymap (a letter key is its
// capital whatever the shift state and layout; the native key carries the keysym with the
// modifiers applied, the keycode, an X-style modifier mask and the text it types), and repeat
// at the compositor's rate and delay while held. Pointer shapes come from the Xcursor theme
// (XCURSOR_THEME, XCURSOR_SIZE) through libwayland-cursor.
#include <xkbcommon/xkbcommon.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/backend/wayland/WlConnection.h"
#include "platform/backend/wayland/WlTopLevel.h"

struct wl_cursor_theme;

namespace orbel {

namespace plat::wl {

class Seat {
public:
    // find: the window a surface belongs to, null for surfaces not the program's windows.
    Seat(Connection& wl, std::function<TopLevel*(wl_surface*)> find);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    // The window under the pointer, the one with the keyboard focus, and the one of the latest
    // press or key (0 for none).
    WindowId PointerWindow() const { return FPointerWindow; }
    WindowId KeyboardWindow() const { return FKeyboardWindow; }
    WindowId InputWindow() const { return FInputWindow; }
    // A window goes: input stops pointing at it.
    void Forget(WindowId window);

    // The shape shown while the pointer is over window.
    void SetPointerShape(WindowId window, PointerShape shape);
    // The scale changed: the cursor is drawn again at the new size.
    void ScaleChanged();

    // When the held key repeats next; none while no key is held or repeat is off.
    std::optional<TimeMs> NextRepeat() const;
    // Queues the repeats that are due by now.
    void Repeat(TimeMs now);

private:
    static void Capabilities(void* data, wl_seat* seat, uint32_t caps);
    static void Name(void* data, wl_seat* seat, const char* name);
    // Pointer
    static void Enter(void* data, wl_pointer* p, uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y);
    static void Leave(void* data, wl_pointer* p, uint32_t serial, wl_surface* s);
    static void Motion(void* data, wl_pointer* p, uint32_t time, wl_fixed_t x, wl_fixed_t y);
    static void Button(void* data, wl_pointer* p, uint32_t serial, uint32_t time, uint32_t button, uint32_t state);
    static void Axis(void* data, wl_pointer* p, uint32_t time, uint32_t axis, wl_fixed_t value);
    static void PointerFrame(void* data, wl_pointer* p);
    static void AxisSource(void* data, wl_pointer* p, uint32_t source);
    static void AxisStop(void* data, wl_pointer* p, uint32_t time, uint32_t axis);
    static void AxisDiscrete(void* data, wl_pointer* p, uint32_t axis, int32_t discrete);
    // Keyboard
    static void Keymap(void* data, wl_keyboard* k, uint32_t format, int32_t fd, uint32_t size);
    static void KeyEnter(void* data, wl_keyboard* k, uint32_t serial, wl_surface* s, wl_array* keys);
    static void KeyLeave(void* data, wl_keyboard* k, uint32_t serial, wl_surface* s);
    static void Key(void* data, wl_keyboard* k, uint32_t serial, uint32_t time, uint32_t key, uint32_t state);
    static void Modifiers(void* data, wl_keyboard* k, uint32_t serial, uint32_t depressed, uint32_t latched,
                          uint32_t locked, uint32_t group);
    static void RepeatInfo(void* data, wl_keyboard* k, int32_t rate, int32_t delay);

    Event Base(Event::Type type, WindowId window) const;
    // Modifier and button bits now, before the event at hand.
    uint32_t ShiftState() const;
    // Queues a key event for the keycode (evdev + 8).
    void QueueKey(uint32_t keycode, bool press, bool repeat, uint32_t time);
    void ShowCursor();

    Connection& FWl;
    std::function<TopLevel*(wl_surface*)> FFind;
    wl_pointer* FPointer = nullptr;
    wl_keyboard* FKeyboard = nullptr;
    xkb_context* FXkb = nullptr;
    xkb_keymap* FKeymap = nullptr;
    xkb_state* FState = nullptr;

    WindowId FPointerWindow = 0;
    TopLevel* FPointerTop = nullptr;   // the window FPointerWindow names
    TPoint FPointerPos;                // its latest position there, device pixels
    WindowId FKeyboardWindow = 0;
    WindowId FInputWindow = 0;
    uint32_t FEnterSerial = 0;
    uint32_t FButtons = 0;             // ssLeft | ssRight | ssMiddle held
    std::set<uint32_t> FKeysDown;      // keycodes

    int32_t FRepeatRate = 25;          // per second; 0: no repeat
    int32_t FRepeatDelay = 600;        // ms
    uint32_t FRepeatKey = 0;           // the keycode that repeats; 0: none
    TimeMs FRepeatDue = 0;

    std::map<WindowId, PointerShape> FShapes;
    wl_cursor_theme* FTheme = nullptr;
    int32_t FThemeScale = 0;
    wl_surface* FCursorSurface = nullptr;
};

}  // namespace plat::wl

}  // namespace orbel
