// Sections: the instance - records - creation and destruction - painting - focus and capture -
// input routing - timers - the loop
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backend/BackendChoice.h"
#include "platform/core/ProgramObjects.h"
#include "platform/graphics/TextEngine.h"

namespace orbel {

namespace plat {

// ---- The instance -----------------------------------------------------------------------------

namespace {
std::unique_ptr<WindowSystem>& Instance() { return ProgramObject<std::unique_ptr<WindowSystem>>(); }

// Double clicks: two presses of one button on one window within this time and distance.
constexpr TimeMs kDoubleClickTime = 500;
constexpr int32_t kDoubleClickDistance = 2;
}  // namespace

WindowSystem& WS() {
    if (!Instance()) InstallWindowSystem(CreateHeadlessBackend());
    return *Instance();
}

bool HasWindowSystem() { return Instance() != nullptr; }

void InstallWindowSystem(std::unique_ptr<Backend> backend) {
    Instance().reset();
    Instance() = std::make_unique<WindowSystem>(std::move(backend));
}

void RemoveWindowSystem() { Instance().reset(); }

WindowSystem::WindowSystem(std::unique_ptr<Backend> backend)
    : FBackend(std::move(backend)), FScale(FBackend->ScreenScale()) {}

// A layout that cannot be had at the new scale (a window beyond the surface limits) raises; the
// program then goes back to the scale it had, and every window is told again, laid out as before.
void WindowSystem::SetScale(double scale) {
    if (scale == FScale) return;
    const double previous = FScale;
    const auto tell = [this] {
        const std::vector<HWND> tops = FTopLevels;  // an owner may make or destroy windows
        for (HWND top : tops) Send(top, WL_SCALECHANGED);
    };
    FScale = scale;
    try {
        tell();
    } catch (...) {
        FScale = previous;
        tell();
        throw;
    }
}

WindowSystem::~WindowSystem() {
    // Windows still open (a control that outlives the window system) lose their records only.
    for (HWND w : FTopLevels)
        if (w->native) FBackend->DestroyWindow(w->native);
}

// ---- Records ----------------------------------------------------------------------------------

HWND WindowSystem::TopLevelOf(HWND w) const {
    while (w && w->parent) w = w->parent;
    return w;
}

TPoint WindowSystem::OriginInTopLevel(HWND w) const {
    TPoint p;
    for (; w && w->parent; w = w->parent) {
        p.X += w->bounds.Left;
        p.Y += w->bounds.Top;
    }
    return p;
}

// A hidden window, or one inside a hidden window, has no part of the buffer: what it paints
// shows nowhere. The top-level window's own visibility does not count, so that controls can
// paint into the buffer of a form that is not shown yet.
TRect WindowSystem::VisibleRect(HWND w) const {
    HWND top = TopLevelOf(w);
    TRect r = top && top->buffer ? top->buffer->Bounds() : TRect{};
    for (HWND a = w; a && a->parent; a = a->parent) {
        if (!a->visible) return {};
        const TPoint o = OriginInTopLevel(a);
        r = r.Intersect({o.X, o.Y, o.X + a->bounds.Width(), o.Y + a->bounds.Height()});
    }
    return r;
}

bool WindowSystem::IsShowing(HWND w) const {
    for (; w; w = w->parent)
        if (!w->visible) return false;
    return true;
}

Surface* WindowSystem::BufferOf(HWND w) {
    HWND top = TopLevelOf(w);
    return top ? top->buffer.get() : nullptr;
}

HWND WindowSystem::RecordOfNative(WindowId id) const {
    for (HWND w : FTopLevels)
        if (w->native == id) return w;
    return nullptr;
}

// ---- Creation and destruction -----------------------------------------------------------------

WindowRecord* WindowSystem::NewRecord() {
    FRecords.push_back(std::make_unique<WindowRecord>());
    HWND w = FRecords.back().get();
    FLive.insert(w);
    return w;
}

HWND WindowSystem::CreateChildWindow(WindowOwner* owner, const std::string& className, HWND parent,
                                     const TRect& bounds, bool visible) {
    HWND w = NewRecord();
    w->className = className;
    w->owner = owner;
    w->parent = parent;
    w->bounds = bounds;
    w->visible = visible;
    parent->children.push_back(w);
    if (IsShowing(w)) Invalidate(w);
    return w;
}

HWND WindowSystem::CreateTopLevel(WindowOwner* owner, const std::string& className, const WindowParams& params,
                                  const TRect& screenClient) {
    // Refused before anything exists: the back buffer would be this large.
    CheckSurfaceSize("The window's client area", params.clientWidth, params.clientHeight);
    HWND w = NewRecord();
    w->className = className;
    w->title = params.title;
    w->owner = owner;
    w->bounds = screenClient;
    w->native = FBackend->CreateWindow(params);
    w->buffer = std::make_unique<Surface>(screenClient.Width(), screenClient.Height());
    FTopLevels.push_back(w);
    return w;
}

HWND WindowSystem::CreateClassWindow(uint32_t exStyle, const std::string& className, const std::string& title,
                                     uint32_t style, const TRect& bounds, HWND parent) {
    const WNDCLASSEXA* wc = FindWindowClass(className);
    if (!wc || (parent && !IsWindow(parent))) return nullptr;
    HWND w = NewRecord();
    w->className = className;
    w->title = title;
    w->style = style;
    w->exStyle = exStyle;
    w->proc = wc->lpfnWndProc;
    w->bounds = bounds;
    w->parent = parent;
    if (parent) {
        parent->children.push_back(w);
    } else {
        if (w->IsLayered()) {
            w->native = FBackend->CreatePopup({className, title});
        } else {
            WindowParams params;
            params.title = title;
            params.clientWidth = bounds.Width();
            params.clientHeight = bounds.Height();
            params.position = {bounds.Left, bounds.Top};
            params.className = className;
            w->native = FBackend->CreateWindow(params);
            w->buffer = std::make_unique<Surface>(bounds.Width(), bounds.Height());
        }
        FTopLevels.push_back(w);
    }
    Send(w, WM_NCCREATE);
    Send(w, WM_CREATE);
    return w;
}

HWND WindowSystem::CreatePopup(const PopupParams& params) {
    HWND w = NewRecord();
    w->className = params.className;
    w->title = params.title;
    w->exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;
    w->native = FBackend->CreatePopup(params);
    FTopLevels.push_back(w);
    return w;
}

void WindowSystem::Destroy(HWND w) {
    if (!IsWindow(w)) return;
    while (!w->children.empty()) Destroy(w->children.back());
    if (FFocus == w) {
        FFocus = nullptr;
        Send(w, WM_KILLFOCUS);
    }
    if (w->proc) Send(w, WM_DESTROY);
    if (!IsWindow(w)) return;  // the handler destroyed it already
    Unlink(w);
}

void WindowSystem::Unlink(HWND w) {
    if (FCapture == w) FCapture = nullptr;
    if (FFocus == w) FFocus = nullptr;
    if (FActive == w) FActive = nullptr;
    if (FPointerTop == w) FPointerTop = nullptr;
    std::erase(FModal, w);
    if (FLastPress.window == w) FLastPress = {};
    for (HWND top : FTopLevels)
        if (top->lastFocus == w) top->lastFocus = nullptr;
    // Windows usually go last first, so the lists are searched from the end: destroying N
    // windows then costs N steps, not N^2.
    if (w->parent) {
        auto child = std::find(w->parent->children.rbegin(), w->parent->children.rend(), w);
        if (child != w->parent->children.rend()) w->parent->children.erase(std::next(child).base());
        if (w->visible && IsShowing(w->parent)) Invalidate(w->parent);
    }
    if (w->native) FBackend->DestroyWindow(w->native);
    std::erase(FTopLevels, w);
    FLive.erase(w);
    auto record = std::find_if(FRecords.rbegin(), FRecords.rend(), [w](const auto& r) { return r.get() == w; });
    if (record != FRecords.rend()) FRecords.erase(std::next(record).base());
}

bool WindowSystem::RegisterWindowClass(const WNDCLASSEXA& wc) {
    if (!wc.lpszClassName || !wc.lpfnWndProc) return false;
    const std::string name = wc.lpszClassName;
    if (FClasses.count(name)) return false;
    WNDCLASSEXA copy = wc;
    FClassNames[name] = name;
    copy.lpszClassName = FClassNames[name].c_str();
    copy.lpszMenuName = nullptr;
    FClasses[name] = copy;
    return true;
}

const WNDCLASSEXA* WindowSystem::FindWindowClass(const std::string& name) const {
    auto it = FClasses.find(name);
    return it == FClasses.end() ? nullptr : &it->second;
}

LRESULT WindowSystem::Send(HWND w, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(w)) return 0;
    if (w->owner) return w->owner->HandleWindowMessage(msg, wParam, lParam);
    if (w->proc) return w->proc(w, msg, wParam, lParam);
    return 0;
}

void WindowSystem::SetBounds(HWND w, const TRect& bounds) {
    if (!IsWindow(w)) return;
    if (w->parent && w->visible) Invalidate(w->parent);
    if (w->IsTopLevel()) {
        const bool resized = bounds.Width() != w->bounds.Width() || bounds.Height() != w->bounds.Height();
        if (w->buffer) w->buffer->Resize(bounds.Width(), bounds.Height());  // refuses a size too large
        w->bounds = {w->bounds.Left, w->bounds.Top, w->bounds.Left + bounds.Width(), w->bounds.Top + bounds.Height()};
        if (resized && w->native && !w->IsLayered()) FBackend->ResizeWindow(w->native, bounds.Width(), bounds.Height());
    } else {
        w->bounds = bounds;
    }
    Invalidate(w);
}

void WindowSystem::SetVisible(HWND w, bool visible) {
    if (!IsWindow(w) || w->visible == visible) return;
    w->visible = visible;
    if (w->parent) return Invalidate(w->parent);
    const bool native = w->native && !w->IsLayered();
    if (visible) Invalidate(w);
    if (visible && native && w->buffer) {
        // The first frame is drawn whole and handed to the backend before the window appears,
        // which shows it with the window: no empty or half-drawn window is ever on the screen.
        try {
            PaintInvalid(w);
            w->dirty = w->buffer->Bounds();
            PresentDirty(w);
        } catch (...) {
            FBackend->ShowWindow(w->native, true);
            Invalidate(w);
            throw;
        }
    }
    if (native) FBackend->ShowWindow(w->native, visible);
}

void WindowSystem::SetTitle(HWND w, const std::string& title) {
    if (!IsWindow(w)) return;
    w->title = title;
    if (w->native) FBackend->SetTitle(w->native, title);
}

// A backend that blends the popup itself blends it over the program's own windows as they are
// drawn now (a box beneath that changes its look shows the change at once).
void WindowSystem::UpdateLayered(HWND w, const Surface& image, const TRect& screenRect, uint8_t opacity) {
    if (!IsWindow(w) || !w->native) return;
    w->bounds = screenRect;
    std::vector<OwnPixels> beneath;
    if (!screenRect.IsEmpty())
        for (HWND top : FTopLevels)
            if (top != w && top->visible && top->native && top->buffer && !top->IsLayered())
                beneath.push_back({top->buffer.get(), FBackend->ClientOrigin(top->native)});
    FBackend->UpdatePopup(w->native, image, screenRect, opacity, beneath);
}

void WindowSystem::Activate(HWND top) {
    if (IsWindow(top) && top->native && !top->IsLayered()) FBackend->Activate(top->native);
}

TPoint WindowSystem::ClientToScreen(HWND w, TPoint p) {
    HWND top = TopLevelOf(w);
    if (!top) return p;
    const TPoint o = OriginInTopLevel(w);
    const TPoint base = top->native && !top->IsLayered() ? FBackend->ClientOrigin(top->native)
                                                         : TPoint{top->bounds.Left, top->bounds.Top};
    return {base.X + o.X + p.X, base.Y + o.Y + p.Y};
}

// ---- Painting ---------------------------------------------------------------------------------

void WindowSystem::Invalidate(HWND w) {
    HWND top = TopLevelOf(w);
    if (!top || !top->buffer) return;
    top->invalid = top->invalid.Union(VisibleRect(w));
}

void WindowSystem::MarkDirty(HWND w) {
    HWND top = TopLevelOf(w);
    if (!top || !top->buffer) return;
    top->dirty = top->dirty.Union(VisibleRect(w));
}

void WindowSystem::PrepareDC(HWND w, TDeviceContext& dc) const {
    dc.Origin = OriginInTopLevel(w);
    const TRect visible = VisibleRect(w);
    dc.SetClip(FPaintArea ? visible.Intersect(*FPaintArea) : visible);
}

void WindowSystem::PaintInvalid(HWND top) {
    if (top->invalid.IsEmpty() || !top->visible) return;
    const TRect area = top->invalid;
    top->invalid = {};
    // Erasing and painting both keep to the invalid area, so that the windows that do not meet
    // it (and are not asked to paint) keep their pixels.
    const std::optional<TRect> outer = FPaintArea;
    FPaintArea = outer ? outer->Intersect(area) : area;
    try {
        PaintTree(top, area);
    } catch (...) {
        FPaintArea = outer;
        throw;
    }
    FPaintArea = outer;
}

// Parents paint before their children, so a child's pixels end up on top.
void WindowSystem::PaintTree(HWND w, const TRect& area) {
    if (!IsWindow(w) || !w->visible || VisibleRect(w).Intersect(area).IsEmpty()) return;
    Send(w, WM_ERASEBKGND);
    Send(w, WM_PAINT);
    const std::vector<HWND> children = w->children;  // a handler may change the list
    for (HWND child : children) PaintTree(child, area);
}

void WindowSystem::PresentDirty(HWND top) {
    if (top->dirty.IsEmpty() || !top->visible || !top->native || !top->buffer) return;
    FBackend->Present(top->native, *top->buffer, top->dirty);
    top->dirty = {};
}

// ---- Focus and capture ------------------------------------------------------------------------

// The window that loses the focus hears of it first, then the one that gains it; both before
// this returns.
HWND WindowSystem::SetFocus(HWND w) {
    if (w && !IsWindow(w)) return nullptr;
    HWND old = FFocus;
    if (old == w) return old;
    HWND top = TopLevelOf(w);
    if (top && top != FActive) {
        SetActive(top);
        if (top->native && top->visible) FBackend->Activate(top->native);
    }
    FFocus = w;
    if (old && IsWindow(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w));
    if (w && FFocus == w) Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
    return old;
}

HWND WindowSystem::SetCapture(HWND w) {
    HWND old = FCapture;
    FCapture = IsWindow(w) ? w : nullptr;
    return old;
}

void WindowSystem::ReleaseCapture() { FCapture = nullptr; }

void WindowSystem::BeginModal(HWND top) {
    if (!IsWindow(top)) return;
    std::erase(FModal, top);
    FModal.push_back(top);
}

void WindowSystem::SetActive(HWND top) {
    if (FActive == top) return;
    HWND old = FActive;
    FActive = top;
    if (old && IsWindow(old)) Send(old, WM_ACTIVATE, 0);
    if (top && FActive == top) Send(top, WM_ACTIVATE, 1);
}

void WindowSystem::RestoreFocus(HWND top) {
    if (IsWindow(top) && top->lastFocus) SetFocus(top->lastFocus);
}

// The active window changing is told with WM_ACTIVATE (SetActive). A window the user activated
// that has not the focus yet then hears WL_PLACEFOCUS: its owner places the focus, or
// DefWindowProcA gives back the focus it had when it lost the activation.
void WindowSystem::Activation(HWND top, bool active) {
    if (active) {
        SetActive(top);
        if (TopLevelOf(FFocus) == top) return;
        Send(top, WL_PLACEFOCUS);
    } else if (FActive == top || TopLevelOf(FFocus) == top) {
        HWND old = TopLevelOf(FFocus) == top ? FFocus : nullptr;
        top->lastFocus = old;
        if (old) {
            FFocus = nullptr;
            Send(old, WM_KILLFOCUS);
        }
        if (FActive == top) SetActive(nullptr);
    }
}

// ---- Input routing ----------------------------------------------------------------------------

HWND WindowSystem::HitTest(HWND w, TPoint p) const {
    // p is in w's client coordinates; the last child lies on top.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        HWND c = *it;
        if (c->visible && c->bounds.Contains(p) && !c->IsLayered())
            return HitTest(c, {p.X - c->bounds.Left, p.Y - c->bounds.Top});
    }
    return w;
}

void WindowSystem::HandleEvent(const Event& e) {
    if ((e.type == Event::Type::KeyDown || e.type == Event::Type::KeyUp) && OnKeyFilter) {
        const std::function<bool(const Event&)> filter = OnKeyFilter;  // a copy: it may replace itself
        if (filter(e)) return;
    }
    Deliver(e);
}

void WindowSystem::DeliverKey(const Event& e) {
    if (e.type == Event::Type::KeyDown || e.type == Event::Type::KeyUp) Deliver(e);
}

void WindowSystem::Deliver(const Event& e) {
    if (e.type == Event::Type::ScaleChanged) return SetScale(FBackend->ScreenScale());
    if (e.type == Event::Type::ButtonDown) SettlePointer(e);
    if (e.type == Event::Type::ButtonDown || (e.type == Event::Type::KeyDown && e.key != 0)) OnUserInput.Run();
    HWND top = RecordOfNative(e.window);
    if (!top) return;
    const HWND modal = ModalWindow();
    if (modal && top != modal && (e.type == Event::Type::ButtonDown || e.type == Event::Type::CloseRequest)) return;
    switch (e.type) {
    case Event::Type::Exposed:
        top->dirty = top->dirty.Union(e.area.Intersect(top->buffer ? top->buffer->Bounds() : TRect{}));
        break;
    case Event::Type::CloseRequest: Send(top, WM_CLOSE); break;
    case Event::Type::Motion: {
        PointerMoved(top, {e.x, e.y});
        HWND target = FCapture ? FCapture : HitTest(top, {e.x, e.y});
        const TPoint o = OriginInTopLevel(target);
        Send(target, WM_MOUSEMOVE, e.shift, MakeLParam(e.x - o.X, e.y - o.Y));
        break;
    }
    case Event::Type::PointerLeave:
        if (FPointerTop == top) FPointerTop = nullptr;
        PointerMoved(nullptr, {});
        break;
    case Event::Type::ButtonDown:
    case Event::Type::ButtonUp: PointerButton(e); break;
    case Event::Type::KeyDown:
    case Event::Type::KeyUp: Key(e); break;
    case Event::Type::FocusGained: Activation(top, true); break;
    case Event::Type::FocusLost: Activation(top, false); break;
    case Event::Type::Resized: Resized(top, e.area.Width(), e.area.Height()); break;
    case Event::Type::Wake:
    case Event::Type::ScaleChanged: break;  // handled above: it belongs to no window
    }
}

// Input that queued up while the program was busy can hold a move and the press after it: the
// press must not reach a control before the control has heard the pointer arrive (its enter
// would then come between press and release, and the release would toggle nothing).
void WindowSystem::SettlePointer(const Event& e) {
    HWND top = RecordOfNative(e.window);
    if (!top) return;
    PointerMoved(top, {e.x, e.y});
    OnPointerSettled.Run();
}

// The window manager resized a top-level window: its buffer and bounds follow first, so that the
// owner, laying itself out on WM_SIZE, finds the size it sets already there and asks the backend
// for nothing; then the whole window repaints.
void WindowSystem::Resized(HWND top, int32_t width, int32_t height) {
    if (!top->buffer || (width == top->bounds.Width() && height == top->bounds.Height())) return;
    top->buffer->Resize(width, height);  // refuses a size too large
    top->bounds = {top->bounds.Left, top->bounds.Top, top->bounds.Left + width, top->bounds.Top + height};
    top->dirty = top->dirty.Intersect(top->buffer->Bounds());
    top->invalid = {};
    Invalidate(top);
    Send(top, WM_SIZE, 0, MakeLParam(width, height));
}

void WindowSystem::SetPointerShape(HWND top, PointerShape shape) {
    if (!IsWindow(top) || !top->native || top->IsLayered() || top->pointer == shape) return;
    top->pointer = shape;
    FBackend->SetPointerShape(top->native, shape);
}

// Posts WM_MOUSELEAVE to each window that asked for it and that the pointer is no longer over.
void WindowSystem::PointerMoved(HWND top, TPoint p) {
    if (top) {
        FPointerTop = top;
        FPointerPos = p;
    }
    std::vector<HWND> left;
    for (HWND w : FLive) {
        if (!w->trackLeave) continue;
        const bool inside = top && TopLevelOf(w) == top && VisibleRect(w).Contains(p);
        if (!inside) left.push_back(w);
    }
    for (HWND w : left) {
        w->trackLeave = false;
        Send(w, WM_MOUSELEAVE);
    }
}

void WindowSystem::PointerButton(const Event& e) {
    HWND top = RecordOfNative(e.window);
    const TPoint p{e.x, e.y};
    PointerMoved(top, p);
    HWND target = FCapture ? FCapture : (top->visible && top->buffer && top->buffer->Bounds().Contains(p) ? HitTest(top, p) : nullptr);
    if (!target) return;
    const TPoint o = OriginInTopLevel(target);
    const LPARAM at = MakeLParam(p.X - o.X, p.Y - o.Y);
    const int b = static_cast<int>(e.button);  // 0 left, 1 right, 2 middle
    if (e.type == Event::Type::ButtonDown) {
        const bool isDouble = FLastPress.window == target && FLastPress.button == e.button && !FLastPress.wasDouble &&
                              e.time - FLastPress.time <= kDoubleClickTime &&
                              std::abs(p.X - FLastPress.pos.X) <= kDoubleClickDistance &&
                              std::abs(p.Y - FLastPress.pos.Y) <= kDoubleClickDistance;
        FLastPress = {target, e.button, p, e.time, isDouble};
        static constexpr uint32_t down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static constexpr uint32_t dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
        Send(target, isDouble ? dbl[b] : down[b], e.shift, at);
    } else {
        static constexpr uint32_t up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        Send(target, up[b], e.shift, at);
    }
}

// Keys go to the focused window of the top-level window, or to the top-level window itself. The
// top-level window sees each key first (WL_PREVIEW) and may keep it (a form takes the keys it
// moves the focus with there), or hear it again once the focused window has had it.
void WindowSystem::Key(const Event& e) {
    if (e.key == 0) return;  // a key only assistive technology has a use for
    HWND top = RecordOfNative(e.window);
    HWND target = FFocus && TopLevelOf(FFocus) == top ? FFocus : top;
    const bool alt = (e.shift & ssAlt) != 0;
    const uint32_t msg = e.type == Event::Type::KeyDown ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                                        : (alt ? WM_SYSKEYUP : WM_KEYUP);
    const LRESULT preview = Send(top, WL_PREVIEW + msg, e.key, e.shift);
    if (preview == WL_KEY_KEPT) return;
    Send(target, msg, e.key, e.shift);
    if (preview == WL_KEY_AFTER && IsWindow(top)) Send(top, WL_KEYDONE + msg, e.key, e.shift);
}

// ---- Timers -----------------------------------------------------------------------------------

WindowSystem::TimerId WindowSystem::SetTimer(int64_t intervalMs, std::function<void()> onDue) {
    // Unique across window systems, so that an id kept from a replaced one stops nothing new.
    static TimerId lastId = 0;
    const TimerId id = ++lastId;
    FTimers.push_back({id, intervalMs, Now() + intervalMs, std::move(onDue)});
    return id;
}

void WindowSystem::KillTimer(TimerId id) {
    std::erase_if(FTimers, [id](const Timer& t) { return t.id == id; });
}

std::optional<TimeMs> WindowSystem::NextDeadline() const {
    std::optional<TimeMs> next;
    for (const Timer& t : FTimers)
        if (!next || t.due < *next) next = t.due;
    return next;
}

// The earliest due timer is re-armed from its deadline before its handler runs; a timer that is
// late by more than its interval skips the ticks it missed instead of firing them in a burst.
bool WindowSystem::FireDueTimer() {
    const TimeMs now = Now();
    auto due = std::min_element(FTimers.begin(), FTimers.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due == FTimers.end() || due->due > now) return false;
    due->due += due->interval;
    if (due->due <= now) due->due = now + due->interval;
    // A copy: the callback may kill or restart its own timer.
    const std::function<void()> onDue = due->onDue;
    if (onDue) onDue();
    return true;
}

// ---- The loop ---------------------------------------------------------------------------------

bool WindowSystem::ProcessOne() {
    Event e;
    if (FBackend->NextEvent(e)) {
        HandleEvent(e);
        return true;
    }
    return FireDueTimer();
}

// A turn that handled nothing looks once more after the idle work before it waits: painting and
// presenting may have brought events (the display's replies), which must not wait for the next.
bool WindowSystem::Turn(Wait wait, const std::function<bool()>& stop) {
    if (ProcessOne()) return true;
    Idle();
    if (wait == Wait::No || (stop && stop())) return false;
    if (!ProcessOne()) {
        text::TextEngine::KeepForNextStart();
        WaitForWork();
    }
    return false;
}

void WindowSystem::Idle() {
    OnIdle.Run();
    const std::vector<HWND> tops = FTopLevels;
    for (HWND top : tops)
        if (IsWindow(top)) PaintInvalid(top);
    for (HWND top : FTopLevels) PresentDirty(top);
    FBackend->Flush();
}

void WindowSystem::TurnWithoutWaiting() {
    while (Turn(Wait::No)) {
    }
}

void WindowSystem::WaitForWork() {
    if (FSources.empty()) return FBackend->Wait(NextDeadline());
    const std::vector<LoopSource*> sources = FSources;
    std::optional<TimeMs> deadline = NextDeadline();
    std::vector<std::optional<TimeMs>> due(sources.size());
    FSourceFds.clear();
    FSourceFdCount.assign(sources.size(), 0);
    for (size_t i = 0; i < sources.size(); ++i) {
        const size_t before = FSourceFds.size();
        sources[i]->Prepare(FSourceFds, due[i]);
        FSourceFdCount[i] = FSourceFds.size() - before;
        if (due[i] && (!deadline || *due[i] < *deadline)) deadline = due[i];
    }
    FBackend->WaitWith(deadline, FSourceFds);
    const TimeMs now = Now();
    size_t at = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        bool ready = due[i] && *due[i] <= now;
        for (size_t k = 0; k < FSourceFdCount[i]; ++k) ready = ready || FSourceFds[at + k].revents != 0;
        at += FSourceFdCount[i];
        if (ready && std::find(FSources.begin(), FSources.end(), sources[i]) != FSources.end()) sources[i]->Dispatch();
    }
}

void WindowSystem::AddSource(LoopSource* source) {
    if (source && std::find(FSources.begin(), FSources.end(), source) == FSources.end()) FSources.push_back(source);
}

void WindowSystem::RemoveSource(LoopSource* source) { std::erase(FSources, source); }

}  // namespace plat

}  // namespace orbel
