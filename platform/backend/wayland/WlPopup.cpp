/*
 * Shows a picture on a surface tied to one of the program's windows: a subsurface for a layered
 * popup, an xdg_popup for a hint or where the compositor offers no subsurfaces. Update leads: it
 * drops surfaces that no longer fit, has Attach make new ones, works out scale and position, and
 * has Fill write the buffer. CommitBuffer shows a subsurface at once, but an xdg_popup's first
 * buffer waits in FPending until XdgConfigure. Detach undoes Attach, yet leaves FPlaced and
 * FDismissed, by which Update knows a hint the compositor took down.
 */
#include "platform/backend/wayland/WlPopup.h"

#include <algorithm>
#include <cmath>

#include "viewporter-client.h"
#include "xdg-shell-client.h"

namespace orbel {

namespace plat::wl {

namespace {

// Rounds down, also below zero.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// For a not below zero and b above it: 101 by 2 gives 102, and 100 stays 100. The protocol demands
// buffer sizes that are multiples of the buffer scale.
int32_t RoundUpTo(int32_t a, int32_t b) { return (a + b - 1) / b * b; }

}  // namespace

// Makes no surface; the first Update that has something to show does. The format has alpha for the
// opacity and the transparent padding.
Popup::Popup(Connection& wl, const PopupParams& params)
    : FWl(wl), FRole(params.role), FBuffers(WL_SHM_FORMAT_ARGB8888) {}

Popup::~Popup() { Detach(); }

void Popup::Detach() {
    // The order is the protocol's: the popup before its xdg_surface, and both before the
    // wl_surface. Every pointer is cleared, so a second call does nothing.
    if (FXdgPopup) xdg_popup_destroy(FXdgPopup);
    if (FXdgSurface) xdg_surface_destroy(FXdgSurface);
    if (FSubsurface) wl_subsurface_destroy(FSubsurface);
    if (FViewport) wp_viewport_destroy(FViewport);
    FXdgPopup = nullptr;
    FXdgSurface = nullptr;
    FSubsurface = nullptr;
    FViewport = nullptr;
    if (FSurface) wl_surface_destroy(FSurface);
    FSurface = nullptr;
    FBuffers.Clear();
    // Points into FBuffers, so it cannot outlive the Clear above.
    FPending = nullptr;
    FConfigured = false;
    FParent = nullptr;
}

// Surfaces of the popup's own: input goes through them, and nothing is shown before a buffer.
void Popup::Attach(TopLevel& parent) {
    FParent = &parent;
    FSurface = wl_compositor_create_surface(FWl.Compositor());
    // An empty region takes no input, whereas no region at all would take everything. The
    // compositor copies it, so it can be destroyed at once.
    wl_region* none = wl_compositor_create_region(FWl.Compositor());
    wl_surface_set_input_region(FSurface, none);
    wl_region_destroy(none);
    if (FWl.Viewporter()) FViewport = wp_viewporter_get_viewport(FWl.Viewporter(), FSurface);
    // Otherwise the surface has no role yet; Update makes it an xdg_popup.
    if (FRole == PopupRole::Layered && FWl.Subcompositor()) {
        FSubsurface = wl_subcompositor_get_subsurface(FWl.Subcompositor(), FSurface, parent.Surface());
        // Its pictures show as they come, not with the window's next one.
        wl_subsurface_set_desync(FSubsurface);
    }
}

void Popup::Update(const plat::Surface& image, const TRect& area, uint8_t opacity, TopLevel* parent) {
    if (area.IsEmpty() || !parent) {
        if (FSurface) {
            // Committing a null buffer takes the picture off the screen while the surface stays
            // for the next Update.
            wl_surface_attach(FSurface, nullptr, 0, 0);
            wl_surface_commit(FSurface);
        }
        // Otherwise a configure still on its way would show the picture just hidden.
        FPending = nullptr;
        return;
    }
    const bool hint = FRole == PopupRole::Hint || !FWl.Subcompositor();
    // A hint asked to go elsewhere is a new popup (the compositor places it once).
    if (FParent != parent || (hint && FPlaced != area)) Detach();
    // Without this the next Update would bring back a hint the compositor has just dismissed. It
    // shows again only at another area.
    if (hint && FDismissed && FPlaced == area) return;
    if (!FSurface) Attach(*parent);

    // An integer ratio is the buffer scale, with the picture padded out to whole logical
    // pixels (transparent); any other goes through the viewport.
    const double ratio = parent->Ratio();
    const double rounded = std::round(ratio);
    // A ratio of 2 gives scale 2. 1.5 gives 1 and leaves the rest to the viewport, or 2, the
    // nearest whole scale, where there is no viewport. The tolerance absorbs error in a computed
    // ratio.
    const int32_t scale = std::abs(ratio - rounded) < 1e-6 || !FViewport ? std::max(1, int32_t(rounded)) : 1;
    TPoint logical, pad;
    if (scale > 1 || ratio == 1.0) {
        // With Left 101 at scale 2 the surface starts at 50 and the picture 1 pixel in. Left -3
        // gives -2 and again 1: rounding down keeps the pad from being negative.
        logical = {FloorDiv(area.Left, scale), FloorDiv(area.Top, scale)};
        pad = {area.Left - logical.X * scale, area.Top - logical.Y * scale};
    } else {
        // With Left 100 at ratio 1.5 the surface starts at 66, which is device pixel 99, so the
        // pad is 1.
        logical = {int32_t(std::floor(area.Left / ratio)), int32_t(std::floor(area.Top / ratio))};
        pad = {std::max(0, area.Left - int32_t(std::lround(logical.X * ratio))),
               std::max(0, area.Top - int32_t(std::lround(logical.Y * ratio)))};
    }
    ShmBuffer* buffer = Fill(image, area, opacity, hint ? TPoint{} : pad, scale);
    // Without a buffer the last picture stays up.
    if (!buffer) return;

    if (!hint) {
        wl_subsurface_set_position(FSubsurface, logical.X, logical.Y);
        CommitBuffer(buffer, scale, ratio);
        // A subsurface's position is the window's state: it moves with the window's next commit.
        parent->CommitState();
        return;
    }
    if (!FXdgSurface) {
        xdg_surface* parentSurface = parent->XdgSurface();
        // The parent has no xdg_surface to hang from; FXdgSurface stays null, so a later Update
        // tries again.
        if (!parentSurface) return;
        FPlaced = area;
        FDismissed = false;
        static const xdg_surface_listener surfaceListener = {XdgConfigure};
        // Version 2 of xdg_wm_base sends no repositioned.
        static const xdg_popup_listener popupListener = {PopupConfigure, PopupDone, nullptr};
        FXdgSurface = xdg_wm_base_get_xdg_surface(FWl.WmBase(), FSurface);
        xdg_surface_add_listener(FXdgSurface, &surfaceListener, this);
        xdg_positioner* positioner = xdg_wm_base_create_positioner(FWl.WmBase());
        // The positioner wants logical units above zero: a buffer 102 wide at scale 2 gives 51,
        // one 150 wide at ratio 1.5 gives 100.
        const int32_t width = std::max(1, int32_t(std::lround(buffer->Width() / (scale > 1 ? double(scale) : ratio))));
        const int32_t height = std::max(1, int32_t(std::lround(buffer->Height() / (scale > 1 ? double(scale) : ratio))));
        xdg_positioner_set_size(positioner, width, height);
        // Anchored at its own top-left corner; the compositor slides or flips it to keep it on
        // the screen.
        xdg_positioner_set_anchor_rect(positioner, std::max(0, logical.X), std::max(0, logical.Y), 1, 1);
        xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
        xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
        xdg_positioner_set_constraint_adjustment(positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y |
                                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);
        FXdgPopup = xdg_surface_get_popup(FXdgSurface, parentSurface, positioner);
        xdg_popup_add_listener(FXdgPopup, &popupListener, this);
        xdg_positioner_destroy(positioner);
        // This commit carries no buffer and asks for the first configure; attaching one before
        // that is acknowledged is a protocol error.
        wl_surface_commit(FSurface);
    }
    // A newer picture takes the place of one still waiting.
    FPending = buffer;
    FPendingScale = scale;
    if (FConfigured) {
        CommitBuffer(buffer, scale, ratio);
        FPending = nullptr;
    }
}

ShmBuffer* Popup::Fill(const plat::Surface& image, const TRect& area, uint8_t opacity, TPoint pad, int32_t scale) {
    const int32_t width = RoundUpTo(pad.X + area.Width(), scale);
    const int32_t height = RoundUpTo(pad.Y + area.Height(), scale);
    ShmBuffer* buffer = FBuffers.Acquire(FWl.Shm(), width, height);
    if (!buffer) return nullptr;
    // Writes every pixel, the padding too, so nothing of an earlier picture remains in the buffer.
    // Where the image is smaller than area the rest is transparent.
    for (int32_t y = 0; y < height; ++y) {
        Pixel* row = buffer->Row(y);
        const int32_t iy = y - pad.Y;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t ix = x - pad.X;
            const bool inside = ix >= 0 && iy >= 0 && ix < area.Width() && iy < area.Height() && ix < image.Width() &&
                                iy < image.Height();
            // At opacity 128 a colour value of 200 becomes 200 * 128 / 255 = 100.
            row[x] = inside ? PremultipliedAt(image.At(ix, iy), opacity) : 0;
        }
    }
    return buffer;
}

// Scale, viewport size, buffer and damage take effect together at the commit, so a new buffer is
// never shown at the old size.
void Popup::CommitBuffer(ShmBuffer* buffer, int32_t scale, double ratio) {
    wl_surface* surface = FSurface;
    wl_surface_set_buffer_scale(surface, scale);
    if (FViewport) {
        // The viewport turns device pixels into logical ones: 151 at ratio 1.5 becomes 101. In the
        // other cases -1, -1 removes a size set earlier, which would otherwise go on stretching
        // the picture.
        if (scale == 1 && ratio != 1.0)
            wp_viewport_set_destination(FViewport, std::max(1, int32_t(std::lround(buffer->Width() / ratio))),
                                        std::max(1, int32_t(std::lround(buffer->Height() / ratio))));
        else
            wp_viewport_set_destination(FViewport, -1, -1);
    }
    wl_surface_attach(surface, buffer->Handle(), 0, 0);
    // Damage in buffer pixels exists from version 4 of the surface; before that it counts in
    // surface units, so the largest extent stands for everything.
    if (FWl.CompositorVersion() >= 4)
        wl_surface_damage_buffer(surface, 0, 0, buffer->Width(), buffer->Height());
    else
        wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface);
    // From the commit until its release the compositor may read the buffer, so it must not be
    // written meanwhile.
    buffer->MarkBusy();
}

void Popup::XdgConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* self = static_cast<Popup*>(data);
    // The acknowledgement has to come before the commit that answers it.
    xdg_surface_ack_configure(surface, serial);
    self->FConfigured = true;
    if (self->FPending && self->FParent) {
        self->CommitBuffer(self->FPending, self->FPendingScale, self->FParent->Ratio());
        self->FPending = nullptr;
    }
}

// The place and size the compositor chose are not used; the picture keeps the size asked for.
void Popup::PopupConfigure(void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) {}

// The compositor has closed the popup, and its objects must be destroyed before another can be
// made. The area is kept so that Update can recognise a request for the same place.
void Popup::PopupDone(void* data, xdg_popup*) {
    auto* self = static_cast<Popup*>(data);
    const TRect placed = self->FPlaced;
    self->Detach();
    self->FPlaced = placed;
    self->FDismissed = true;
}

}  // namespace plat::wl

}  // namespace orbel
