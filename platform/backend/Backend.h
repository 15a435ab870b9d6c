#pragma once
// The one interface between the window layer (platform/ui) and a window system. Backends only
// adapt: they create, show, move and present windows, deliver input as Events, and tell the time.
// Everything above this file is the same for every backend; nothing above it names X11.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/backend/Input.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/Types.h"

namespace orbel {

namespace plat {

using WindowId = uint64_t;          // 0 is no window
using TimeMs = int64_t;             // monotonic milliseconds

// Titles sent to a window system are at most this many bytes: a window manager spends time and
// memory on every byte of a title (a caption may be megabytes), and no title bar shows more.
inline constexpr size_t MaxWindowTitle = 4096;

// The title a backend sends: the whole of a short one; a longer one cut at a UTF-8 character
// boundary and ended with an ellipsis, MaxWindowTitle bytes at most.
inline std::string WindowTitle(std::string_view title) {
    if (title.size() <= MaxWindowTitle) return std::string(title);
    constexpr std::string_view ellipsis = "\xE2\x80\xA6";
    size_t cut = MaxWindowTitle - ellipsis.size();
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
    return std::string(title.substr(0, cut)) + std::string(ellipsis);
}

// A key in the window system's own terms, for assistive technology (X11's: keysym with the
// modifiers applied, keycode, modifier mask before the event, server time). Zero where the
// backend has none.
struct NativeKey {
    uint32_t sym = 0;
    uint32_t code = 0;
    uint32_t state = 0;
    uint32_t time = 0;
    char text[8] = {};  // the UTF-8 text the key types; empty for keys that type nothing
};

struct Event {
    enum class Type : uint8_t {
        Exposed,        // part of a window needs presenting again (area)
        CloseRequest,   // the user or window manager asks to close a top-level window
        ButtonDown,     // x, y (client), button, shift, time
        ButtonUp,
        Motion,         // the pointer is at x, y over window (also sent when it enters)
        PointerLeave,   // the pointer left window (for another window or another program)
        KeyDown,        // key, shift, repeat (auto-repeat of a held key), native; key is 0 for
                        // keys the layer has no code for (only assistive technology hears them)
        KeyUp,
        FocusGained,    // the top-level window was activated (got the keyboard focus)
        FocusLost,      // ... and lost it
        Wake,           // nothing happened but the loop should look around (leave tracking)
        ScaleChanged,   // the screen's scale changed (ScreenScale() gives the new one)
        Resized,        // the window manager or the user gave the window a new client size
                        // (area: 0, 0, width, height); sizes the layer asked for are not told
    };
    Type type = Type::Wake;
    WindowId window = 0;
    int32_t x = 0;
    int32_t y = 0;
    MouseButton button = MouseButton::Left;
    uint16_t key = 0;
    bool repeat = false;
    uint32_t shift = 0;
    TimeMs time = 0;
    TRect area;
    NativeKey native;
};

struct WindowParams {
    std::string title;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    TPoint position;                 // screen position of the frame's top-left
    bool fixedSize = false;          // minimum = maximum size
    bool maximizeButton = true;
    bool minimizeButton = true;
    const Surface* icon = nullptr;   // straight (not premultiplied) ARGB, e.g. 32 x 32
    std::string className;           // the window class the desktop groups it by
    // Centred on the desktop when first shown: the whole frame, decorations included, once the
    // window manager has said how large they are (position is then the client-centred guess).
    bool centerOnDesktop = false;
};

// A file descriptor the loop's wait watches besides the window system's own (events as for
// poll(); revents is filled in when the wait returns).
struct WaitFd {
    int fd = -1;
    short events = 0;
    short revents = 0;
};

// A top-level window's back buffer as the program shows it now, with its client (0, 0) at origin
// on the screen: what lies beneath a popup there. Valid only for the call it is passed to.
struct OwnPixels {
    const Surface* buffer = nullptr;
    TPoint origin;
};

// What a popup is for, where a window system treats them apart (Wayland: a shadow hangs from its
// window as a subsurface, a hint is a popup the compositor keeps on the screen).
enum class PopupRole : uint8_t { Layered, Hint };

struct PopupParams {
    std::string className;           // "ShadowClass"
    std::string title;               // "Shadow"
    PopupRole role = PopupRole::Layered;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Top-level windows. Created hidden; ShowWindow maps them.
    virtual WindowId CreateWindow(const WindowParams& params) = 0;
    virtual void ShowWindow(WindowId window, bool show) = 0;
    virtual void DestroyWindow(WindowId window) = 0;
    virtual void SetTitle(WindowId window, std::string_view title) = 0;
    // Copies area (client coordinates) of the window's back buffer to the screen. Presented while
    // the window is hidden, the buffer is what the window shows the moment it appears.
    virtual void Present(WindowId window, const Surface& buffer, const TRect& area) = 0;
    // The screen position of the client area's (0, 0).
    virtual TPoint ClientOrigin(WindowId window) = 0;
    // The desktop's work area in screen coordinates.
    virtual TRect DesktopRect() = 0;
    // Gives the keyboard focus to the top-level window.
    virtual void Activate(WindowId window) = 0;
    // A new client size for a top-level window; a fixed-size window stays fixed at it.
    virtual void ResizeWindow(WindowId window, int32_t clientWidth, int32_t clientHeight) = 0;
    // The pointer's shape while it is over the top-level window.
    virtual void SetPointerShape(WindowId window, PointerShape shape) = 0;
    // Device pixels per 96-dpi unit, as the screen asks for it (ScreenScale.h): the X11 backend
    // reads ORBEL_SCALE and Xft.dpi, the headless one takes what it is given.
    virtual double ScreenScale() { return 1.0; }

    // Layered popups: top-level, above ordinary windows, never focused, no task-bar entry, and
    // transparent to the pointer. They show nothing until their first update.
    virtual WindowId CreatePopup(const PopupParams& params) = 0;
    // Sets image, screen position and size (screenRect), and one opacity for the whole window.
    // A backend that blends the image itself takes what lies beneath from `beneath` where the
    // program's own windows lie, so the frame is blended over their pixels as they are now.
    virtual void UpdatePopup(WindowId popup, const Surface& image, const TRect& screenRect, uint8_t opacity,
                             std::span<const OwnPixels> beneath = {}) = 0;

    // Events and time. NextEvent takes one pending event without blocking. Wait blocks until an
    // event is pending or the deadline (monotonic) has come; no deadline: until an event.
    virtual bool NextEvent(Event& out) = 0;
    virtual void Wait(std::optional<TimeMs> deadline) = 0;
    virtual TimeMs Now() = 0;
    // Wait that also returns when one of fds is ready, with its revents set. A backend that has
    // no descriptors to wait on waits as Wait does.
    virtual void WaitWith(std::optional<TimeMs> deadline, std::span<WaitFd> fds) {
        (void)fds;
        Wait(deadline);
    }
    // Sends what was drawn to the window system now.
    virtual void Flush() = 0;
    // Whether events can arrive from outside (a person, a window manager); a loop with nothing
    // to wait for on a backend that has none would never end.
    virtual bool Interactive() const { return true; }
    // The accessibility bus address the desktop published on the display (X11: the root
    // window's AT_SPI_BUS property), for programs that reach no session bus; empty when none.
    virtual std::string AccessibilityBusAddress() { return {}; }
};

// The X11 backend, or none when no display can be opened (DISPLAY unset or unreachable, or no
// visual to draw with); `why`, if given, then says which. Which backend a program runs on is
// chosen in BackendChoice.h.
std::unique_ptr<Backend> CreateX11Backend(std::string* why = nullptr);
// The Wayland backend, or none when no compositor can be reached (WAYLAND_DISPLAY unset or
// unreachable, or it lacks what windows need); `why`, if given, then says which.
std::unique_ptr<Backend> CreateWaylandBackend(std::string* why = nullptr);

}  // namespace plat

}  // namespace orbel
