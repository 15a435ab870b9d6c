// The X11 backend: one display connection, the top-level windows and popups it made (keyed by
// their X window id, which is the WindowId the layer sees), and the event loop's two halves,
// NextEvent (never blocks) and Wait (poll() on the connection until an event or the deadline).
#include <poll.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/ScreenScale.h"
#include "platform/backend/x11/X11Input.h"
#include "platform/backend/x11/X11Popup.h"
#include "platform/backend/x11/X11TopLevel.h"
#include "platform/backend/x11/XConnection.h"

namespace orbel {

namespace plat {

namespace {

using x11::XConnection;

class X11Backend final : public Backend {
public:
    explicit X11Backend(std::unique_ptr<XConnection> x) : FX(std::move(x)), FInput(*FX) {
        // A held key then gives repeated presses and one release, not release-press pairs.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(FX->Dpy(), True, &supported);
        // The database is read as every later change reads it, not as Xlib kept it at the
        // connection (whole), so that an unrelated change cannot flip the scale.
        const std::optional<std::string> database = FX->ResourceDatabase();
        const ScaleChoice choice = ChooseScreenScale(database ? database->c_str() : nullptr);
        FScale = choice.scale;
        // Unless ORBEL_SCALE decided, a new Xft.dpi on the root window changes the scale.
        FWatchResources = !choice.fromEnvironment;
        if (FWatchResources) XSelectInput(FX->Dpy(), FX->Root(), PropertyChangeMask);
    }

    ~X11Backend() override {
        // Windows and cursors go before the connection they live on.
        FPopups.clear();
        FWindows.clear();
        for (const auto& [shape, cursor] : FCursors) XFreeCursor(FX->Dpy(), cursor);
    }

    WindowId CreateWindow(const WindowParams& params) override {
        auto window = std::make_unique<x11::TopLevel>(*FX, params);
        const WindowId id = window->Handle();
        FWindows.emplace(id, std::move(window));
        return id;
    }

    void ShowWindow(WindowId id, bool show) override {
        if (auto* window = TopLevelOf(id)) window->Show(show, DesktopRect());
    }

    void DestroyWindow(WindowId id) override {
        if (FPendingFocus == id) FPendingFocus = 0;
        FWindows.erase(id);
        FPopups.erase(id);
    }

    void SetTitle(WindowId id, std::string_view title) override {
        if (auto* window = TopLevelOf(id)) window->SetTitle(title);
    }

    void Present(WindowId id, const Surface& buffer, const TRect& area) override {
        if (auto* window = TopLevelOf(id)) window->Present(buffer, area);
    }

    TPoint ClientOrigin(WindowId id) override {
        auto* window = TopLevelOf(id);
        return window ? window->ClientOrigin() : TPoint{};
    }

    TRect DesktopRect() override;
    void Activate(WindowId id) override;

    void ResizeWindow(WindowId id, int32_t clientWidth, int32_t clientHeight) override {
        if (auto* window = TopLevelOf(id)) window->Resize(clientWidth, clientHeight);
    }

    void SetPointerShape(WindowId id, PointerShape shape) override {
        if (auto* window = TopLevelOf(id)) XDefineCursor(FX->Dpy(), window->Handle(), CursorOf(shape));
    }

    double ScreenScale() override { return FScale; }

    WindowId CreatePopup(const PopupParams& params) override {
        auto popup = std::make_unique<x11::Popup>(*FX, params);
        const WindowId id = popup->Handle();
        FPopups.emplace(id, std::move(popup));
        return id;
    }

    void UpdatePopup(WindowId id, const Surface& image, const TRect& screenRect, uint8_t opacity,
                     std::span<const OwnPixels> beneath = {}) override {
        if (auto found = FPopups.find(id); found != FPopups.end())
            found->second->Update(image, screenRect, opacity, beneath);
    }

    bool NextEvent(Event& out) override;
    void Wait(std::optional<TimeMs> deadline) override { WaitWith(deadline, {}); }
    void WaitWith(std::optional<TimeMs> deadline, std::span<WaitFd> fds) override;
    std::string AccessibilityBusAddress() override;

    TimeMs Now() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return TimeMs(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    }

    void Flush() override { XFlush(FX->Dpy()); }

private:
    x11::TopLevel* TopLevelOf(WindowId id) {
        auto found = FWindows.find(id);
        return found == FWindows.end() ? nullptr : found->second.get();
    }
    bool Translate(const XEvent& event, Event& out);
    ::Cursor CursorOf(PointerShape shape);

    std::unique_ptr<XConnection> FX;
    x11::InputTranslator FInput;
    std::map<WindowId, std::unique_ptr<x11::TopLevel>> FWindows;
    std::map<WindowId, std::unique_ptr<x11::Popup>> FPopups;
    std::map<PointerShape, ::Cursor> FCursors;  // made when first shown
    WindowId FPendingFocus = 0;    // to be focused as soon as it is mapped
    std::vector<pollfd> FPolled;
    double FScale = 1.0;
    bool FWatchResources = false;
};

// The work area of the current desktop as the window manager publishes it, else the screen.
TRect X11Backend::DesktopRect() {
    const x11::Atoms& atoms = FX->XAtoms();
    const TRect screen{0, 0, DisplayWidth(FX->Dpy(), FX->Screen()), DisplayHeight(FX->Dpy(), FX->Screen())};
    return x11::WorkAreaOf(FX->GetCardinals(FX->Root(), atoms.NetWorkarea),
                           FX->GetCardinals(FX->Root(), atoms.NetCurrentDesktop), screen);
}

// A window manager decides about activation and is asked with _NET_ACTIVE_WINDOW; the focus is
// also set directly, which is all there is without one. A window that is not viewable yet
// cannot take the focus: it gets it when its MapNotify arrives.
void X11Backend::Activate(WindowId id) {
    auto* window = TopLevelOf(id);
    if (!window) return;
    Display* dpy = FX->Dpy();
    if (FX->WindowManagerRunning()) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window->Handle();
        message.xclient.message_type = FX->XAtoms().NetActiveWindow;
        message.xclient.format = 32;
        message.xclient.data.l[0] = 1;  // the request comes from an application
        message.xclient.data.l[1] = long(FInput.LastInputTime());
        XSendEvent(dpy, FX->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    }
    if (window->Viewable()) {
        XSetInputFocus(dpy, window->Handle(), RevertToParent, CurrentTime);
        FPendingFocus = 0;
    } else {
        FPendingFocus = id;
    }
}

bool X11Backend::NextEvent(Event& out) {
    Display* dpy = FX->Dpy();
    // XPending reads what has arrived without blocking.
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (Translate(event, out)) return true;
    }
    return false;
}

bool X11Backend::Translate(const XEvent& event, Event& out) {
    const WindowId id = event.xany.window;
    if (event.type == PropertyNotify && id == FX->Root()) {
        if (!FWatchResources || event.xproperty.atom != XA_RESOURCE_MANAGER) return false;
        const std::optional<std::string> database = FX->ResourceDatabase();
        const double scale = ChooseScreenScale(nullptr, database ? database->c_str() : nullptr).scale;
        if (scale == FScale) return false;
        FScale = scale;
        out = Event{};
        out.type = Event::Type::ScaleChanged;
        out.time = Now();
        return true;
    }
    x11::TopLevel* window = TopLevelOf(id);
    if (!window) return false;   // a popup, or a window destroyed meanwhile
    if (event.type == ConfigureNotify) {
        const XConfigureEvent& configure = event.xconfigure;
        if (configure.window != id || !window->Configured(configure.width, configure.height)) return false;
        out = Event{};
        out.type = Event::Type::Resized;
        out.window = id;
        out.time = Now();
        out.area = {0, 0, configure.width, configure.height};
        return true;
    }
    if (event.type == MapNotify) window->Mapped();
    if (event.type == PropertyNotify && event.xproperty.atom == FX->XAtoms().NetFrameExtents) {
        window->FrameExtentsSet();
        return false;
    }
    if (event.type == MapNotify && FPendingFocus == id) {
        XSetInputFocus(FX->Dpy(), event.xmap.window, RevertToParent, CurrentTime);
        FPendingFocus = 0;
        return false;
    }
    return FInput.Translate(event, id, Now(), out);
}

// The shapes come from the server's cursor font; the hidden one is a cursor of one blank pixel.
::Cursor X11Backend::CursorOf(PointerShape shape) {
    if (auto found = FCursors.find(shape); found != FCursors.end()) return found->second;
    Display* dpy = FX->Dpy();
    ::Cursor cursor = None;
    if (shape == PointerShape::Hidden) {
        const char blank = 0;
        const Pixmap pixmap = XCreateBitmapFromData(dpy, FX->Root(), &blank, 1, 1);
        XColor black{};
        cursor = XCreatePixmapCursor(dpy, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(dpy, pixmap);
    } else {
        static constexpr struct {
            PointerShape shape;
            unsigned glyph;
        } kGlyphs[] = {
            {PointerShape::Arrow, XC_left_ptr},
            {PointerShape::Cross, XC_crosshair},
            {PointerShape::IBeam, XC_xterm},
            {PointerShape::SizeNESW, XC_bottom_left_corner},
            {PointerShape::SizeNS, XC_sb_v_double_arrow},
            {PointerShape::SizeNWSE, XC_bottom_right_corner},
            {PointerShape::SizeWE, XC_sb_h_double_arrow},
            {PointerShape::SizeAll, XC_fleur},
            {PointerShape::UpArrow, XC_sb_up_arrow},
            {PointerShape::Wait, XC_watch},
            {PointerShape::AppStart, XC_watch},
            {PointerShape::Help, XC_question_arrow},
            {PointerShape::Hand, XC_hand2},
            {PointerShape::No, XC_X_cursor},
            {PointerShape::Drag, XC_dotbox},
        };
        unsigned glyph = XC_left_ptr;
        for (const auto& entry : kGlyphs)
            if (entry.shape == shape) glyph = entry.glyph;
        cursor = XCreateFontCursor(dpy, glyph);
    }
    FCursors.emplace(shape, cursor);
    return cursor;
}

// Events already read into Xlib's queue never make the connection readable again, so the queue
// is looked at before each poll. Data that completes no event (a reply, an error) is read and
// the wait goes on; a ready descriptor of the caller's ends it.
void X11Backend::WaitWith(std::optional<TimeMs> deadline, std::span<WaitFd> fds) {
    Display* dpy = FX->Dpy();
    std::vector<pollfd>& polled = FPolled;  // kept: the loop waits without allocating
    polled.resize(1 + fds.size());
    for (size_t i = 0; i < fds.size(); ++i) {
        fds[i].revents = 0;
        polled[i + 1] = {fds[i].fd, fds[i].events, 0};
    }
    for (;;) {
        if (XEventsQueued(dpy, QueuedAfterFlush) > 0) return;
        int timeout = -1;
        if (deadline) {
            const TimeMs left = *deadline - Now();
            if (left <= 0) return;
            timeout = int(std::min<TimeMs>(left, INT_MAX));
        }
        polled[0] = {FX->Fd(), POLLIN, 0};
        const int ready = poll(polled.data(), polled.size(), timeout);
        if (ready < 0 && errno != EINTR) return;
        bool theirs = false;
        for (size_t i = 0; i < fds.size(); ++i) {
            fds[i].revents = polled[i + 1].revents;
            theirs = theirs || fds[i].revents != 0;
        }
        if (theirs) return;
    }
}

std::string X11Backend::AccessibilityBusAddress() {
    Display* dpy = FX->Dpy();
    const Atom property = XInternAtom(dpy, "AT_SPI_BUS", True);
    if (property == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string address;
    if (XGetWindowProperty(dpy, FX->Root(), property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        address.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return address;
}

}  // namespace

std::unique_ptr<Backend> CreateX11Backend(std::string* why) {
    auto connection = x11::XConnection::Open(why);
    if (!connection) return nullptr;
    return std::make_unique<X11Backend>(std::move(connection));
}

}  // namespace plat

}  // namespace orbel
