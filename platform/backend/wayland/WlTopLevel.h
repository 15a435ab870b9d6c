#pragma once
// A top-level window: a wl_surface that is an xdg_toplevel while shown (decorated by the
// compositor, or by libdecor where the compositor draws none), with the title, app id and the
// fixed size the desktop reads. Pictures go into shared-memory buffers with their damage and are
// committed at most once per frame the compositor asks for (frame callbacks); the first one
// waits for the first configure, so the window appears with its whole picture.
//
// Sizes: the layer speaks device pixels. A window's ratio is the device pixels per logical pixel
// the compositor wants for it: its fractional scale where offered, else the largest integer
// scale of the outputs it is on. An integer ratio that divides the picture's size is the
// buffer scale (pixel-exact); any other goes through the viewporter.
#include <optional>
#include <set>
#include <string>

#include "platform/backend/wayland/WlBuffers.h"
#include "platform/backend/wayland/WlConnection.h"

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct libdecor_frame;
struct libdecor_configuration;

namespace orbel {

namespace plat::wl {

class TopLevel {
public:
    TopLevel(Connection& wl, WindowId id, const WindowParams& params);
    ~TopLevel();
    TopLevel(const TopLevel&) = delete;
    TopLevel& operator=(const TopLevel&) = delete;

    WindowId Id() const { return FId; }
    wl_surface* Surface() const { return FSurface; }
    // The xdg_surface while shown (for popups to hang from), else null.
    xdg_surface* XdgSurface() const;
    bool Shown() const { return FShown; }
    bool Mapped() const { return FMapped; }

    // Shows the window (as a child of parent, when given: a dialog over its window), or hides it.
    void Show(bool show, TopLevel* parent);
    void SetTitle(std::string_view title);
    void Present(const plat::Surface& picture, const TRect& area);
    // A new size in device pixels; a fixed-size window's minimum and maximum follow.
    void Resize(int32_t width, int32_t height);

    // Device pixels per logical pixel.
    double Ratio() const { return FRatio; }
    // Recomputes the ratio from the outputs the window is on and its fractional scale; true when
    // it changed (the picture is then committed again at the new ratio).
    bool UpdateRatio();
    // A surface-local position (logical, 24.8 fixed) in device pixels.
    TPoint ToDevice(wl_fixed_t x, wl_fixed_t y) const;
    // Commits the surface's pending state alone: what its subsurfaces changed (their positions)
    // takes effect. Nothing before the window has shown its first picture.
    void CommitState();
    // A logical size for a device size at the window's ratio.
    int32_t ToLogical(int32_t device) const;

private:
    static void SurfaceEnter(void* data, wl_surface* surface, wl_output* output);
    static void SurfaceLeave(void* data, wl_surface* surface, wl_output* output);
    static void FrameDone(void* data, wl_callback* callback, uint32_t time);
    static void XdgConfigure(void* data, xdg_surface* surface, uint32_t serial);
    static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, int32_t width, int32_t height, wl_array* states);
    static void ToplevelClose(void* data, xdg_toplevel* toplevel);
    static void PreferredScale(void* data, wp_fractional_scale_v1* fractional, uint32_t scale);
#if defined(ORBEL_HAVE_LIBDECOR)
    static void FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
    static void FrameClose(libdecor_frame* frame, void* data);
    static void FrameCommit(libdecor_frame* frame, void* data);
    static void FrameDismissPopup(libdecor_frame* frame, const char* seat, void* data);
#endif

    void CreateRole(TopLevel* parent);
    void DestroyRole();
    void Configured();
    void ApplySizeHints();
    // Commits the newest picture when the window may show it and the compositor wants a frame.
    void MaybeCommit();
    void PushEvent(Event::Type type, const TRect& area = {});

    Connection& FWl;
    WindowId FId;
    std::string FTitle;
    std::string FAppId;
    bool FFixedSize;
    int32_t FWidth, FHeight;           // device pixels: the size the layer gave last
    int32_t FLogicalWidth = 0, FLogicalHeight = 0;  // as told to the compositor last
    double FRatio = 1.0;
    std::optional<double> FFractional; // the compositor's preferred fractional scale
    std::set<wl_output*> FOutputs;     // the outputs the surface is on

    wl_surface* FSurface = nullptr;
    wp_viewport* FViewport = nullptr;
    wp_fractional_scale_v1* FFractionalScale = nullptr;
    xdg_surface* FXdgSurface = nullptr;
    xdg_toplevel* FToplevel = nullptr;
    zxdg_toplevel_decoration_v1* FDecoration = nullptr;
    libdecor_frame* FFrame = nullptr;
    wl_callback* FFrameCallback = nullptr;

    BufferSet FBuffers;
    ShmBuffer* FBack = nullptr;        // written, not committed yet
    ShmBuffer* FFront = nullptr;       // committed last
    TRect FDamage;                     // of FBack since the last commit
    bool FShown = false;
    bool FConfigured = false;          // the role's first configure came (and was acknowledged)
    bool FMapped = false;              // a picture was committed since the role was made
    bool FRecommit = false;            // the ratio changed: the front picture goes again
    int32_t FConfigureWidth = 0, FConfigureHeight = 0;  // the size the last configure proposed
};

}  // namespace plat::wl

}  // namespace orbel
