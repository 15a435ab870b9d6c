#pragma once
// The window system under the controls: window records (what an HWND points to), window
// classes, the retained back buffer of each top-level window, focus, capture, events turned into
// messages, timers (an id and a callback) on the backend's clock, and the paint-and-present
// cycle that runs when the loop goes idle. It knows windows only: the controls and forms above
// it own windows through plat::WindowOwner and learn of everything through messages (a close
// request is WM_CLOSE, a new scale WL_SCALECHANGED, activation WM_ACTIVATE, each sent to the
// owner of the top-level window concerned) and the hooks below (OnIdle, OnUserInput), which
// several parties may subscribe to. The backend stays below: the verbs here are all the layers
// above need of it. One instance serves the whole program (WS()).
//
// Sections: hooks - records - creation and destruction - painting - input routing - timers -
// the loop
#include <algorithm>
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

// Handlers that several parties add, run in the order they were added. A handler may add or
// remove handlers, itself included, while it runs: one removed does not run later in that round,
// one added runs from the next round on.
class Hooks {
public:
    using Id = uint64_t;  // 0 is no handler
    Id Add(std::function<void()> handler) {
        FHandlers.push_back({++FLastId, std::make_shared<const std::function<void()>>(std::move(handler))});
        return FLastId;
    }
    void Remove(Id id) {
        std::erase_if(FHandlers, [id](const Handler& h) { return h.id == id; });
    }
    void Run() {
        // Handlers are kept in the order of their ids; each step looks up the first one after the
        // one that ran last, so removals during a call skip nothing and repeat nothing.
        const Id last = FLastId;
        for (Id after = 0;;) {
            const auto next = std::upper_bound(FHandlers.begin(), FHandlers.end(), after,
                                               [](Id id, const Handler& h) { return id < h.id; });
            if (next == FHandlers.end() || next->id > last) return;
            after = next->id;
            const auto call = next->call;  // held for the call: the handler may remove itself
            (*call)();
        }
    }

private:
    struct Handler {
        Id id;
        std::shared_ptr<const std::function<void()>> call;
    };
    std::vector<Handler> FHandlers;
    Id FLastId = 0;
};

class WindowSystem {
public:
    explicit WindowSystem(std::unique_ptr<Backend> backend);
    ~WindowSystem();

    // The backend itself, for tests that drive the headless backend (injected input, the virtual
    // clock, what was presented). The layers above use the verbs below instead.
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
    bool IsVisible(HWND w) const { return IsWindow(w) && w->visible; }  // itself, whatever its ancestors
    bool IsLayered(HWND w) const { return IsWindow(w) && w->IsLayered(); }
    // In its parent's client area; a top-level window: its client area on the screen as last
    // placed (a layered one: where its last image went).
    TRect BoundsOf(HWND w) const { return IsWindow(w) ? w->bounds : TRect{}; }
    // The object that takes the window's messages; none for windows made by class.
    WindowOwner* OwnerOf(HWND w) const { return IsWindow(w) ? w->owner : nullptr; }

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
    // Asks the window system to give the keyboard focus to a top-level window; its owner hears
    // WM_ACTIVATE when that happens.
    void Activate(HWND top);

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
    // One turn, the same for every loop (the application's, the message box's, a foreign
    // toolkit's): one pending event or due timer is handled; when there was none, the idle work
    // is done, and then with Wait::Yes, unless `stop` (asked after the idle work) says so, the
    // turn waits for work. True: it handled an event or a timer; false: it went idle.
    // A foreign loop runs Turn(Wait::No) until it returns false, then sleeps until NextDeadline()
    // or until its own input arrives.
    enum class Wait : uint8_t { No, Yes };
    bool Turn(Wait wait, const std::function<bool()>& stop = {});
    // The parts of a turn. Handles one pending event or one due timer; false when there was none.
    bool ProcessOne();
    // The loop's idle work: OnIdle, painting what is invalid, presenting what changed.
    void Idle();
    // Blocks until an event arrives, the next timer is due or a loop source has work.
    void WaitForWork();
    // Whether events can come from outside (a person, a window manager): a loop with nothing to
    // wait for on a window system that has none ends after its first idle turn.
    bool Interactive() const { return FBackend->Interactive(); }
    // Turns that never wait until nothing is pending: every pending event and due timer, then the
    // idle work. For a loop that is not ours (a host toolkit's), which comes back at NextDeadline().
    void TurnWithoutWaiting();
    // Sources are not owned; one may remove itself (or another) while it is dispatched.
    void AddSource(LoopSource* source);
    void RemoveSource(LoopSource* source);
    // The active top-level window; it and the one before hear WM_ACTIVATE when it changes.
    HWND ActiveWindow() const { return FActive; }
    // A request to close a top-level window (the window manager's close button) reaches its
    // owner as WM_CLOSE.
    // Run first when the loop goes idle; the control layer tracks the pointer here.
    Hooks OnIdle;
    // Run before a button press is delivered, once the pointer's place is known: the control
    // layer brings the control under the pointer up to date here, so that a press queued right
    // behind a move finds the move heard, as when the loop went idle between the two.
    Hooks OnPointerSettled;
    // Run before a button press or a key press is delivered; the control layer hides the hint
    // here.
    Hooks OnUserInput;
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
    // A new scale for the program: the owner of each top-level window hears WL_SCALECHANGED
    // (a form lays out and repaints).
    void SetScale(double scale);
    // The top-level windows, in the order they were made.
    const std::vector<HWND>& TopLevels() const { return FTopLevels; }
    // The desktop's work area in screen coordinates.
    TRect DesktopRect() { return FBackend->DesktopRect(); }
    // The accessibility bus address the desktop published on the display, for programs that
    // reach no session bus; empty when none.
    std::string AccessibilityBusAddress() { return FBackend->AccessibilityBusAddress(); }

    // ---- modal windows
    // While a modal window is up (the message box), the other top-level windows take no button
    // presses and no close requests. Modal windows nest: the last one begun is the one up; one
    // that ends or is destroyed gives the place back to the one before.
    HWND ModalWindow() const { return FModal.empty() ? nullptr : FModal.back(); }
    void BeginModal(HWND top);
    void EndModal(HWND top) { std::erase(FModal, top); }

private:
    WindowRecord* NewRecord();
    void Unlink(HWND w);
    HWND RecordOfNative(WindowId id) const;
    HWND HitTest(HWND top, TPoint p) const;
    void HandleEvent(const Event& e);
    void Deliver(const Event& e);
    void PointerMoved(HWND top, TPoint p);
    void PointerButton(const Event& e);
    void SettlePointer(const Event& e);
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
    std::vector<HWND> FModal;  // the modal windows, the one up last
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
