#include "platform/backend/x11/X11TopLevel.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>   // program_invocation_short_name
#include <string>
#include <vector>

namespace orbel {

namespace plat::x11 {

namespace {

// The window manager hints of the Motif desktop, still read by current window managers to
// decide which functions and title-bar buttons a window gets.
struct MotifHints {
    enum : long { Functions = 1, Decorations = 2 };
    enum : long { FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32 };
    enum : long {
        DecorBorder = 2, DecorResizeH = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32,
        DecorMaximize = 64,
    };
};

}  // namespace

TopLevel::TopLevel(XConnection& x, const WindowParams& params)
    : FX(x), FCenterPending(params.centerOnDesktop),
      FClientWidth(params.clientWidth), FClientHeight(params.clientHeight) {
    const PixelVisual& visual = FX.Opaque();
    XSetWindowAttributes attributes{};
    // No background: the server leaves exposed areas alone and the layer presents its buffer.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = visual.colormap;
    attributes.event_mask = EventMask;
    attributes.bit_gravity = NorthWestGravity;
    const auto width = unsigned(std::max(params.clientWidth, 1));
    const auto height = unsigned(std::max(params.clientHeight, 1));
    FWindow = XCreateWindow(FX.Dpy(), FX.Root(), params.position.X, params.position.Y, width,
                            height, 0, visual.depth, InputOutput, visual.visual,
                            CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity,
                            &attributes);

    SetTitle(params.title);
    SetClassAndProcess(params.className);
    FFixedSize = params.fixedSize;
    SetSizeHints(params);
    SetMotifHints(params);
    if (params.icon) SetIcon(*params.icon);

    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(FX.Dpy(), FWindow, &hints);
    Atom deleteWindow = FX.XAtoms().WmDeleteWindow;
    XSetWMProtocols(FX.Dpy(), FWindow, &deleteWindow, 1);
    const Atom type = FX.XAtoms().NetWmWindowTypeNormal;
    FX.SetAtoms(FWindow, FX.XAtoms().NetWmWindowType, {&type, 1});
}

TopLevel::~TopLevel() {
    XDestroyWindow(FX.Dpy(), FWindow);
    if (FFirstFrame != None) XFreePixmap(FX.Dpy(), FFirstFrame);
}

void TopLevel::Show(bool show, const TRect& desktop) {
    FShown = show;
    if (!show) FMapped = false;
    if (show) {
        // Not placed: a window manager runs and has not said how wide its frame is yet.
        if (FCenterPending && !CenterFrame(desktop)) FCenterLater = desktop;
        FCenterPending = false;
        XMapWindow(FX.Dpy(), FWindow);
    } else
        XWithdrawWindow(FX.Dpy(), FWindow, FX.Screen());
}

void TopLevel::SetTitle(std::string_view whole) {
    const std::string title = WindowTitle(whole);
    FX.SetWmName(FWindow, title);
    FX.SetUtf8(FWindow, FX.XAtoms().NetWmName, title);
    FX.SetUtf8(FWindow, FX.XAtoms().NetWmIconName, title);
}

// An unmapped window keeps no pixels: what is drawn before the map goes to a pixmap of the
// window's size that is the window's background, so the map itself shows the whole picture.
void TopLevel::Present(const Surface& buffer, const TRect& area) {
    Display* dpy = FX.Dpy();
    const int depth = FX.Opaque().depth;
    if (!FShown) {
        TRect part = area;
        if (FFirstFrame == None || FFirstFrameWidth != buffer.Width() || FFirstFrameHeight != buffer.Height()) {
            if (FFirstFrame != None) XFreePixmap(dpy, FFirstFrame);
            FFirstFrameWidth = std::max(buffer.Width(), 1);
            FFirstFrameHeight = std::max(buffer.Height(), 1);
            FFirstFrame = XCreatePixmap(dpy, FWindow, unsigned(FFirstFrameWidth), unsigned(FFirstFrameHeight),
                                        unsigned(depth));
            part = buffer.Bounds();  // a new pixmap holds nothing yet
        }
        FX.PutPixels(FFirstFrame, depth, buffer.Pixels(), buffer.Width(), buffer.Height(), part);
        XSetWindowBackgroundPixmap(dpy, FWindow, FFirstFrame);
        return;
    }
    FX.PutPixels(FWindow, depth, buffer.Pixels(), buffer.Width(), buffer.Height(), area);
    if (FFirstFrame != None && FMapped) {
        // The window holds its pixels now; without a background the server leaves exposed
        // areas to the layer again.
        XSetWindowBackgroundPixmap(dpy, FWindow, None);
        XFreePixmap(dpy, FFirstFrame);
        FFirstFrame = None;
    }
}

TPoint TopLevel::ClientOrigin() const {
    int x = 0;
    int y = 0;
    ::Window child = None;
    XTranslateCoordinates(FX.Dpy(), FWindow, FX.Root(), 0, 0, &x, &y, &child);
    return {x, y};
}

bool TopLevel::Viewable() const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(FX.Dpy(), FWindow, &attributes) && attributes.map_state == IsViewable;
}

// WM_CLASS groups windows on the desktop: the instance is the program's name, the class the one
// the layer gives. _NET_WM_PID with WM_CLIENT_MACHINE lets the desktop find the process.
void TopLevel::SetClassAndProcess(std::string_view className) {
    std::string instance = program_invocation_short_name;
    std::string klass = className.empty() ? instance : std::string(className);
    XClassHint hint{instance.data(), klass.data()};
    XSetClassHint(FX.Dpy(), FWindow, &hint);

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* list[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(list, 1, &machine)) {
            XSetWMClientMachine(FX.Dpy(), FWindow, &machine);
            XFree(machine.value);
        }
    }
    const long pid = getpid();
    FX.SetCardinals(FWindow, FX.XAtoms().NetWmPid, {&pid, 1});
}

// The frame's top-left goes where the layer says (north-west gravity); a fixed-size window has
// its minimum and maximum at the client size.
void TopLevel::SetSizeHints(const WindowParams& params) {
    XSizeHints& hints = FHints;
    hints = {};
    hints.flags = USPosition | PPosition | PWinGravity;
    hints.x = params.position.X;
    hints.y = params.position.Y;
    hints.win_gravity = NorthWestGravity;
    if (params.fixedSize) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = std::max(params.clientWidth, 1);
        hints.min_height = hints.max_height = std::max(params.clientHeight, 1);
    }
    XSetWMNormalHints(FX.Dpy(), FWindow, &hints);
}

// Only windows that lose a button or resizing say so; the others keep the desktop's defaults.
void TopLevel::SetMotifHints(const WindowParams& params) {
    if (params.maximizeButton && params.minimizeButton && !params.fixedSize) return;
    using M = MotifHints;
    long functions = M::FuncMove | M::FuncClose;
    long decorations = M::DecorBorder | M::DecorTitle | M::DecorMenu;
    if (params.minimizeButton) {
        functions |= M::FuncMinimize;
        decorations |= M::DecorMinimize;
    }
    if (params.maximizeButton && !params.fixedSize) {
        functions |= M::FuncMaximize;
        decorations |= M::DecorMaximize;
    }
    if (!params.fixedSize) {
        functions |= M::FuncResize;
        decorations |= M::DecorResizeH;
    }
    const long hints[5] = {M::Functions | M::Decorations, functions, decorations, 0, 0};
    XChangeProperty(FX.Dpy(), FWindow, FX.XAtoms().MotifWmHints, FX.XAtoms().MotifWmHints, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
}

// The window manager says how wide its decorations are (_NET_FRAME_EXTENTS: left, right, top,
// bottom) when asked before the window is mapped. The frame's top-left then goes where the whole
// frame lies centred; with north-west gravity the window manager puts the frame's corner at the
// position asked for. Without a window manager, or one that does not answer in time, there is no
// frame to count and the client area is centred.
bool TopLevel::CenterFrame(const TRect& desktop) {
    long left = 0, right = 0, top = 0, bottom = 0;
    const bool managed = FX.WindowManagerRunning();
    bool known = !managed;
    if (managed) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = FWindow;
        request.xclient.message_type = FX.XAtoms().NetRequestFrameExtents;
        request.xclient.format = 32;
        XSendEvent(FX.Dpy(), FX.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush(FX.Dpy());
        // The answer is a property on the window; wait for it a little (a quarter second at most).
        for (int i = 0; i < 50; ++i) {
            const std::vector<uint32_t> extents = FX.GetCardinals(FWindow, FX.XAtoms().NetFrameExtents);
            if (extents.size() == 4) {
                // Hostile or broken values are ignored beyond a sane frame size.
                auto sane = [](uint32_t v) { return long(std::min<uint32_t>(v, 1000)); };
                left = sane(extents[0]);
                right = sane(extents[1]);
                top = sane(extents[2]);
                bottom = sane(extents[3]);
                known = true;
                break;
            }
            usleep(5000);
        }
    }
    const long frameWidth = long(std::max(FClientWidth, 1)) + left + right;
    const long frameHeight = long(std::max(FClientHeight, 1)) + top + bottom;
    const int x = int(desktop.Left + (desktop.Width() - frameWidth) / 2);
    const int y = int(desktop.Top + (desktop.Height() - frameHeight) / 2);
    FHints.flags |= USPosition | PPosition | PWinGravity;
    FHints.x = x;
    FHints.y = y;
    FHints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(FX.Dpy(), FWindow, &FHints);
    XMoveWindow(FX.Dpy(), FWindow, x, y);
    return known;
}

void TopLevel::Mapped() {
    FMapped = true;
    CenterWhenFramed();
}

void TopLevel::FrameExtentsSet() { CenterWhenFramed(); }

void TopLevel::CenterWhenFramed() {
    if (!FCenterLater || !FMapped) return;
    if (FX.GetCardinals(FWindow, FX.XAtoms().NetFrameExtents).size() != 4) return;  // not yet: wait for them
    const TRect desktop = *FCenterLater;
    FCenterLater.reset();
    CenterFrame(desktop);
}

void TopLevel::Resize(int32_t clientWidth, int32_t clientHeight) {
    if (FFixedSize) {
        FHints.flags |= PMinSize | PMaxSize;
        FHints.min_width = FHints.max_width = std::max(clientWidth, 1);
        FHints.min_height = FHints.max_height = std::max(clientHeight, 1);
        XSetWMNormalHints(FX.Dpy(), FWindow, &FHints);
    }
    FClientWidth = std::max(clientWidth, 1);
    FClientHeight = std::max(clientHeight, 1);
    FAsked.push_back({FClientWidth, FClientHeight});
    XResizeWindow(FX.Dpy(), FWindow, unsigned(FClientWidth), unsigned(FClientHeight));
}

bool TopLevel::Configured(int32_t width, int32_t height) {
    const auto asked = std::find_if(FAsked.begin(), FAsked.end(),
                                    [&](const Size& s) { return s.width == width && s.height == height; });
    if (asked != FAsked.end()) {
        FAsked.erase(FAsked.begin(), asked + 1);
        return false;
    }
    FAsked.clear();
    if (width == FClientWidth && height == FClientHeight) return false;  // moved or restacked
    FClientWidth = width;
    FClientHeight = height;
    return true;
}

// _NET_WM_ICON: width, height, then the straight ARGB pixels, one CARDINAL each; the image is
// offered at its own size and at twice that (each pixel a 2 x 2 block) for scaled desktops.
void TopLevel::SetIcon(const Surface& icon) {
    const int32_t w = icon.Width(), h = icon.Height();
    if (w <= 0 || h <= 0) return;
    std::vector<long> values;
    values.reserve(4 + icon.Pixels().size() * 5);
    values.push_back(w);
    values.push_back(h);
    for (const Pixel p : icon.Pixels()) values.push_back(long(p));
    values.push_back(2 * w);
    values.push_back(2 * h);
    for (int32_t y = 0; y < 2 * h; ++y)
        for (int32_t x = 0; x < 2 * w; ++x) values.push_back(long(icon.At(x / 2, y / 2)));
    FX.SetCardinals(FWindow, FX.XAtoms().NetWmIcon, values);
}

}  // namespace plat::x11

}  // namespace orbel
