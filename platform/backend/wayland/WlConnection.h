#pragma once
// The connection to the compositor: the display, the globals the backend binds (compositor,
// shm, xdg-shell, seat, outputs, and the optional decoration, viewporter and fractional-scale
// managers), the outputs' scales and the queue of Events the listeners fill. Everything the other Wayland files share lives here.
#include <wayland-client.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct libdecor;

namespace orbel {

namespace plat::wl {

struct Output {
    uint32_t name = 0;                // the registry's name, to forget it when it goes
    wl_output* output = nullptr;
    int32_t scale = 1;                // the integer scale it asks buffers for
    int32_t width = 0, height = 0;    // its current mode, in its own pixels
};

class TopLevel;

class Connection {
public:
    // Connects to the compositor WAYLAND_DISPLAY names and binds what the backend needs; none when
    // that fails or the compositor lacks wl_compositor, wl_shm or xdg_wm_base, and then `why`
    // (if given) says which.
    static std::unique_ptr<Connection> Open(std::string* why);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* Display() const { return FDisplay; }
    int Fd() const { return wl_display_get_fd(FDisplay); }
    wl_compositor* Compositor() const { return FCompositor; }
    uint32_t CompositorVersion() const { return FCompositorVersion; }
    wl_subcompositor* Subcompositor() const { return FSubcompositor; }
    wl_shm* Shm() const { return FShm; }
    xdg_wm_base* WmBase() const { return FWmBase; }
    // The first seat, bound on first use (its listener must be there when it is bound: it tells
    // its devices once); null when the compositor has none.
    wl_seat* Seat();
    zxdg_decoration_manager_v1* Decorations() const { return FDecorations; }
    wp_viewporter* Viewporter() const { return FViewporter; }
    wp_fractional_scale_manager_v1* FractionalScale() const { return FFractionalScale; }
    // libdecor's context, made on first use when the compositor draws no decorations; null when
    // libdecor is not there.
    ::libdecor* Libdecor();

    const std::vector<Output>& Outputs() const { return FOutputs; }
    Output* FindOutput(wl_output* output);
    // The largest integer scale of any output (1 with none): the scale windows start with.
    int32_t LargestOutputScale() const;

    // Events for the loop, filled by the listeners.
    std::deque<Event>& Queue() { return FQueue; }
    // Set when an output appears, goes or changes its scale.
    bool OutputsChanged = false;

private:
    explicit Connection(wl_display* display) : FDisplay(display) {}
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void GlobalRemove(void* data, wl_registry* registry, uint32_t name);

    wl_display* FDisplay;
    wl_registry* FRegistry = nullptr;
    wl_compositor* FCompositor = nullptr;
    uint32_t FCompositorVersion = 0;
    wl_subcompositor* FSubcompositor = nullptr;
    wl_shm* FShm = nullptr;
    xdg_wm_base* FWmBase = nullptr;
    wl_seat* FSeat = nullptr;
    uint32_t FSeatName = 0, FSeatVersion = 0;
    zxdg_decoration_manager_v1* FDecorations = nullptr;
    wp_viewporter* FViewporter = nullptr;
    wp_fractional_scale_manager_v1* FFractionalScale = nullptr;
    ::libdecor* FLibdecor = nullptr;
    bool FLibdecorTried = false;
    std::vector<Output> FOutputs;
    std::deque<Event> FQueue;
};

// Monotonic milliseconds, the clock of every Event.
TimeMs MonotonicNow();

}  // namespace plat::wl

}  // namespace orbel
