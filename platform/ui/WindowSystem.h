#pragma once
// The window system under the controls: window records (what an HWND points to), window
// classes, the retained back buffer of each top-level window, focus, capture, events turned into
// messages, timers (an id and a callback) on the backend's clock, and the paint-and-present
// cycle that runs when the loop goes idle. It knows windows only: the controls and forms above
// it own windows through plat::WindowOwner and learn of everything through messages and the
// hooks below (OnIdle, OnUserInput, OnCloseRequest). One instance serves the whole program (WS()).
//
// Sections: records - creation and destruction - painting - input routing - timers - idle
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/graphics/Gdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Windows.h"

namespace orbel {

namespace plat {

struct WindowRecord {
    std::string className;
    std::string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    WNDPROC proc = nullptr;          // windows made by CreateWindowExA
    WindowOwner* owner = nullptr;    // windows of controls: their owner gets the messages
    WindowRecord* parent = nullptr;
    std::vector<WindowRecord*> children;
    TRect bounds;                    // in the parent's client area; top-level: client area on screen
    bool visible = false;
    bool trackLeave = false;         // a WM_MOUSELEAVE is asked for

    // Top-level windows.
    WindowId native = 0;
    std::unique_ptr<Surface> buffer;  // retained back buffer; layered windows have none
    TRect dirty;                      // drawn but not yet presented
    TRect invalid;                    // needs painting
    HWND lastFocus = nullptr;         // the focus to give back on activation
    std::optional<PointerShape> pointer;  // the shape set over it; none: never set

    bool IsTopLevel() const { return parent == nullptr; }
    bool IsLayered() const { return (exStyle & 0x80000u) != 0; }
};

// A device context that draws into a top-level window's back buffer, limited to one window.
class WindowDC : public TDeviceContext {
public:
    explicit WindowDC(plat::Surface& buffer) : TDeviceContext(buffer) {}
};

// Work the loop waits for besides windows and timers: descriptors of another connection (the
// accessibility bus). Prepare runs before each wait, Dispatch after a wait in which one of its
// descriptors was ready or its deadline came.
class LoopSource {
public:
    virtual ~LoopSource() = default;
    virtual void Prepare(std::vector<WaitFd>& fds, std::optional<TimeMs>& deadline) = 0;
    virtual void Dispatch() = 0;
};

class WindowSystem {
public:
    explicit WindowSystem(std::unique_ptr<Backend> backend);
    ~WindowSystem();

    Backend& GetBackend() { return *FBackend; }

    // ---- records
    bool IsWindow(HWND w) const { return w && FLive.count(w) != 0; }
    HWND TopLevelOf(HWND w) const;
    // The backend's window behind a top-level window; 0 for none.
    WindowId NativeWindow(HWND top) const { return IsWindow(top) ? top->native : 0; }
    // The window's client origin in its top-level window's client coordinates.
    TPoint OriginInTopLevel(HWND w) const;
    // The part of the top-level's buffer the window may draw on (itself within its ancestors).
    TRect VisibleRect(HWND w) const;
    bool IsShowing(HWND w) const;  // it and all its ancestors are visible

    // ---- creation and destruction
    // A window that owner takes the messages of, inside parent; it hears of its creation from
    // its owner, not from here.
    HWND CreateChildWindow(WindowOwner* owner, const std::string& className, HWND parent, const TRect& bounds,
                           bool visible);
    HWND CreateTopLevel(WindowOwner* owner, const std::string& className, const WindowParams& params,
                        const TRect& screenClient);
    HWND CreateClassWindow(uint32_t exStyle, const std::string& className, const std::string& title, uint32_t style,
                           const TRect& bounds, HWND parent);
    // A layered popup of the layer's own (the hint window): no owner, no class procedure; it
    // shows what UpdateLayered gives it.
    HWND CreatePopup(const PopupParams& params);
    void Destroy(HWND w);
    bool RegisterWindowClass(const WNDCLASSEXA& wc);
    const WNDCLASSEXA* FindWindowClass(const std::string& name) const;
    LRESULT Send(HWND w, uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);

    void SetBounds(HWND w, const TRect& bounds);
    void SetVisible(HWND w, bool visible);
    void SetTitle(HWND w, const std::string& title);
    void UpdateLayered(HWND w, const Surface& image, const TRect& screenRect, uint8_t opacity);
    TPoint ClientToScreen(HWND w, TPoint p);

    // ---- painting
    void Invalidate(HWND w);                 // the whole window, painted when idle
    void MarkDirty(HWND w);                  // drawn into the buffer; presented when idle
    // Points dc at the window's part of its top-level's buffer (origin and clip).
    void PrepareDC(HWND w, TDeviceContext& dc) const;
    Surface* BufferOf(HWND w);

    // ---- focus, capture, pointer
    HWND Focus() const { return FFocus; }
    HWND SetFocus(HWND w);
    // Gives the focus back to the window of top that had it when top lost the activation
    // (what a window does on WL_PLACEFOCUS unless its owner places the focus itself).
    void RestoreFocus(HWND top);
    HWND Capture() const { return FCapture; }
    HWND SetCapture(HWND w);
    void ReleaseCapture();
    void TrackLeave(HWND w) { if (IsWindow(w)) w->trackLeave = true; }
    // The pointer's window and position in its top-level's client area; none when it is
    // outside the application's windows.
    HWND PointerTopLevel() const { return FPointerTop; }
    TPoint PointerPos() const { return FPointerPos; }
    // The pointer's shape over a top-level window; the backend hears only of changes.
    void SetPointerShape(HWND top, PointerShape shape);

    // ---- timers: an id and a callback, due every intervalMs from now
    using TimerId = uint64_t;  // 0 is no timer; ids are unique for the whole program
    TimerId SetTimer(int64_t intervalMs, std::function<void()> onDue);
    void KillTimer(TimerId id);
    std::optional<TimeMs> NextDeadline() const;
    TimeMs Now() { return FBackend->Now(); }

    // ---- the loop
    // Handles one pending event or one due timer; false when there was none.
    bool ProcessOne();
    // The loop's idle work: OnIdle, painting what is invalid, presenting what changed.
    void Idle();
    // Blocks until an event arrives, the next timer is due or a loop source has work.
    void WaitForWork();
    // One turn that never waits: every pending event and due timer, then the idle work. For a
    // loop that is not ours (a host toolkit's), which comes back at NextDeadline().
    void TurnWithoutWaiting();
    // Sources are not owned; one may remove itself (or another) while it is dispatched.
    void AddSource(LoopSource* source);
    void RemoveSource(LoopSource* source);
    // The active top-level window; it and the one before hear WM_ACTIVATE when it changes.
    HWND ActiveWindow() const { return FActive; }
    // Asked to close a top-level window (the window manager's close button); set by the application.
    std::function<void(HWND)> OnCloseRequest;
    // Runs first when the loop goes idle; the control layer tracks the pointer here.
    std::function<void()> OnIdle;
    // Runs before a button press or a key press is delivered; the control layer hides the hint
    // here.
    std::function<void()> OnUserInput;
    // Sees each key event before anything else does (the accessibility bridge passes it to the
    // screen reader first). True: it holds the event and later hands it back through
    // DeliverKey, or drops it; false: the key is delivered now.
    std::function<bool(const Event&)> OnKeyFilter;
    // Delivers a key event that OnKeyFilter held (to a window that may be gone by now).
    void DeliverKey(const Event& e);

    // ---- scale: device pixels per 96-dpi unit, one for the whole program
    // The screen's scale when the window system was made, changed by SetScale (the user's zoom)
    // and by the screen (ScaleChanged, a new Xft.dpi).
    double Scale() const { return FScale; }
    double ScreenScale() { return FBackend->ScreenScale(); }
    // A new scale for the program; OnScaleChanged then lays out and repaints every form.
    void SetScale(double scale);
    std::function<void(double)> OnScaleChanged;
    // The top-level windows, in the order they were made.
    const std::vector<HWND>& TopLevels() const { return FTopLevels; }
    // While a modal window is up (the message box), the other top-level windows take no button
    // presses and no close requests.
    HWND ModalWindow() const { return FModal; }
    void SetModalWindow(HWND w) { FModal = IsWindow(w) ? w : nullptr; }

private:
    WindowRecord* NewRecord();
    void Unlink(HWND w);
    HWND RecordOfNative(WindowId id) const;
    HWND HitTest(HWND top, TPoint p) const;
    void HandleEvent(const Event& e);
    void Deliver(const Event& e);
    void PointerMoved(HWND top, TPoint p);
    void PointerButton(const Event& e);
    void Key(const Event& e);
    void Activation(HWND top, bool active);
    void Resized(HWND top, int32_t width, int32_t height);
    void PaintInvalid(HWND top);
    void PaintTree(HWND w, const TRect& area);
    void PresentDirty(HWND top);
    bool FireDueTimer();
    void SetActive(HWND top);

    std::unique_ptr<Backend> FBackend;
    double FScale = 1.0;
    std::set<HWND> FLive;
    std::vector<std::unique_ptr<WindowRecord>> FRecords;
    std::vector<HWND> FTopLevels;
    std::map<std::string, WNDCLASSEXA> FClasses;
    std::map<std::string, std::string> FClassNames;  // keeps the registered names alive
    HWND FFocus = nullptr;
    HWND FActive = nullptr;
    HWND FCapture = nullptr;
    HWND FPointerTop = nullptr;
    HWND FModal = nullptr;
    TPoint FPointerPos;
    std::optional<TRect> FPaintArea;  // while the paint cycle runs: the area it paints

    // Double-click recognition: the last press.
    struct LastPress {
        HWND window = nullptr;
        MouseButton button = MouseButton::Left;
        TPoint pos;
        TimeMs time = 0;
        bool wasDouble = false;
    } FLastPress;

    struct Timer {
        TimerId id;
        int64_t interval;
        TimeMs due;
        std::function<void()> onDue;
    };
    std::vector<Timer> FTimers;

    std::vector<LoopSource*> FSources;
    std::vector<WaitFd> FSourceFds;
    std::vector<size_t> FSourceFdCount;  // how many of FSourceFds each source added
};

// The program's window system; made on first use with the headless backend unless the
// application chose one (see BackendChoice.h).
WindowSystem& WS();
bool HasWindowSystem();
void InstallWindowSystem(std::unique_ptr<Backend> backend);
void RemoveWindowSystem();

}  // namespace plat

}  // namespace orbel
