#pragma once
// A layered popup hanging from one of the program's windows, since a Wayland client places
// nothing on the screen itself. A shadow is a subsurface of its window: above it, allowed beyond
// its edge, translucent (premultiplied alpha carries the opacity) and with an empty input region,
// so every click goes through to what lies beneath. A hint is an xdg_popup, which the compositor
// keeps on the screen. Positions are in the window's client area, in device pixels.
#include "platform/backend/wayland/WlBuffers.h"
#include "platform/backend/wayland/WlTopLevel.h"

struct xdg_surface;
struct xdg_popup;
struct wl_subsurface;

namespace orbel {

namespace plat::wl {

// A pixel of an opaque image shown at opacity, premultiplied.
inline constexpr Pixel PremultipliedAt(Pixel p, uint8_t opacity) {
    const auto scale = [opacity](uint8_t c) { return uint8_t(unsigned(c) * opacity / 255); };
    return MakePixel(scale(PixelR(p)), scale(PixelG(p)), scale(PixelB(p)), opacity);
}

class Popup {
public:
    Popup(Connection& wl, const PopupParams& params);
    ~Popup();
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    // Shows image at area of parent's client area (device pixels) at opacity; an empty area
    // hides the popup.
    void Update(const plat::Surface& image, const TRect& area, uint8_t opacity, TopLevel* parent);
    TopLevel* Parent() const { return FParent; }
    // The parent window goes: so do the popup's surfaces.
    void Detach();

private:
    static void XdgConfigure(void* data, xdg_surface* surface, uint32_t serial);
    static void PopupConfigure(void* data, xdg_popup* popup, int32_t x, int32_t y, int32_t width, int32_t height);
    static void PopupDone(void* data, xdg_popup* popup);

    void Attach(TopLevel& parent);
    // Writes image, premultiplied at opacity, into a buffer `pad` device pixels in from its
    // top-left corner, the buffer a multiple of scale in both sizes; null without memory.
    ShmBuffer* Fill(const plat::Surface& image, const TRect& area, uint8_t opacity, TPoint pad, int32_t scale);
    void CommitBuffer(ShmBuffer* buffer, int32_t scale, double ratio);

    Connection& FWl;
    PopupRole FRole;
    TopLevel* FParent = nullptr;
    wl_surface* FSurface = nullptr;
    wl_subsurface* FSubsurface = nullptr;
    wp_viewport* FViewport = nullptr;
    xdg_surface* FXdgSurface = nullptr;
    xdg_popup* FXdgPopup = nullptr;
    bool FConfigured = false;
    bool FDismissed = false;           // the compositor took the hint down
    TRect FPlaced;                     // where the xdg_popup was asked to go
    ShmBuffer* FPending = nullptr;     // waits for the popup's first configure
    int32_t FPendingScale = 1;
    BufferSet FBuffers;
};

}  // namespace plat::wl

}  // namespace orbel
