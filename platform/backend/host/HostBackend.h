#pragma once
// The host backend: the window layer's top-level windows are shown by widgets of another toolkit
// (HostToolkit.h). It keeps each window's pixels as last presented (the host paints from them in
// its own paint, whenever it likes), queues the input the host hands it, makes popups through the
// toolkit, and tells the time by the toolkit's clock. It never waits itself: the host session
// (hosts/common/HostSession.h) runs the layer's turns from the host's loop.
#include <deque>
#include <map>
#include <memory>

#include "platform/backend/Backend.h"
#include "platform/backend/host/HostToolkit.h"

namespace orbel {

namespace plat {

class HostBackend : public Backend {
public:
    explicit HostBackend(std::unique_ptr<HostToolkit> toolkit);
    ~HostBackend() override;

    HostToolkit& Toolkit() { return *FToolkit; }

    // ---- what the host glue uses (through the session)
    // The view that shows window from now on (none: no view); it is told the whole window changed.
    void Attach(WindowId window, HostView* view);
    // The window's pixels as last presented: client (0, 0) at (0, 0); none for an unknown window.
    const Surface* Pixels(WindowId window) const;
    // Queues the host's input for window, stamped with the clock's time.
    void Post(WindowId window, const HostInput& input);
    bool HasPendingEvents() const { return !FQueue.empty(); }

    // ---- Backend
    WindowId CreateWindow(const WindowParams& params) override;
    void ShowWindow(WindowId window, bool show) override;
    void DestroyWindow(WindowId window) override;
    void SetTitle(WindowId window, std::string_view title) override;
    void Present(WindowId window, const Surface& buffer, const TRect& area) override;
    TPoint ClientOrigin(WindowId window) override;
    TRect DesktopRect() override { return FToolkit->DesktopRect(); }
    void Activate(WindowId window) override;
    void ResizeWindow(WindowId window, int32_t clientWidth, int32_t clientHeight) override;
    void SetPointerShape(WindowId window, PointerShape shape) override;
    double ScreenScale() override { return FToolkit->ScreenScale(); }
    WindowId CreatePopup(const PopupParams& params) override;
    void UpdatePopup(WindowId popup, const Surface& image, const TRect& screenRect, uint8_t opacity,
                     std::span<const OwnPixels> beneath = {}) override;
    bool NextEvent(Event& out) override;
    void Wait(std::optional<TimeMs> deadline) override;
    TimeMs Now() override { return FToolkit->Now(); }
    void Flush() override {}

private:
    struct Window {
        Surface pixels;
        HostView* view = nullptr;
        bool shown = false;
    };
    std::unique_ptr<HostToolkit> FToolkit;
    WindowId FNextId = 1;
    std::map<WindowId, Window> FWindows;
    std::map<WindowId, std::unique_ptr<HostPopup>> FPopups;
    std::deque<Event> FQueue;
};

}  // namespace plat

}  // namespace orbel
