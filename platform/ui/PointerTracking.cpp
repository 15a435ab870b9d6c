#include "platform/ui/PointerTracking.h"

#include <exception>
#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

namespace plat {

namespace {

// The innermost visible control at p (in the client coordinates of `parent`).
TControl* ControlAt(TWinControl* parent, TPoint p) {
    for (int i = parent->ControlCount() - 1; i >= 0; --i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible() || !c->BoundsRect().Contains(p)) continue;
        if (auto* win = dynamic_cast<TWinControl*>(c)) return ControlAt(win, {p.X - c->Left(), p.Y - c->Top()});
        return c;
    }
    return parent;
}

// The control the pointer was over at the last look; a control that was freed since counts as
// none.
struct Tracking {
    TControl* control = nullptr;
    std::weak_ptr<void> alive;

    TControl* Current() const { return alive.expired() ? nullptr : control; }
    void Set(TControl* c) {
        control = c;
        alive = c ? c->Tracker() : std::weak_ptr<void>{};
    }
};

void TrackPointer(Tracking& tracking) {
    WindowSystem& ws = WS();
    HWND top = ws.PointerTopLevel();
    TWinControl* topControl = top && top->visible ? FindControl(top) : nullptr;
    TControl* now = topControl ? ControlAt(topControl, ws.PointerPos()) : nullptr;
    TControl* previous = tracking.Current();
    if (now == previous) return;
    TControl* capture = FindControl(ws.Capture());
    const auto hears = [capture](TControl* c) { return c && (!capture || c == capture); };
    tracking.Set(now);
    // A leave handler that throws must not cost the new control its enter: its exception goes
    // on to the loop once both have heard.
    std::exception_ptr leaveFailed;
    if (hears(previous)) {
        try {
            previous->Perform(CM_MOUSELEAVE);
        } catch (...) {
            leaveFailed = std::current_exception();
        }
    }
    if (tracking.Current() == now && hears(now)) now->Perform(CM_MOUSEENTER);
    if (leaveFailed) std::rethrow_exception(leaveFailed);
}

// The tracking of the current window system; it lives in that system's idle hook.
std::weak_ptr<Tracking> gTracking;

}  // namespace

void HookPointerTracking() {
    WindowSystem& ws = WS();
    if (ws.OnIdle) return;
    auto tracking = std::make_shared<Tracking>();
    gTracking = tracking;
    ws.OnIdle = [tracking] { TrackPointer(*tracking); };
}

TControl* MouseControl() {
    const std::shared_ptr<Tracking> tracking = gTracking.lock();
    return tracking ? tracking->Current() : nullptr;
}

}  // namespace plat

}  // namespace orbel
