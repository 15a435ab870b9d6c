// The Wayland backend: one connection to the compositor, the top-level windows and popups it
// made (keyed by ids of its own, the WindowIds the layer sees), the seat, and the event loop's
// two halves: NextEvent (never blocks) and Wait (poll() on the display's descriptor until an
// event, the deadline or the next key repeat). A Wayland client knows nothing of the screen
// beyond its windows: client origins are (0, 0), popups hang from the window the person is
// working with, and the compositor places the windows.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/ScreenScale.h"
#include "platform/backend/wayland/WlConnection.h"
#include "platform/backend/wayland/WlInput.h"
#include "platform/backend/wayland/WlPopup.h"
#include "platform/backend/wayland/WlTopLevel.h"

namespace orbel {

namespace plat {

namespace {

using wl::Connection;

class WaylandBackend final : public Backend {
public:
    explicit WaylandBackend(std::unique_ptr<Connection> connection)
        : FWl(std::move(connection)), FSeat(*FWl, [this](wl_surface* s) { return TopLevelOfSurface(s); }) {
        const ScaleChoice choice = ChooseScreenScale(nullptr);
        FScaleFixed = choice.fromEnvironment;
        FScale = FScaleFixed ? choice.scale : CompositorScale();
        // The seat's devices and keymap arrive before the first window.
        wl_display_roundtrip(FWl->Display());
    }

    ~WaylandBackend() override {
        // Popups and windows go before the connection they live on.
        FPopups.clear();
        FWindows.clear();
    }

    WindowId CreateWindow(const WindowParams& params) override {
        const WindowId id = FNextId++;
        FWindows.emplace(id, std::make_unique<wl::TopLevel>(*FWl, id, params));
        return id;
    }

    // A window shown while another of the program's windows has the keyboard is its dialog.
    void ShowWindow(WindowId id, bool show) override {
        wl::TopLevel* window = TopLevelOf(id);
        if (!window) return;
        wl::TopLevel* parent = TopLevelOf(FSeat.KeyboardWindow());
        if (parent == window || (parent && !parent->Shown())) parent = nullptr;
        window->Show(show, parent);
        Flush();
    }

    void DestroyWindow(WindowId id) override {
        if (auto found = FWindows.find(id); found != FWindows.end()) {
            for (auto& [popupId, popup] : FPopups)
                if (popup->Parent() == found->second.get()) popup->Detach();
            FSeat.Forget(id);
            FWindows.erase(found);
        }
        FPopups.erase(id);
        FPopupRoles.erase(id);
    }

    void SetTitle(WindowId id, std::string_view title) override {
        if (auto* window = TopLevelOf(id)) window->SetTitle(title);
    }

    void Present(WindowId id, const Surface& buffer, const TRect& area) override {
        if (auto* window = TopLevelOf(id)) window->Present(buffer, area);
    }

    // The compositor keeps where windows are to itself.
    TPoint ClientOrigin(WindowId) override { return {}; }

    // The largest output, in device pixels: what a window can be as large as.
    TRect DesktopRect() override {
        int32_t width = 0, height = 0;
        for (const wl::Output& o : FWl->Outputs()) {
            width = std::max(width, o.width / o.scale);
            height = std::max(height, o.height / o.scale);
        }
        if (width == 0 || height == 0) width = 1920, height = 1080;
        return {0, 0, int32_t(std::lround(width * FScale)), int32_t(std::lround(height * FScale))};
    }

    // Activation is the compositor's to give; a window it maps gets the keyboard as it decides.
    void Activate(WindowId) override {}

    void ResizeWindow(WindowId id, int32_t clientWidth, int32_t clientHeight) override {
        if (auto* window = TopLevelOf(id)) window->Resize(clientWidth, clientHeight);
    }

    void SetPointerShape(WindowId id, PointerShape shape) override { FSeat.SetPointerShape(id, shape); }

    double ScreenScale() override { return FScale; }

    WindowId CreatePopup(const PopupParams& params) override {
        const WindowId id = FNextId++;
        FPopups.emplace(id, std::make_unique<wl::Popup>(*FWl, params));
        FPopupRoles[id] = params.role;
        return id;
    }

    void UpdatePopup(WindowId id, const Surface& image, const TRect& screenRect, uint8_t opacity,
                     std::span<const OwnPixels> = {}) override {
        auto found = FPopups.find(id);
        if (found == FPopups.end()) return;
        wl::TopLevel* parent = found->second->Parent();
        if (!parent) parent = ParentFor(FPopupRoles[id]);
        found->second->Update(image, screenRect, opacity, parent);
    }

    bool NextEvent(Event& out) override {
        std::deque<Event>& queue = FWl->Queue();
        if (queue.empty()) ReadWithoutWaiting();
        FSeat.Repeat(Now());
        if (queue.empty()) return false;
        out = queue.front();
        queue.pop_front();
        return true;
    }

    void Wait(std::optional<TimeMs> deadline) override { WaitWith(deadline, {}); }
    void WaitWith(std::optional<TimeMs> deadline, std::span<WaitFd> fds) override;
    TimeMs Now() override { return wl::MonotonicNow(); }
    void Flush() override { wl_display_flush(FWl->Display()); }

private:
    wl::TopLevel* TopLevelOf(WindowId id) {
        auto found = FWindows.find(id);
        return found == FWindows.end() ? nullptr : found->second.get();
    }
    wl::TopLevel* TopLevelOfSurface(wl_surface* surface) {
        for (auto& [id, window] : FWindows)
            if (window->Surface() == surface) return window.get();
        return nullptr;
    }
    // The window a new popup hangs from: a hint from the one under the pointer, a shadow from the
    // one of the latest press or key; else the one with the keyboard, else any shown one.
    wl::TopLevel* ParentFor(PopupRole role) {
        const WindowId first = role == PopupRole::Hint ? FSeat.PointerWindow() : FSeat.InputWindow();
        for (const WindowId id : {first, FSeat.InputWindow(), FSeat.KeyboardWindow(), FSeat.PointerWindow()})
            if (wl::TopLevel* window = TopLevelOf(id); window && window->Shown()) return window;
        for (auto& [id, window] : FWindows)
            if (window->Shown()) return window.get();
        return nullptr;
    }
    double CompositorScale();
    void ReadWithoutWaiting();
    void AfterDispatch();
    [[noreturn]] void ConnectionLost();

    std::unique_ptr<Connection> FWl;
    wl::Seat FSeat;
    std::map<WindowId, std::unique_ptr<wl::TopLevel>> FWindows;
    std::map<WindowId, std::unique_ptr<wl::Popup>> FPopups;
    std::map<WindowId, PopupRole> FPopupRoles;
    WindowId FNextId = 1;
    double FScale = 1.0;
    bool FScaleFixed = false;          // ORBEL_SCALE decided
    std::vector<pollfd> FPolled;
};

// The scale the compositor asks of the program's windows (the largest of them), else of its
// outputs, in quarters within the scale range.
double WaylandBackend::CompositorScale() {
    double ratio = 0;
    for (auto& [id, window] : FWindows)
        if (window->Shown()) ratio = std::max(ratio, window->Ratio());
    if (ratio == 0) ratio = FWl->LargestOutputScale();
    return std::clamp(RoundToQuarter(ratio), MinScale, MaxScale);
}

// Windows follow the outputs they are on; the program's scale follows its windows unless
// ORBEL_SCALE decided it.
void WaylandBackend::AfterDispatch() {
    bool changed = FWl->OutputsChanged;
    FWl->OutputsChanged = false;
    for (auto& [id, window] : FWindows) changed = window->UpdateRatio() || changed;
    if (!changed || FScaleFixed) return;
    const double scale = CompositorScale();
    if (scale == FScale) return;
    FScale = scale;
    FSeat.ScaleChanged();
    Event e;
    e.type = Event::Type::ScaleChanged;
    e.time = Now();
    FWl->Queue().push_back(e);
}

// Events that have arrived are read and dispatched; nothing waits.
void WaylandBackend::ReadWithoutWaiting() {
    wl_display* display = FWl->Display();
    if (wl_display_dispatch_pending(display) < 0) ConnectionLost();
    if (wl_display_prepare_read(display) == 0) {
        wl_display_flush(display);
        pollfd ready{FWl->Fd(), POLLIN, 0};
        if (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
            if (wl_display_read_events(display) < 0) ConnectionLost();
        } else {
            wl_display_cancel_read(display);
        }
    }
    if (wl_display_dispatch_pending(display) < 0) ConnectionLost();
    AfterDispatch();
}

// The display's descriptor, the caller's and the nearest of deadline and key repeat. What
// arrives without making an Event (a frame callback, a buffer released, a configure) is handled
// and the wait goes on; a ready descriptor of the caller's ends it.
void WaylandBackend::WaitWith(std::optional<TimeMs> deadline, std::span<WaitFd> fds) {
    wl_display* display = FWl->Display();
    std::deque<Event>& queue = FWl->Queue();
    std::vector<pollfd>& polled = FPolled;  // kept: the loop waits without allocating
    polled.resize(1 + fds.size());
    for (size_t i = 0; i < fds.size(); ++i) {
        fds[i].revents = 0;
        polled[i + 1] = {fds[i].fd, fds[i].events, 0};
    }
    for (;;) {
        if (wl_display_dispatch_pending(display) < 0) ConnectionLost();
        AfterDispatch();
        if (!queue.empty()) return;
        std::optional<TimeMs> until = deadline;
        if (const std::optional<TimeMs> repeat = FSeat.NextRepeat(); repeat && (!until || *repeat < *until))
            until = repeat;
        int timeout = -1;
        if (until) {
            const TimeMs left = *until - Now();
            if (left <= 0) return;
            timeout = int(std::min<TimeMs>(left, INT_MAX));
        }
        if (wl_display_prepare_read(display) != 0) continue;  // events came meanwhile: dispatch them
        // A full socket is written as the compositor reads it, within the same wait.
        short events = POLLIN;
        if (wl_display_flush(display) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(display);
                ConnectionLost();
            }
            events |= POLLOUT;
        }
        polled[0] = {FWl->Fd(), events, 0};
        const int ready = poll(polled.data(), polled.size(), timeout);
        if (ready > 0 && (polled[0].revents & POLLIN)) {
            if (wl_display_read_events(display) < 0) ConnectionLost();
        } else {
            wl_display_cancel_read(display);
            if (ready > 0 && (polled[0].revents & (POLLERR | POLLHUP))) ConnectionLost();
        }
        if (ready < 0 && errno != EINTR) return;
        bool theirs = false;
        for (size_t i = 0; i < fds.size(); ++i) {
            fds[i].revents = polled[i + 1].revents;
            theirs = theirs || fds[i].revents != 0;
        }
        if (wl_display_dispatch_pending(display) < 0) ConnectionLost();
        AfterDispatch();
        if (theirs || !queue.empty()) return;
    }
}

// As Xlib does when its server goes: the program cannot go on without its windows.
void WaylandBackend::ConnectionLost() {
    const int error = wl_display_get_error(FWl->Display());
    std::fprintf(stderr, "The connection to the Wayland compositor was lost%s%s\n", error ? ": " : "",
                 error ? std::strerror(error) : "");
    std::exit(1);
}

}  // namespace

std::unique_ptr<Backend> CreateWaylandBackend(std::string* why) {
    auto connection = wl::Connection::Open(why);
    if (!connection) return nullptr;
    return std::make_unique<WaylandBackend>(std::move(connection));
}

}  // namespace plat

}  // namespace orbel
