/*
 * Opens the display, collects the globals the compositor announces and keeps the list of outputs
 * current. Open installs the registry listener and makes two round trips: Global binds what it
 * recognises, and the output listeners it adds then fill in sizes and scales. Later dispatches run
 * the same callbacks, which get the Connection as their data and raise OutputsChanged for the
 * backend to pick up. The seat and libdecor wait until they are first asked for.
 */
#include "platform/backend/wayland/WlConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

#if defined(ORBEL_HAVE_LIBDECOR)
#include <libdecor.h>
#endif

namespace orbel {

namespace plat::wl {

// Seconds are widened before multiplying and nanoseconds truncated: 12 s and 345,678,901 ns give
// 12345.
TimeMs MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return TimeMs(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

namespace {

// A compositor may take a client that does not answer for hung; the pong must carry the ping's
// serial.
void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {Ping};

// wl_output: the scale and the current mode; "done" ends a batch of changes.
void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}
void OutputMode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
    Output* o = static_cast<Connection*>(data)->FindOutput(output);
    // A compositor's numbers are outside input: sizes beyond any screen are ignored.
    if (!o || !(flags & WL_OUTPUT_MODE_CURRENT) || width <= 0 || height <= 0 || width > 65536 || height > 65536) return;
    o->width = width;
    o->height = height;
}
// Mode and scale events alone raise nothing, so the backend reacts to a finished batch and not to
// half of one.
void OutputDone(void* data, wl_output*) { static_cast<Connection*>(data)->OutputsChanged = true; }
void OutputScale(void* data, wl_output* output, int32_t factor) {
    // The clamp keeps the scale at 1 or more, since DesktopRect divides by it: 0 becomes 1, 12
    // becomes 8.
    if (Output* o = static_cast<Connection*>(data)->FindOutput(output)) o->scale = std::clamp(factor, 1, 8);
}
// Name and description came with version 4 of wl_output; outputs are bound at 3 at most, so these
// two only fill the listener's slots.
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone, OutputScale, OutputName,
                                            OutputDescription};

#if defined(ORBEL_HAVE_LIBDECOR)
void LibdecorError(::libdecor*, libdecor_error, const char*) {}
libdecor_interface kLibdecorInterface = {LibdecorError, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
#endif

}  // namespace

void Connection::Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<Connection*>(data);
    // Binding above the announced version is a protocol error, hence the smaller of the two: with
    // 4 wanted, 6 announced binds 4 and 3 announced binds 3.
    const auto bind = [&](const wl_interface* iface, uint32_t want) {
        return wl_registry_bind(registry, name, iface, std::min(version, want));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !self->FCompositor) {
        self->FCompositorVersion = std::min(version, 4u);
        self->FCompositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !self->FSubcompositor) {
        self->FSubcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->FShm) {
        self->FShm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !self->FWmBase) {
        self->FWmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(self->FWmBase, &kWmBaseListener, self);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->FSeatName && version >= 4) {
        // Version 4 tells the key repeat; the first seat is the one a person uses.
        self->FSeatName = name;
        // Only the name and version are noted here; Seat() does the binding. A name of 0 stands
        // for no seat.
        self->FSeatVersion = std::min(version, 5u);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 && !self->FDecorations) {
        self->FDecorations = static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !self->FViewporter) {
        self->FViewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 && !self->FFractionalScale) {
        self->FFractionalScale = static_cast<wp_fractional_scale_manager_v1*>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        // The listener gets the Connection and not the Output, because entries of FOutputs move
        // when the vector grows or shrinks; callbacks look theirs up with FindOutput. Version 2 is
        // the first with the scale and done events.
        Output output;
        output.name = name;
        output.output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
        self->FOutputs.push_back(output);
        wl_output_add_listener(output.output, &kOutputListener, self);
    }
}

// Only outputs are followed when they go; the name of another global finds no entry and changes
// nothing.
void Connection::GlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<Connection*>(data);
    auto gone = std::find_if(self->FOutputs.begin(), self->FOutputs.end(), [name](const Output& o) { return o.name == name; });
    if (gone == self->FOutputs.end()) return;
    wl_output_destroy(gone->output);
    self->FOutputs.erase(gone);
    self->OutputsChanged = true;
}

std::unique_ptr<Connection> Connection::Open(std::string* why) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        if (why) *why = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        if (why) *why = std::string("cannot connect to the Wayland compositor ") + name;
        return nullptr;
    }
    // From here the Connection owns the display, so each early return below disconnects through
    // the destructor.
    std::unique_ptr<Connection> self(new Connection(display));
    static const wl_registry_listener listener = {Global, GlobalRemove};
    self->FRegistry = wl_display_get_registry(display);
    wl_registry_add_listener(self->FRegistry, &listener, self.get());
    // The first round trip announces the globals, the second the outputs' scales and modes.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        if (why) *why = std::string("the Wayland compositor ") + name + " closed the connection";
        return nullptr;
    }
    // Absent globals are gathered before failing, so one message can name several, as in "lacks
    // wl_shm xdg_wm_base".
    std::string missing;
    if (!self->FCompositor) missing += " wl_compositor";
    if (!self->FShm) missing += " wl_shm";
    if (!self->FWmBase) missing += " xdg_wm_base";
    if (!missing.empty()) {
        if (why) *why = std::string("the Wayland compositor ") + name + " lacks" + missing;
        return nullptr;
    }
    // The outputs' first done events set this; cleared, it tells the backend only of later
    // changes.
    self->OutputsChanged = false;
    return self;
}

Connection::~Connection() {
#if defined(ORBEL_HAVE_LIBDECOR)
    // libdecor works on this display, so its context goes while the connection still stands.
    if (FLibdecor) libdecor_unref(FLibdecor);
#endif
    for (const Output& o : FOutputs) wl_output_destroy(o.output);
    if (FFractionalScale) wp_fractional_scale_manager_v1_destroy(FFractionalScale);
    if (FViewporter) wp_viewporter_destroy(FViewporter);
    if (FDecorations) zxdg_decoration_manager_v1_destroy(FDecorations);
    if (FSeat) wl_seat_destroy(FSeat);
    if (FWmBase) xdg_wm_base_destroy(FWmBase);
    if (FShm) wl_shm_destroy(FShm);
    if (FSubcompositor) wl_subcompositor_destroy(FSubcompositor);
    if (FCompositor) wl_compositor_destroy(FCompositor);
    if (FRegistry) wl_registry_destroy(FRegistry);
    // The destroy requests above are buffered; the flush sends them before the socket closes.
    wl_display_flush(FDisplay);
    wl_display_disconnect(FDisplay);
}

wl_seat* Connection::Seat() {
    if (!FSeat && FSeatName)
        FSeat = static_cast<wl_seat*>(wl_registry_bind(FRegistry, FSeatName, &wl_seat_interface, FSeatVersion));
    return FSeat;
}

::libdecor* Connection::Libdecor() {
#if defined(ORBEL_HAVE_LIBDECOR)
    // The flag and not the pointer marks the attempt, so a failed libdecor_new is not repeated on
    // the next call.
    if (!FLibdecorTried) {
        FLibdecorTried = true;
        FLibdecor = libdecor_new(FDisplay, &kLibdecorInterface);
    }
#endif
    return FLibdecor;
}

Output* Connection::FindOutput(wl_output* output) {
    // The pointer returned leads into FOutputs and holds only until an output is added or removed.
    for (Output& o : FOutputs)
        if (o.output == output) return &o;
    return nullptr;
}

int32_t Connection::LargestOutputScale() const {
    int32_t scale = 1;
    for (const Output& o : FOutputs) scale = std::max(scale, o.scale);
    return scale;
}

}  // namespace plat::wl

}  // namespace orbel
