// Sections: the control under the pointer - the pointer's shape - the hint - tracking
#include "platform/ui/PointerTracking.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Resample.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

namespace plat {

namespace {

// ---- The control under the pointer ------------------------------------------------------------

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

// The hint's states; a row says what each event does to it (blank: nothing).
//
//   state    | onto a control with a hint | the pointer moves | the pause ends | off the control | press or key
//   Idle     | Waiting                    |                  |                |                 |
//   Waiting  |                            | Waiting anew      | Showing        | Idle            | Done
//   Showing  |                            |                  |                | Idle, hidden    | Done, hidden
//   Done     |                            |                  |                | Idle            |
//
// "Off the control" is the pointer reaching another control (which may start Waiting at once)
// or leaving the program's windows.
enum class HintState : uint8_t { Idle, Waiting, Showing, Done };

// The control the pointer was over at the last look (a control that was freed since counts as
// none), and its hint.
struct Tracking {
    TControl* control = nullptr;
    std::weak_ptr<void> alive;
    HintState hint = HintState::Idle;
    WindowSystem::TimerId hintTimer = 0;
    TPoint restingAt;            // where the pause began, in the top-level window's client area
    HWND hintWindow = nullptr;
    double hintScale = 1.0;      // the program's scale the hint window was drawn at

    TControl* Current() const { return alive.expired() ? nullptr : control; }
    void Set(TControl* c) {
        control = c;
        alive = c ? c->Tracker() : std::weak_ptr<void>{};
    }
};

// The tracking of the current window system; it lives in that system's idle hook and goes with
// it, so a window system made afresh is hooked afresh.
std::weak_ptr<Tracking> gTracking;

// ---- The pointer's shape ----------------------------------------------------------------------

PointerShape ShapeOfCursor(TCursor cursor) {
    static constexpr struct {
        TCursor cursor;
        PointerShape shape;
    } kShapes[] = {
        {crNone, PointerShape::Hidden},       {crArrow, PointerShape::Arrow},
        {crCross, PointerShape::Cross},       {crIBeam, PointerShape::IBeam},
        {crSizeNESW, PointerShape::SizeNESW}, {crSizeNS, PointerShape::SizeNS},
        {crSizeNWSE, PointerShape::SizeNWSE}, {crSizeWE, PointerShape::SizeWE},
        {crUpArrow, PointerShape::UpArrow},   {crHourGlass, PointerShape::Wait},
        {crDrag, PointerShape::Drag},         {crNoDrop, PointerShape::No},
        {crHSplit, PointerShape::SizeWE},     {crVSplit, PointerShape::SizeNS},
        {crMultiDrag, PointerShape::Drag},    {crSQLWait, PointerShape::Wait},
        {crNo, PointerShape::No},             {crAppStart, PointerShape::AppStart},
        {crHelp, PointerShape::Help},         {crHandPoint, PointerShape::Hand},
        {crSizeAll, PointerShape::SizeAll},
    };
    for (const auto& entry : kShapes)
        if (entry.cursor == cursor) return entry.shape;
    return PointerShape::Arrow;  // a number the layer has no shape for
}

// ---- The hint ---------------------------------------------------------------------------------

// The hint window's look, in 96-dpi units: the text on the pale info colour inside a thin dark
// frame, below and right of the pointer's arrow.
constexpr int32_t kHintPaddingX = 4;   // between the frame and the text
constexpr int32_t kHintPaddingY = 2;
constexpr int32_t kHintRightOfPointer = 4;
constexpr int32_t kHintBelowPointer = 20;
constexpr int32_t kHintAbovePointer = 4;  // when there is no room below
const TColor kHintFrame = RGB(118, 118, 118);

// The part of a hint the hint window shows: the text before a "|" (the rest is the long hint,
// for a status line).
std::string_view ShortHint(std::string_view hint) { return hint.substr(0, hint.find('|')); }

bool HasHint(const TControl* c) { return c && c->ShowHint() && !ShortHint(c->Hint()).empty(); }

// The hint is one line; a text wider than the desktop is cut at its edge.
std::unique_ptr<TBitmap> PaintHint(std::string_view text, double scale, const TRect& desktop) {
    TFont font;
    font.SetName("Segoe UI");
    font.SetHeight(-12);
    font.ChangeScale(scale);
    font.SetColor(clInfoText);
    auto bitmap = std::make_unique<TBitmap>();
    TCanvas* canvas = bitmap->Canvas();
    canvas->Font->Assign(&font);
    const std::string line(text);
    TRect textRect;
    DrawTextA(canvas->Handle(), line.c_str(), -1, &textRect, DT_CALCRECT | DT_NOPREFIX);
    const int32_t frame = std::max(1, ScaledSize(1, scale));
    const int32_t padX = frame + ScaledSize(kHintPaddingX, scale);
    const int32_t padY = frame + ScaledSize(kHintPaddingY, scale);
    const int32_t width = std::clamp(textRect.Width() + 2 * padX, 1, std::max(1, desktop.Width()));
    const int32_t height = std::clamp(textRect.Height() + 2 * padY, 1, std::max(1, desktop.Height()));
    bitmap->SetSize(width, height);
    canvas->Brush->Color = clInfoBk;
    canvas->FillRect({0, 0, width, height});
    canvas->Brush->Color = kHintFrame;
    for (int32_t ring = 0; ring < frame; ++ring) canvas->FrameRect({ring, ring, width - ring, height - ring});
    TRect at{padX, padY, width - padX, height - padY};
    SetBkMode(canvas->Handle(), TRANSPARENT);
    DrawTextA(canvas->Handle(), line.c_str(), -1, &at, DT_NOPREFIX);
    return bitmap;
}

// Below and right of the pointer, or above it when there is no room below; on the desktop.
TRect PlaceHint(TPoint pointer, int32_t width, int32_t height, const TRect& desktop, double scale) {
    int32_t left = pointer.X + ScaledSize(kHintRightOfPointer, scale);
    int32_t top = pointer.Y + ScaledSize(kHintBelowPointer, scale);
    if (top + height > desktop.Bottom) top = pointer.Y - ScaledSize(kHintAbovePointer, scale) - height;
    left = std::max(std::min(left, desktop.Right - width), desktop.Left);
    top = std::max(std::min(top, desktop.Bottom - height), desktop.Top);
    return {left, top, left + width, top + height};
}

void HideHint(Tracking& t) {
    WindowSystem& ws = WS();
    if (t.hintTimer) ws.KillTimer(t.hintTimer);
    t.hintTimer = 0;
    if (ws.IsWindow(t.hintWindow)) ws.Destroy(t.hintWindow);
    t.hintWindow = nullptr;
}

void ShowHintNow(Tracking& t) {
    WindowSystem& ws = WS();
    ws.KillTimer(t.hintTimer);
    t.hintTimer = 0;
    TControl* control = t.Current();
    HWND top = ws.PointerTopLevel();
    if (t.hint != HintState::Waiting || !HasHint(control) || !top) {
        t.hint = HintState::Idle;
        return;
    }
    const double scale = ws.Scale();
    const TRect desktop = ws.DesktopRect();
    const std::unique_ptr<TBitmap> image = PaintHint(ShortHint(control->Hint()), scale, desktop);
    const TRect place = PlaceHint(ws.ClientToScreen(top, ws.PointerPos()), image->Width(), image->Height(),
                                  desktop, scale);
    t.hintWindow = ws.CreatePopup({kHintClassName, "Hint", PopupRole::Hint});
    ws.UpdateLayered(t.hintWindow, image->Surface(), place, 255);
    t.hint = HintState::Showing;
    t.hintScale = scale;
}

// The pause starts (again) where the pointer is now.
void WaitForHint(Tracking& t) {
    WindowSystem& ws = WS();
    if (t.hintTimer) ws.KillTimer(t.hintTimer);
    t.hint = HintState::Waiting;
    t.restingAt = ws.PointerPos();
    t.hintTimer = ws.SetTimer(kHintPause, [] {
        if (const std::shared_ptr<Tracking> tracking = gTracking.lock()) ShowHintNow(*tracking);
    });
}

void FollowHint(Tracking& t, TControl* now, bool changed) {
    if (changed) {
        HideHint(t);
        t.hint = HintState::Idle;
        if (HasHint(now)) WaitForHint(t);
    } else if (t.hint == HintState::Waiting && WS().PointerPos() != t.restingAt) {
        WaitForHint(t);
    } else if (t.hint == HintState::Showing && WS().Scale() != t.hintScale) {
        // The screen's scale changed under the hint: it comes back at the new size.
        HideHint(t);
        WaitForHint(t);
    }
}

void InputGiven(Tracking& t) {
    HideHint(t);
    if (t.hint != HintState::Idle) t.hint = HintState::Done;
}

// ---- Tracking ---------------------------------------------------------------------------------

void TrackPointer(Tracking& tracking) {
    WindowSystem& ws = WS();
    HWND top = ws.PointerTopLevel();
    TWinControl* topControl = ws.IsVisible(top) ? FindControl(top) : nullptr;
    TControl* now = topControl ? ControlAt(topControl, ws.PointerPos()) : nullptr;
    TControl* previous = tracking.Current();
    TControl* capture = FindControl(ws.Capture());
    // The shape and the hint first: they run no handler that could free `now`.
    if (now) ws.SetPointerShape(top, PointerShapeOf(capture ? capture : now));
    FollowHint(tracking, now, now != previous);
    if (now == previous) return;
    const auto hears = [capture](TControl* c) { return c && (!capture || c == capture); };
    tracking.Set(now);
    // A control taken off every form meanwhile hears no leave: it has nothing to draw on.
    if (previous && !GetParentForm(previous)) previous = nullptr;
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

}  // namespace

void HookPointerTracking() {
    if (!gTracking.expired()) return;
    WindowSystem& ws = WS();
    auto tracking = std::make_shared<Tracking>();
    gTracking = tracking;
    ws.OnIdle.Add([tracking] { TrackPointer(*tracking); });
    ws.OnPointerSettled.Add([weak = std::weak_ptr<Tracking>(tracking)] {
        if (const std::shared_ptr<Tracking> t = weak.lock()) TrackPointer(*t);
    });
    ws.OnUserInput.Add([weak = std::weak_ptr<Tracking>(tracking)] {
        if (const std::shared_ptr<Tracking> t = weak.lock()) InputGiven(*t);
    });
}

TControl* MouseControl() {
    const std::shared_ptr<Tracking> tracking = gTracking.lock();
    return tracking ? tracking->Current() : nullptr;
}

PointerShape PointerShapeOf(const TControl* control) {
    for (const TControl* c = control; c; c = c->Parent())
        if (c->Cursor() != crDefault) return ShapeOfCursor(c->Cursor());
    return PointerShape::Arrow;
}

}  // namespace plat

}  // namespace orbel
