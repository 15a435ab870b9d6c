#pragma once
// What another toolkit (a host: Qt, GTK) does for the window layer when the controls live inside
// its widgets. The host's glue implements these three interfaces; the host backend
// (HostBackend.h) and the host session (hosts/common/HostSession.h) call them. Nothing here knows
// a toolkit.
//
//   HostView     shows one top-level window of the layer: the host paints the window's pixels
//                (HostSession::Pixels) in its own paint and is told which part changed.
//   HostPopup    shows a layered popup (the shadow after a click) as the host's own translucent,
//                click-through, never-focused top-level window.
//   HostToolkit  makes popups, tells the screen's geometry and scale, and runs the layer's loop
//                turns on the host's loop at the deadlines it is given.
//
// All coordinates are device pixels; the screen's are the host's screen coordinates times
// ScreenScale().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/Input.h"
#include "platform/core/Export.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/Types.h"

ORBEL_API_BEGIN
namespace orbel {

namespace plat {

// One top-level window of the layer as a widget of the host shows it. The glue owns it and
// attaches it to its window (HostSession::Attach); it is never called after it is detached.
class HostView {
public:
    virtual ~HostView() = default;
    // Part of the window's pixels (client coordinates) changed: the host repaints it from
    // HostSession::Pixels in its next paint.
    virtual void Changed(const TRect& area) = 0;
    // Where the window's client (0, 0) lies on the screen.
    virtual TPoint ClientOrigin() = 0;
    // The window was destroyed by the layer: the view shows nothing from now on.
    virtual void WindowGone() {}
    // The pointer's shape over the window.
    virtual void SetPointerShape(PointerShape shape) { (void)shape; }
};

// A layered popup: above every window, translucent, transparent to the pointer, never focused,
// no task-bar entry. Made by HostToolkit::CreatePopup, owned by the backend.
class HostPopup {
public:
    virtual ~HostPopup() = default;
    // Shows image (opaque pixels, 0xAARRGGBB with the alpha byte unused) at screenRect, the whole
    // window at opacity (0 to 255). An empty screenRect hides the popup.
    virtual void Update(const Surface& image, const TRect& screenRect, uint8_t opacity) = 0;
};

using HostTime = int64_t;  // monotonic milliseconds, the clock of HostToolkit::Now

class HostToolkit {
public:
    virtual ~HostToolkit() = default;
    virtual std::unique_ptr<HostPopup> CreatePopup(const std::string& className, const std::string& title) = 0;
    // The loop: call HostSession::Turn from the host's loop when `deadline` (HostTime) comes,
    // replacing the request before; none: no turn is wanted until input comes.
    virtual void ScheduleTurn(std::optional<HostTime> deadline) = 0;
    // Runs the host's loop until an event has been handled or the deadline has come (a modal
    // loop of the layer waits here); returning at once makes such a loop spin.
    virtual void Wait(std::optional<HostTime> deadline) { (void)deadline; }
    // The desktop's work area and the device pixels per 96-dpi unit of the host's screen.
    virtual TRect DesktopRect() { return {0, 0, 1920, 1080}; }
    virtual double ScreenScale() { return 1.0; }
    // The clock timers run on; the default is the system's monotonic clock.
    virtual HostTime Now();
};

// Input a host turns its events into, for one top-level window of the layer (HostSession::Post).
struct HostInput {
    enum class Kind : uint8_t {
        Motion,      // the pointer is at x, y (also when it enters)
        Leave,       // the pointer left the window
        ButtonDown,  // button at x, y
        ButtonUp,
        KeyDown,     // key (VirtualKey, 0 for keys the layer has no code for), repeat
        KeyUp,
        FocusGained, // the window got the keyboard focus
        FocusLost,   // ... and lost it
        Close,       // the user asks to close the window
    };
    Kind kind = Kind::Motion;
    int32_t x = 0;        // client coordinates
    int32_t y = 0;
    MouseButton button = MouseButton::Left;
    uint16_t key = 0;
    bool repeat = false;
    uint32_t shift = 0;   // ShiftBit
    char text[8] = {};    // the UTF-8 text a key types, for assistive technology
};

}  // namespace plat

}  // namespace orbel
ORBEL_API_END
