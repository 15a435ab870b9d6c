#pragma once
// The headless backend: windows are pixel buffers, input is injected by tests, and time is a
// virtual clock that only moves when told to. Everything it is asked to do is recorded so that
// tests can look at what a person would have seen: presented window content, popup frames.
#include <deque>
#include <map>
#include <vector>

#include "platform/backend/Backend.h"

namespace orbel {

namespace plat {

class HeadlessBackend : public Backend {
public:
    // scale: the screen's scale this backend reports (device pixels per 96-dpi unit).
    explicit HeadlessBackend(double scale = 1.0);
    ~HeadlessBackend() override;

    // ---- what was asked of it
    struct Window {
        WindowParams params;
        bool shown = false;
        bool destroyed = false;
        Surface screen;        // what has been presented
        int presents = 0;
        int resizeRequests = 0;  // how often the layer asked for a new size
        PointerShape pointer = PointerShape::Arrow;
        int pointerChanges = 0;  // how often the layer set the shape
    };
    struct PopupFrame {
        WindowId popup;
        TRect rect;            // on the screen
        uint8_t opacity;
        Surface image;
        TimeMs time;
    };
    struct Popup {
        PopupParams params;
        bool destroyed = false;
        std::vector<PopupFrame> frames;
    };
    const Window* FindWindow(WindowId id) const;
    const Popup* FindPopup(WindowId id) const;
    const std::map<WindowId, Popup>& Popups() const { return FPopups; }
    // Popups created and not yet destroyed.
    int LivePopups() const;
    int LiveWindows() const;
    // Every popup frame of every popup, in the order they were set.
    const std::vector<PopupFrame>& AllFrames() const { return FAllFrames; }
    void ClearFrames() { FAllFrames.clear(); }
    // Off: popup frames are counted but not kept (long runs, benchmarks).
    bool KeepFrames = true;
    int FramesSet = 0;

    // ---- input and time
    void Inject(Event e);             // stamped with the current virtual time
    void SetTime(TimeMs now) { FNow = now; }
    void Advance(TimeMs ms) { FNow += ms; }
    bool HasPendingEvents() const { return !FQueue.empty(); }
    TRect Desktop{0, 0, 1280, 1024};
    // The screen's scale changes while running (as a change of Xft.dpi would): ScaleChanged.
    void ChangeScreenScale(double scale);
    // The user drags the window's border (the window manager resizes it): Resized.
    void ResizeByUser(WindowId window, int32_t clientWidth, int32_t clientHeight);

    // ---- Backend
    WindowId CreateWindow(const WindowParams& params) override;
    void ShowWindow(WindowId window, bool show) override;
    void DestroyWindow(WindowId window) override;
    void SetTitle(WindowId window, std::string_view title) override;
    void Present(WindowId window, const Surface& buffer, const TRect& area) override;
    TPoint ClientOrigin(WindowId window) override;
    TRect DesktopRect() override { return Desktop; }
    void Activate(WindowId window) override;
    void ResizeWindow(WindowId window, int32_t clientWidth, int32_t clientHeight) override;
    void SetPointerShape(WindowId window, PointerShape shape) override;
    double ScreenScale() override { return FScale; }
    WindowId CreatePopup(const PopupParams& params) override;
    void UpdatePopup(WindowId popup, const Surface& image, const TRect& screenRect, uint8_t opacity,
                     std::span<const OwnPixels> beneath = {}) override;
    bool NextEvent(Event& out) override;
    // Nothing else can happen while the loop waits: time jumps to the deadline, if any.
    void Wait(std::optional<TimeMs> deadline) override;
    TimeMs Now() override { return FNow; }
    void Flush() override {}
    bool Interactive() const override { return false; }

    WindowId ActiveWindow() const { return FActive; }

private:
    double FScale;
    WindowId FNextId = 1;
    TimeMs FNow = 0;
    WindowId FActive = 0;
    std::map<WindowId, Window> FWindows;
    std::map<WindowId, Popup> FPopups;
    std::map<WindowId, TRect> FPopupRects;
    std::vector<PopupFrame> FAllFrames;
    std::deque<Event> FQueue;
};

}  // namespace plat

}  // namespace orbel
