/*
 * Keeps one desktop window on a Wayland compositor: a wl_surface that lives as long as the object,
 * and a role on it (plain xdg_toplevel or libdecor frame) that exists only between showing and
 * hiding. Pictures are copied into a back buffer, and a single commit routine sends it once the
 * role is configured and no frame callback is outstanding. New pictures, configures, frame
 * callbacks and ratio changes all lead to that routine, so whichever comes last triggers the
 * commit. User resizes and close requests only become queued events; the layer above answers them.
 */
#include "platform/backend/wayland/WlTopLevel.h"

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cmath>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

#if defined(ORBEL_HAVE_LIBDECOR)
#include <libdecor.h>
#endif

namespace orbel {

namespace plat::wl {

namespace {

// An integer ratio, if the ratio is one.
std::optional<int32_t> IntegerRatio(double ratio) {
    // The tolerance absorbs floating-point noise: 2.0000001 gives 2, while 1.5 and anything that
    // rounds below 1 give nothing.
    const double rounded = std::round(ratio);
    if (rounded >= 1 && std::abs(ratio - rounded) < 1e-6) return int32_t(rounded);
    return std::nullopt;
}

}  // namespace

TopLevel::TopLevel(Connection& wl, WindowId id, const WindowParams& params)
    : FWl(wl), FId(id), FTitle(WindowTitle(params.title)), FFixedSize(params.fixedSize),
      FWidth(std::max(params.clientWidth, 1)), FHeight(std::max(params.clientHeight, 1)),
      FBuffers(WL_SHM_FORMAT_XRGB8888) {
    FAppId = params.className.empty() ? std::string(program_invocation_short_name) : params.className;
    FSurface = wl_compositor_create_surface(FWl.Compositor());
    // libwayland keeps the pointer to a listener rather than a copy, so the listener tables here
    // are static.
    static const wl_surface_listener surfaceListener = {SurfaceEnter, SurfaceLeave};
    wl_surface_add_listener(FSurface, &surfaceListener, this);
    if (FWl.Viewporter()) FViewport = wp_viewporter_get_viewport(FWl.Viewporter(), FSurface);
    if (FWl.FractionalScale()) {
        FFractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(FWl.FractionalScale(), FSurface);
        static const wp_fractional_scale_v1_listener fractionalListener = {PreferredScale};
        wp_fractional_scale_v1_add_listener(FFractionalScale, &fractionalListener, this);
    }
    // The surface has entered no output yet, so without a fractional scale this takes the largest
    // output scale as a first guess.
    UpdateRatio();
}

TopLevel::~TopLevel() {
    // The role objects must go before the wl_surface they were made from.
    DestroyRole();
    if (FFractionalScale) wp_fractional_scale_v1_destroy(FFractionalScale);
    if (FViewport) wp_viewport_destroy(FViewport);
    FBuffers.Clear();
    wl_surface_destroy(FSurface);
}

xdg_surface* TopLevel::XdgSurface() const {
#if defined(ORBEL_HAVE_LIBDECOR)
    // With libdecor the frame owns the xdg_surface, and FXdgSurface stays null.
    if (FFrame) return libdecor_frame_get_xdg_surface(FFrame);
#endif
    return FXdgSurface;
}

// ---- Role: shown as an xdg_toplevel, hidden without one

void TopLevel::Show(bool show, TopLevel* parent) {
    if (show == FShown) return;
    FShown = show;
    if (show) {
        CreateRole(parent);
    } else {
        // Unmapped by a null buffer first: a surface that gets a role again must hold none.
        wl_surface_attach(FSurface, nullptr, 0, 0);
        wl_surface_commit(FSurface);
        DestroyRole();
    }
}

void TopLevel::CreateRole(TopLevel* parent) {
    // A new role must not carry a buffer before its own first configure, so the state of the
    // previous role is forgotten.
    FConfigured = false;
    FMapped = false;
    FLogicalWidth = ToLogical(FWidth);
    FLogicalHeight = ToLogical(FHeight);
#if defined(ORBEL_HAVE_LIBDECOR)
    // The compositor's own decorations win; libdecor is used only without them. With neither, the
    // window gets a plain xdg_toplevel.
    if (!FWl.Decorations() && FWl.Libdecor()) {
        static libdecor_frame_interface frameInterface = {FrameConfigure, FrameClose, FrameCommit, FrameDismissPopup,
                                                          {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        FFrame = libdecor_decorate(FWl.Libdecor(), FSurface, &frameInterface, this);
        libdecor_frame_set_title(FFrame, FTitle.c_str());
        libdecor_frame_set_app_id(FFrame, FAppId.c_str());
        if (parent && parent->FFrame) libdecor_frame_set_parent(FFrame, parent->FFrame);
        if (FFixedSize)
            libdecor_frame_unset_capabilities(
                FFrame, libdecor_capabilities(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
        ApplySizeHints();
        libdecor_frame_map(FFrame);
        return;
    }
#endif
    static const xdg_surface_listener xdgListener = {XdgConfigure};
    // Version 2 of xdg_wm_base sends neither configure_bounds nor wm_capabilities.
    static const xdg_toplevel_listener toplevelListener = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};
    FXdgSurface = xdg_wm_base_get_xdg_surface(FWl.WmBase(), FSurface);
    xdg_surface_add_listener(FXdgSurface, &xdgListener, this);
    FToplevel = xdg_surface_get_toplevel(FXdgSurface);
    xdg_toplevel_add_listener(FToplevel, &toplevelListener, this);
    xdg_toplevel_set_title(FToplevel, FTitle.c_str());
    xdg_toplevel_set_app_id(FToplevel, FAppId.c_str());
    // A parent that is hidden has no toplevel, and the window is then shown without one.
    if (parent && parent->FToplevel) xdg_toplevel_set_parent(FToplevel, parent->FToplevel);
    if (FWl.Decorations()) {
        FDecoration = zxdg_decoration_manager_v1_get_toplevel_decoration(FWl.Decorations(), FToplevel);
        zxdg_toplevel_decoration_v1_set_mode(FDecoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    ApplySizeHints();
    // The first commit has no buffer: it asks for the first configure.
    wl_surface_commit(FSurface);
}

void TopLevel::DestroyRole() {
    // A callback left from the old role would keep MaybeCommit waiting, so it is dropped along
    // with the role.
    if (FFrameCallback) wl_callback_destroy(FFrameCallback);
    FFrameCallback = nullptr;
#if defined(ORBEL_HAVE_LIBDECOR)
    if (FFrame) libdecor_frame_unref(FFrame);
    FFrame = nullptr;
#endif
    // The protocols require this order: decoration before its toplevel, toplevel before its
    // xdg_surface.
    if (FDecoration) zxdg_toplevel_decoration_v1_destroy(FDecoration);
    if (FToplevel) xdg_toplevel_destroy(FToplevel);
    if (FXdgSurface) xdg_surface_destroy(FXdgSurface);
    FDecoration = nullptr;
    FToplevel = nullptr;
    FXdgSurface = nullptr;
    FConfigured = false;
    FMapped = false;
    // The picture last committed goes again with the next role.
    if (!FBack && FFront) {
        // FBack now equals FFront, which tells Present to take another buffer instead of writing
        // into this one. If nothing new is presented, the first configure after the next Show
        // sends it again.
        FBack = FFront;
        FDamage = {0, 0, FBack->Width(), FBack->Height()};
    }
}

// The window's content size in logical pixels, with minimum = maximum for a fixed size.
void TopLevel::ApplySizeHints() {
#if defined(ORBEL_HAVE_LIBDECOR)
    if (FFrame) {
        if (FFixedSize) {
            libdecor_frame_set_min_content_size(FFrame, FLogicalWidth, FLogicalHeight);
            libdecor_frame_set_max_content_size(FFrame, FLogicalWidth, FLogicalHeight);
        }
        return;
    }
#endif
    // While hidden there is nothing to tell; CreateRole sends the hints when the role is made.
    if (!FToplevel) return;
    // Without it a compositor counts the popups hanging beyond the edge as part of the window.
    xdg_surface_set_window_geometry(FXdgSurface, 0, 0, FLogicalWidth, FLogicalHeight);
    if (FFixedSize) {
        xdg_toplevel_set_min_size(FToplevel, FLogicalWidth, FLogicalHeight);
        xdg_toplevel_set_max_size(FToplevel, FLogicalWidth, FLogicalHeight);
    }
}

void TopLevel::SetTitle(std::string_view title) {
    FTitle = WindowTitle(title);
#if defined(ORBEL_HAVE_LIBDECOR)
    if (FFrame) libdecor_frame_set_title(FFrame, FTitle.c_str());
#endif
    if (FToplevel) xdg_toplevel_set_title(FToplevel, FTitle.c_str());
}

// ---- Configure and close

void TopLevel::XdgConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* self = static_cast<TopLevel*>(data);
    // The acknowledgement has to precede the commit that answers it, and Configured may commit at
    // once.
    xdg_surface_ack_configure(surface, serial);
    self->Configured();
}

// A size the compositor proposes for a resizable window that differs from its own is the user's
// (or the compositor's) resize; 0 leaves the size to the client. A fixed window keeps its size.
void TopLevel::ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    // Only noted here: the xdg_surface configure that closes the sequence makes Configured act on
    // it. Negative sizes become 0, which means no proposal.
    auto* self = static_cast<TopLevel*>(data);
    self->FConfigureWidth = std::clamp(width, 0, 65536);
    self->FConfigureHeight = std::clamp(height, 0, 65536);
}

void TopLevel::ToplevelClose(void* data, xdg_toplevel*) {
    static_cast<TopLevel*>(data)->PushEvent(Event::Type::CloseRequest);
}

void TopLevel::Configured() {
    FConfigured = true;
    // Compared in logical pixels first, because rounding does not survive the round trip. At ratio
    // 1.5 a 1000-pixel window is 667 logical, and 667 comes back as 1001; without this test the
    // compositor merely repeating the size would resize the window.
    if (!FFixedSize && FConfigureWidth > 0 && FConfigureHeight > 0 &&
        (FConfigureWidth != FLogicalWidth || FConfigureHeight != FLogicalHeight)) {
        const int32_t width = std::max(1, int32_t(std::lround(FConfigureWidth * FRatio)));
        const int32_t height = std::max(1, int32_t(std::lround(FConfigureHeight * FRatio)));
        // FWidth and FHeight stay as they are until the layer calls Resize.
        if (width != FWidth || height != FHeight) PushEvent(Event::Type::Resized, {0, 0, width, height});
    }
    if (!FBack && FFront) {
        // Every configure wants a commit that acknowledges it.
        FBack = FFront;
        FDamage = {};
    }
    MaybeCommit();
}

#if defined(ORBEL_HAVE_LIBDECOR)
void TopLevel::FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto* self = static_cast<TopLevel*>(data);
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) width = height = 0;
    self->FConfigureWidth = std::clamp(width, 0, 65536);
    self->FConfigureHeight = std::clamp(height, 0, 65536);
    // The frame is committed at the current logical size, not the proposed one, since the picture
    // still has the old size.
    libdecor_state* state = libdecor_state_new(self->FLogicalWidth, self->FLogicalHeight);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    self->Configured();
}
void TopLevel::FrameClose(libdecor_frame*, void* data) { static_cast<TopLevel*>(data)->PushEvent(Event::Type::CloseRequest); }
void TopLevel::FrameCommit(libdecor_frame*, void* data) { wl_surface_commit(static_cast<TopLevel*>(data)->Surface()); }
void TopLevel::FrameDismissPopup(libdecor_frame*, const char*, void*) {}
#endif

void TopLevel::PushEvent(Event::Type type, const TRect& area) {
    Event e;
    e.type = type;
    e.window = FId;
    e.time = MonotonicNow();
    e.area = area;
    FWl.Queue().push_back(e);
}

// ---- Pictures

void TopLevel::Present(const plat::Surface& picture, const TRect& area) {
    const int32_t width = picture.Width(), height = picture.Height();
    if (width <= 0 || height <= 0) return;
    // Buffers of another size are of no use for this picture. With FFront null, ToDevice falls
    // back to the ratio and no old picture is sent again.
    if (FBack && (FBack->Width() != width || FBack->Height() != height)) FBack = nullptr;
    if (FFront && (FFront->Width() != width || FFront->Height() != height)) FFront = nullptr;
    // A back buffer not yet committed is written again, so several calls between two frames merge
    // into one commit. When it is also the front buffer, the compositor may be reading it, and
    // another is needed.
    if (!FBack || FBack == FFront) {
        ShmBuffer* next = FBuffers.Acquire(FWl.Shm(), width, height);
        if (!next) return;  // no memory: the window keeps its last picture
        FBack = next;
        FDamage = FDamage.Union(FBack->stale);
    }
    const TRect part = area.Intersect(picture.Bounds());
    // The acquired buffer may lag behind the latest picture, so its stale area is copied along
    // with the changed part.
    CopyArea(picture, FBack->stale.Union(part), *FBack);
    FBack->stale = {};
    FBuffers.Changed(part, FBack);
    FDamage = FDamage.Union(part);
    MaybeCommit();
}

void TopLevel::MaybeCommit() {
    // Whatever is missing calls back here later: Present brings the buffer, Configured the
    // configure, FrameDone the end of the wait.
    if (!FBack || !FConfigured || FFrameCallback) return;
    const int32_t width = FBack->Width(), height = FBack->Height();
    wl_surface* surface = FSurface;
    // The logical size: the buffer scale when it divides the picture, else the viewport's.
    const std::optional<int32_t> integer = IntegerRatio(FRatio);
    int32_t bufferScale = 1;
    // Wayland demands a buffer size that is a multiple of the buffer scale. At ratio 2, 800x600 is
    // sent with scale 2 as 400x300 logical; a width of 801 goes through the viewport as 401.
    if (integer && width % *integer == 0 && height % *integer == 0) {
        bufferScale = *integer;
        // -1 unsets a destination left by an earlier commit, which would otherwise still stretch
        // the picture.
        if (FViewport) wp_viewport_set_destination(FViewport, -1, -1);
    } else if (FViewport) {
        wp_viewport_set_destination(FViewport, ToLogical(width), ToLogical(height));
    }
    wl_surface_set_buffer_scale(surface, bufferScale);
    const int32_t logicalWidth = FViewport && bufferScale == 1 && FRatio != 1.0 ? ToLogical(width) : width / bufferScale;
    const int32_t logicalHeight = FViewport && bufferScale == 1 && FRatio != 1.0 ? ToLogical(height) : height / bufferScale;
    // Sent before the commit, so that the new geometry takes effect together with the picture it
    // belongs to.
    if (logicalWidth != FLogicalWidth || logicalHeight != FLogicalHeight) {
        FLogicalWidth = logicalWidth;
        FLogicalHeight = logicalHeight;
        ApplySizeHints();
    }
    wl_surface_attach(surface, FBack->Handle(), 0, 0);
    // At a new ratio every pixel lands elsewhere, so partial damage would not do.
    const TRect damage = FRecommit ? TRect{0, 0, width, height} : FDamage;
    // damage_buffer exists from version 4 on; older compositors take surface coordinates, and the
    // whole surface is damaged instead of converting.
    if (FWl.CompositorVersion() >= 4)
        wl_surface_damage_buffer(surface, damage.Left, damage.Top, damage.Width(), damage.Height());
    else
        wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    static const wl_callback_listener frameListener = {FrameDone};
    // The request belongs to the next commit, so it must come before it.
    FFrameCallback = wl_surface_frame(surface);
    wl_callback_add_listener(FFrameCallback, &frameListener, this);
    wl_surface_commit(surface);
    FBack->MarkBusy();
    FFront = FBack;
    FBack = nullptr;
    FDamage = {};
    FRecommit = false;
    FMapped = true;
}

void TopLevel::FrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* self = static_cast<TopLevel*>(data);
    wl_callback_destroy(callback);
    // Cleared first, or MaybeCommit would still see a frame outstanding. With no picture waiting
    // nothing is committed, and the callbacks stop until the next one.
    self->FFrameCallback = nullptr;
    self->MaybeCommit();
}

void TopLevel::CommitState() {
    // A waiting back buffer is not attached here; it keeps its place in the frame pacing.
    if (FMapped) wl_surface_commit(FSurface);
}

void TopLevel::Resize(int32_t width, int32_t height) {
    // The compositor learns the new size only when a picture of that size is committed.
    FWidth = std::max(width, 1);
    FHeight = std::max(height, 1);
}

// ---- Scale

void TopLevel::SurfaceEnter(void* data, wl_surface*, wl_output* output) {
    // Entering and leaving only update the set; the ratio follows at the next UpdateRatio.
    static_cast<TopLevel*>(data)->FOutputs.insert(output);
}

void TopLevel::SurfaceLeave(void* data, wl_surface*, wl_output* output) {
    static_cast<TopLevel*>(data)->FOutputs.erase(output);
}

// 180 means 1.5, and the accepted range is 0.25 to 8. An ignored value leaves the previous one in
// force.
void TopLevel::PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    // In 120ths; a number out of any sane range is ignored.
    if (scale >= 30 && scale <= 120 * 8) static_cast<TopLevel*>(data)->FFractional = scale / 120.0;
}

bool TopLevel::UpdateRatio() {
    double ratio = 1.0;
    // A fractional scale counts only with a viewport, which is needed to show a picture at such a
    // ratio.
    if (FFractional && FViewport) {
        ratio = *FFractional;
    } else if (!FOutputs.empty()) {
        int32_t largest = 1;
        for (wl_output* output : FOutputs)
            if (const Output* o = FWl.FindOutput(output)) largest = std::max(largest, o->scale);
        ratio = largest;
    } else {
        ratio = FWl.LargestOutputScale();
    }
    if (ratio == FRatio) return false;
    FRatio = ratio;
    // A back buffer already waiting needs no help: MaybeCommit reads the new ratio when it sends
    // it. If a frame is outstanding, FRecommit stays set until the commit.
    if (FMapped && !FBack && FFront) {
        FBack = FFront;
        FRecommit = true;
        MaybeCommit();
    }
    return true;
}

TPoint TopLevel::ToDevice(wl_fixed_t x, wl_fixed_t y) const {
    // Uses the scale of the picture on show, not the nominal ratio. With 1000 pixels shown as 667
    // logical at ratio 1.5, x = 666.75 gives 999, the last pixel; the ratio itself would give
    // 1000, outside. Rounding down keeps positions just left of the window negative.
    const double sx = FLogicalWidth > 0 && FFront ? double(FFront->Width()) / FLogicalWidth : FRatio;
    const double sy = FLogicalHeight > 0 && FFront ? double(FFront->Height()) / FLogicalHeight : FRatio;
    return {int32_t(std::floor(wl_fixed_to_double(x) * sx)), int32_t(std::floor(wl_fixed_to_double(y) * sy))};
}

// Rounds to nearest, so 1000 at 1.5 gives 667, and never returns 0, which is no valid size for a
// window.
int32_t TopLevel::ToLogical(int32_t device) const { return std::max(1, int32_t(std::lround(device / FRatio))); }

}  // namespace plat::wl

}  // namespace orbel
