#pragma once
// The connection to the X server: the display, the atoms the backend speaks, the visuals it draws
// with, one graphics context per depth, and small property helpers. Everything the other X11
// files share lives here; it owns the Display and closes it last.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/x11/XHeaders.h"
#include "platform/backend/x11/XProperties.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/Types.h"

namespace orbel {

namespace plat::x11 {

// Atoms interned once, in one round trip.
struct Atoms {
    Atom WmProtocols = None;
    Atom WmDeleteWindow = None;
    Atom Utf8String = None;
    Atom NetWmName = None;
    Atom NetWmIconName = None;
    Atom NetWmIcon = None;
    Atom NetWmPid = None;
    Atom NetWmWindowType = None;
    Atom NetWmWindowTypeNormal = None;
    Atom NetWmWindowTypeTooltip = None;
    Atom NetWmState = None;
    Atom NetWmStateAbove = None;
    Atom NetWmStateSkipTaskbar = None;
    Atom NetWmStateSkipPager = None;
    Atom NetWmWindowOpacity = None;
    Atom NetActiveWindow = None;
    Atom NetWorkarea = None;
    Atom NetCurrentDesktop = None;
    Atom NetWmCmOwner = None;      // _NET_WM_CM_S<screen>: owned while a compositor runs
    Atom WmOwner = None;           // WM_S<screen>: owned while a window manager runs
    Atom MotifWmHints = None;
    Atom NetFrameExtents = None;
    Atom NetRequestFrameExtents = None;
};

// A visual the backend draws 0xAARRGGBB pixels into without conversion.
struct PixelVisual {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = None;      // the default colormap for the default visual, else ours
};

class XConnection {
public:
    // Opens the display named by DISPLAY; nullptr when DISPLAY is not set, the display cannot be
    // opened or it has no 24-bit TrueColor visual with the 0xRRGGBB layout, and then `why` (if
    // given) says which.
    static std::unique_ptr<XConnection> Open(std::string* why = nullptr);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* Dpy() const { return FDisplay; }
    int Screen() const { return FScreen; }
    ::Window Root() const { return FRoot; }
    int Fd() const { return ConnectionNumber(FDisplay); }
    const Atoms& XAtoms() const { return FAtoms; }
    const PixelVisual& Opaque() const { return FOpaque; }
    // The 32-bit visual with alpha, if the server has one.
    const std::optional<PixelVisual>& Argb() const { return FArgb; }
    bool CompositorRunning() const { return SelectionOwned(FAtoms.NetWmCmOwner); }
    bool WindowManagerRunning() const { return SelectionOwned(FAtoms.WmOwner); }
    // Input shapes (click-through windows) need the SHAPE extension 1.1; asked of the server
    // when first wanted, so that a program without popups never waits for the answer.
    bool InputShapes();

    // A graphics context for drawables of drawable's depth (made once per depth).
    GC GcFor(Drawable drawable, int depth);
    // Puts area of pixels (a surface-shaped block: width x height, rows top first) at
    // (area.Left + dx, area.Top + dy) of drawable, straight from the given memory.
    void PutPixels(Drawable drawable, int depth, std::span<const Pixel> pixels, int32_t width,
                   int32_t height, const TRect& area, int32_t dx = 0, int32_t dy = 0);

    // What the screen shows in area (root coordinates, clipped to the screen), as opaque pixels;
    // parts outside the screen are black.
    Surface GetScreenPixels(const TRect& area);

    // Properties (format 32 values are longs in Xlib, whatever their wire size).
    void SetCardinals(::Window w, Atom property, std::span<const long> values);
    void SetAtoms(::Window w, Atom property, std::span<const Atom> values);
    void SetUtf8(::Window w, Atom property, std::string_view text);
    // WM_NAME in the most portable text encoding that holds the title.
    void SetWmName(::Window w, std::string_view utf8);
    // A CARDINAL list, checked (XProperties.h); empty when the property is missing or not one.
    std::vector<uint32_t> GetCardinals(::Window w, Atom property);
    // The resource database as the root window holds it now (RESOURCE_MANAGER): its first MiB,
    // in whole lines (ResourceDatabaseOf); none when the property is missing or not text. A
    // larger database is reported once.
    std::optional<std::string> ResourceDatabase();

private:
    explicit XConnection(Display* display);
    bool SelectionOwned(Atom selection) const;
    void InternAtoms();
    bool FindVisuals();

    Display* FDisplay;
    int FScreen;
    ::Window FRoot;
    Atoms FAtoms;
    PixelVisual FOpaque;
    std::optional<PixelVisual> FArgb;
    std::optional<bool> FInputShapes;
    std::map<int, GC> FGcs;
    XErrorHandler FPreviousErrorHandler = nullptr;
    bool FResourcesCutReported = false;
};

}  // namespace plat::x11

}  // namespace orbel
