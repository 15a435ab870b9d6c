// Sections: TControl - TWinControl - TCustomControl - published properties
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

using plat::WS;

// ---- TControl ---------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FConstraints(std::make_unique<TSizeConstraints>()) {
    FConstraints->OnChange = TNotifyEvent(this, &TControl::ConstraintsChanged);
}

TControl::~TControl() {
    SetComponentState(csDestroying, true);
    if (FParent) FParent->RemoveControl(this);
    plat::a11y::Notify(this, plat::a11y::Change::Destroyed);
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* Value) {
    if (auto* parent = dynamic_cast<TWinControl*>(Value)) SetParent(parent);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// Positions and sizes are held within +-2^24 pixels, so that sums and differences of a few of them
// (right edges, centring, a box in the middle) cannot overflow 32 bits; no screen comes near.
constexpr int32_t kMaxCoordinate = 1 << 24;

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    // The constraints first: a stored minimum may itself be beyond the coordinate bound.
    const auto clamp = [](int32_t v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); };
    ALeft = clamp(ALeft);
    ATop = clamp(ATop);
    AWidth = clamp(FConstraints->ClampWidth(AWidth));
    AHeight = clamp(FConstraints->ClampHeight(AHeight));
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    if (!FScaling) {
        const double scale = Has(csLoading) ? 1.0 : Scale();
        FUnscaled = {ALeft / scale, ATop / scale, AWidth / scale, AHeight / scale};
    }
    if (FParent && Showing()) FParent->Invalidate();  // uncover the old place
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    BoundsChanged();
    OnResize(this);
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible) return false;
    return true;
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    VisibleChanged();
    plat::a11y::Notify(this, plat::a11y::Change::States);
}

void TControl::VisibleChanged() {
    if (FParent) FParent->Invalidate();
}

void TControl::SetEnabled(bool Value) {
    FEnabled = Value;
    Invalidate();
    plat::a11y::Notify(this, plat::a11y::Change::States);
}

TColor TControl::Color() const {
    return FParentColor && FParent ? FParent->Color() : FColor;
}

void TControl::SetColor(TColor Value) {
    FColor = Value;
    FParentColor = false;
    Invalidate();
}

void TControl::SetParentColor(bool Value) {
    FParentColor = Value;
    Invalidate();
}

TFont* TControl::Font() const {
    return FParentFont && FParent ? FParent->Font() : FFont.get();
}

void TControl::SetText(const std::string& Value) {
    FText = Value;
    Invalidate();
    plat::a11y::Notify(this, plat::a11y::Change::Name);
}

void TControl::SetCursor(TCursor Value) { FCursor = Value; }

bool TControl::ShowHint() const { return FParentShowHint && FParent ? FParent->ShowHint() : FShowHint; }

TBiDiMode TControl::BiDiMode() const { return FParentBiDiMode && FParent ? FParent->BiDiMode() : FBiDiMode; }

TComponent* TControl::PopupMenu() const { return FPopupMenuLife.expired() ? nullptr : FPopupMenu; }

void TControl::SetPopupMenu(TComponent* Value) {
    FPopupMenu = Value;
    FPopupMenuLife = Value ? Value->Tracker() : std::weak_ptr<void>{};
}

void TControl::SetAlign(TAlign Value) {
    FAlign = Value;
    if (FParent) FParent->AlignControls();
}

void TControl::SetAnchors(TAnchors Value) { FAnchors = Value; }

void TControl::ConstraintsChanged(TObject*) {
    // SetBounds clamps; forcing the comparison to fail makes it run even when nothing moves.
    const TRect r = BoundsRect();
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

LRESULT TControl::Perform(uint32_t Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m{Msg, WParam, LParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: return ButtonMessage(Message, mbLeft, true, false);
    case WM_LBUTTONDBLCLK: return ButtonMessage(Message, mbLeft, true, true);
    case WM_LBUTTONUP: return ButtonMessage(Message, mbLeft, false, false);
    case WM_RBUTTONDOWN: return ButtonMessage(Message, mbRight, true, false);
    case WM_RBUTTONDBLCLK: return ButtonMessage(Message, mbRight, true, true);
    case WM_RBUTTONUP: return ButtonMessage(Message, mbRight, false, false);
    case WM_MBUTTONDOWN: return ButtonMessage(Message, mbMiddle, true, false);
    case WM_MBUTTONDBLCLK: return ButtonMessage(Message, mbMiddle, true, true);
    case WM_MBUTTONUP: return ButtonMessage(Message, mbMiddle, false, false);
    case WM_MOUSEMOVE:
        MouseMove(static_cast<TShiftState>(Message.WParam), LParamX(Message.LParam), LParamY(Message.LParam));
        return;
    default: TComponent::Dispatch(Message);
    }
}

// A left press captures the pointer until its release; a left double click fires OnDblClick
// just before the press.
void TControl::ButtonMessage(TMessage& Message, TMouseButton Button, bool down, bool doubleClick) {
    auto shift = static_cast<TShiftState>(Message.WParam);
    const int x = LParamX(Message.LParam), y = LParamY(Message.LParam);
    if (down) {
        if (Button == mbLeft && (ControlStyle & csCaptureMouse)) SetMouseCapture(true);
        if (doubleClick) {
            shift |= plat::ssDouble;
            // OnDblClick may free the control; the press then goes nowhere.
            const auto alive = Tracker();
            if (Button == mbLeft) DblClick();
            if (alive.expired()) return;
        }
        MouseDown(Button, shift, x, y);
    } else {
        if (Button == mbLeft && (ControlStyle & csCaptureMouse)) SetMouseCapture(false);
        MouseUp(Button, shift, x, y);
    }
}

void TControl::MouseDown(TMouseButton, TShiftState, int, int) {}
void TControl::MouseUp(TMouseButton, TShiftState, int, int) {}
void TControl::MouseMove(TShiftState, int, int) { OnMouseMove(this); }

TPoint TControl::OriginInForm() const {
    TPoint p;
    for (const TControl* c = this; c && c->FParent; c = c->FParent) {
        p.X += c->FLeft;
        p.Y += c->FTop;
    }
    return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
    const TControl* top = this;
    while (top->FParent) top = top->FParent;
    const TPoint origin = OriginInForm();
    auto* form = dynamic_cast<const TWinControl*>(top);
    if (!form || !form->HandleAllocated()) return {p.X + origin.X, p.Y + origin.Y};
    return orbel::ClientToScreen(const_cast<TWinControl*>(form)->Handle(), {p.X + origin.X, p.Y + origin.Y});
}

// ---- Scale

double TControl::Scale() const { return WS().Scale(); }

namespace {
// round(v * scale), kept within 32 bits; sizes that large are refused where they are used.
int32_t Scaled(double v, double scale) {
    return static_cast<int32_t>(std::lround(std::clamp(v * scale, -2147483648.0, 2147483647.0)));
}
}  // namespace

void TControl::ChangeScale(double to) {
    const UnscaledBounds u = FUnscaled;
    FScaling = true;
    try {
        SetBounds(Scaled(u.left, to), Scaled(u.top, to), Scaled(u.width, to), Scaled(u.height, to));
    } catch (...) {
        FScaling = false;
        throw;
    }
    FScaling = false;
    FFont->ChangeScale(to);
}

// Every child is placed from its own units, so the layout that follows a size change must not
// move anchored children meanwhile; afterwards the scaled layout is the one laid out, and
// aligned children take their bands from the new client area.
void TWinControl::ChangeScale(double to) {
    {
        const bool wasAligning = FAligning;
        FAligning = true;
        struct Reset {
            bool& flag;
            bool value;
            ~Reset() { flag = value; }
        } reset{FAligning, wasAligning};
        TControl::ChangeScale(to);
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(to);
    }
    const TRect client = ClientRect();
    FLaidOutWidth = client.Width();
    FLaidOutHeight = client.Height();
    AlignControls();
}

TRect TControl::ScreenRect() const {
    const TPoint origin = ClientToScreen({0, 0});
    return {origin.X, origin.Y, origin.X + FWidth, origin.Y + FHeight};
}

bool TControl::MouseCapture() const {
    auto* self = dynamic_cast<const TWinControl*>(this);
    return self && self->HandleAllocated() && GetCapture() == const_cast<TWinControl*>(self)->Handle();
}

void TControl::SetMouseCapture(bool Value) {
    auto* self = dynamic_cast<TWinControl*>(this);
    if (!self) return;
    if (Value) orbel::SetCapture(self->Handle());
    else if (MouseCapture()) orbel::ReleaseCapture();
}

void TControl::Invalidate() {
    if (FParent) FParent->Invalidate();
}

plat::a11y::StateSet TControl::AccessibleStates() const {
    using namespace plat::a11y;
    StateSet states = 0;
    if (Enabled()) states |= asEnabled;
    bool sensitive = Enabled();
    for (const TControl* c = FParent; c && sensitive; c = c->FParent) sensitive = c->Enabled();
    if (sensitive) states |= asSensitive;
    if (Visible()) states |= asVisible;
    // Showing: it and its parents are visible on a form whose window is there.
    if (Showing()) {
        const TControl* top = this;
        while (top->FParent) top = top->FParent;
        auto* form = dynamic_cast<const TWinControl*>(top);
        if (form && form->HandleAllocated()) states |= asShowing;
    }
    return states;
}

// ---- TWinControl ------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    SetComponentState(csDestroying, true);
    if (TCustomForm* form = GetParentForm(this); form && form != this) form->ControlDestroying(this);
    // Children still on this control go with it, the last first.
    while (!FWinControls.empty() || !FControls.empty()) {
        TControl* child = !FWinControls.empty() ? static_cast<TControl*>(FWinControls.back()) : FControls.back();
        RemoveControl(child);
        delete child;
    }
    // Leave the parent's lists while this is still a windowed control: TControl's destructor
    // would look for it among the windowless children and leave a dangling entry behind.
    if (Parent()) Parent()->RemoveControl(this);
    DestroyHandle();
}

HWND TWinControl::Handle() {
    if (!FHandle) CreateWnd();
    return FHandle;
}

void TWinControl::CreateWnd() {
    if (!Parent()) throw EInvalidOperation(Format(SParentRequired, {Name()}));
    HWND parent = Parent()->Handle();
    FHandle = WS().CreateChildWindow(this, std::string(ClassName()), parent, BoundsRect(), Visible());
    // The window exists: the control hears of it through its message map.
    Perform(WM_CREATE);
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    for (TWinControl* child : FWinControls) child->DestroyHandle();
    // The control hears that its window goes, as it heard of its creation, while it still exists.
    if (plat::HasWindowSystem()) Perform(WM_DESTROY);
    HWND h = FHandle;
    FHandle = nullptr;
    if (plat::HasWindowSystem()) WS().Destroy(h);
}

void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    // Children are re-created with it, as their windows lie inside this one.
    std::vector<TWinControl*> hadWindows;
    for (TWinControl* child : FWinControls)
        if (child->HandleAllocated()) hadWindows.push_back(child);
    DestroyHandle();
    Handle();
    for (TWinControl* child : hadWindows) child->Handle();
    Invalidate();
}

TControl* TWinControl::Controls(int index) const {
    const auto i = static_cast<size_t>(index);
    if (index < 0 || i >= FControls.size() + FWinControls.size()) throw ERangeError(SRangeError);
    return i < FControls.size() ? FControls[i] : FWinControls[i - FControls.size()];
}

plat::a11y::StateSet TWinControl::AccessibleStates() const {
    using namespace plat::a11y;
    StateSet states = TControl::AccessibleStates();
    if (Parent() && CanFocus() && (states & asSensitive)) states |= asFocusable;
    if (Focused()) states |= asFocused;
    return states;
}

namespace {
// Children usually go last first (the owner frees its components so), so they are looked for
// from the end: freeing N children then costs N steps, not N^2.
template <class T>
void EraseFromEnd(std::vector<T*>& list, T* item) {
    auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

void TWinControl::InsertControl(TControl* control) {
    control->FParent = this;
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        FWinControls.push_back(win);
        FTabList.push_back(win);
    } else {
        FControls.push_back(control);
    }
    if (HandleAllocated()) {
        if (auto* win = dynamic_cast<TWinControl*>(control); win && win->Showing()) win->CreateShowingHandles();
        control->Invalidate();
    }
    plat::a11y::Notify(this, plat::a11y::Change::Children);
}

void TWinControl::RemoveControl(TControl* control) {
    if (control->FParent != this) return;
    if (TCustomForm* form = GetParentForm(this)) form->ControlRemoved(control);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        win->DestroyHandle();
        EraseFromEnd(FWinControls, win);
        EraseFromEnd(FTabList, win);
    } else {
        EraseFromEnd(FControls, control);
    }
    control->FParent = nullptr;
    if (HandleAllocated() && !Has(csDestroying)) Invalidate();
    plat::a11y::Notify(this, plat::a11y::Change::Children);
}

int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->FTabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// A tab order beyond the last puts the control last.
void TWinControl::SetTabOrder(int Value) {
    if (!Parent()) return;
    auto& list = Parent()->FTabList;
    // A form read in tab order gives each control the place it has already: nothing moves.
    const auto last = static_cast<int>(list.size()) - 1;
    if (!list.empty() && list.back() == this && Value >= last) return;
    EraseFromEnd(list, this);
    const auto at = static_cast<size_t>(std::clamp(Value, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    plat::a11y::Notify(Parent(), plat::a11y::Change::Children);
}

std::vector<TWinControl*> TWinControl::TabList() const { return FTabList; }

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (TCustomForm* form = GetParentForm(this)) form->FocusControl(this);
    else orbel::SetFocus(Handle());
}

void TWinControl::WndProc(TMessage& Message) {
    // The form keeps track of its active control before the control hears of its focus.
    // Its OnEnter may free the control; the message then goes nowhere.
    // Assistive technology hears of the focus once the control has.
    if (Message.Msg != WM_SETFOCUS && Message.Msg != WM_KILLFOCUS) return TControl::WndProc(Message);
    const auto alive = Tracker();
    if (Message.Msg == WM_SETFOCUS) {
        if (TCustomForm* form = GetParentForm(this); form && form != this) {
            form->SetFocusedControl(this);
            if (alive.expired()) return;
        }
    }
    TControl::WndProc(Message);
    if (alive.expired()) return;
    if (Message.Msg == WM_SETFOCUS) plat::a11y::Notify(this, plat::a11y::Change::Focus);
    else if (Message.Msg == WM_KILLFOCUS) plat::a11y::Notify(this, plat::a11y::Change::States);
}

void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        auto key = static_cast<uint16_t>(Message.WParam);
        KeyDown(key, static_cast<TShiftState>(Message.LParam));
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        auto key = static_cast<uint16_t>(Message.WParam);
        KeyUp(key, static_cast<TShiftState>(Message.LParam));
        return;
    }
    default: TControl::Dispatch(Message);
    }
}

void TWinControl::DefaultHandler(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        // The platform's erase: the client area in the control's colour.
        if (!FHandle) return;
        plat::WindowDC dc(*WS().BufferOf(FHandle));
        WS().PrepareDC(FHandle, dc);
        dc.FillRect(ClientRect(), Color());
        WS().MarkDirty(FHandle);
        Message.Result = 1;
        return;
    }
    default: Message.Result = DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
    }
}

void TWinControl::KeyDown(uint16_t&, TShiftState) {}
void TWinControl::KeyUp(uint16_t&, TShiftState) {}

void TWinControl::Invalidate() {
    if (FHandle) WS().Invalidate(FHandle);
}

void TWinControl::BoundsChanged() {
    if (FHandle) WS().SetBounds(FHandle, BoundsRect());
    Invalidate();
    AlignControls();
}

// Aligned children are placed afresh from the client area, in the order top, bottom, left,
// right, client, each taking its band from what is left. A child anchored to the right (or
// bottom) edge keeps its distance to it: it moves with the edge, or stretches when it is anchored
// to both edges. Children with the default rules (no align, left and top anchors) never move.
void TWinControl::AlignControls() {
    if (FAligning) return;
    const TRect client = ClientRect();
    const int32_t dw = FLaidOutWidth < 0 ? 0 : client.Width() - FLaidOutWidth;
    const int32_t dh = FLaidOutHeight < 0 ? 0 : client.Height() - FLaidOutHeight;
    FLaidOutWidth = client.Width();
    FLaidOutHeight = client.Height();
    FAligning = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FAligning};

    std::vector<TControl*> children;
    for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
    auto has = [](const TControl* c, TAnchorKind k) { return (c->Anchors() & (1u << k)) != 0; };
    for (TControl* c : children) {
        if (c->Align() != alNone || (dw == 0 && dh == 0)) continue;
        TRect r = c->BoundsRect();
        if (has(c, akRight)) {
            if (has(c, akLeft)) r.Right += dw;
            else r = {r.Left + dw, r.Top, r.Right + dw, r.Bottom};
        }
        if (has(c, akBottom)) {
            if (has(c, akTop)) r.Bottom += dh;
            else r = {r.Left, r.Top + dh, r.Right, r.Bottom + dh};
        }
        if (r != c->BoundsRect()) c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
    TRect rest = client;
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : children) {
            if (c->Align() != align) continue;
            const int32_t w = c->Width(), h = c->Height();
            switch (align) {
            case alTop:
                c->SetBounds(rest.Left, rest.Top, rest.Width(), h);
                rest.Top = std::min(rest.Bottom, rest.Top + c->Height());
                break;
            case alBottom:
                c->SetBounds(rest.Left, rest.Bottom - h, rest.Width(), h);
                rest.Bottom = std::max(rest.Top, rest.Bottom - c->Height());
                break;
            case alLeft:
                c->SetBounds(rest.Left, rest.Top, w, rest.Height());
                rest.Left = std::min(rest.Right, rest.Left + c->Width());
                break;
            case alRight:
                c->SetBounds(rest.Right - w, rest.Top, w, rest.Height());
                rest.Right = std::max(rest.Left, rest.Right - c->Width());
                break;
            default: c->SetBounds(rest.Left, rest.Top, rest.Width(), rest.Height()); break;
            }
        }
    }
}

// A description is applied in stored order, so `Align = alClient` may come before the Left, Top,
// Width and Height it overrides, and those then put the control back at its stored bounds. Once
// everything is read (the children still loading, so that their bounds stay in description
// units), the whole tree is laid out; children read later find it laid out already.
void TWinControl::Loaded() {
    TControl::Loaded();
    AlignTree();
}

void TWinControl::AlignTree() {
    AlignControls();
    for (TWinControl* child : FWinControls) child->AlignTree();
}

// A control that shows gets its window, and so do its visible windowed children: a form shown
// for the first time makes the windows of the controls placed on it in code.
void TWinControl::CreateShowingHandles() {
    if (!Visible()) return;
    Handle();
    const std::vector<TWinControl*> children = FWinControls;  // a creation handler may change the list
    for (TWinControl* child : children) child->CreateShowingHandles();
}

void TWinControl::VisibleChanged() {
    if (Visible() && (Parent() ? Parent()->HandleAllocated() : HandleAllocated())) CreateShowingHandles();
    if (FHandle) WS().SetVisible(FHandle, Visible());
    TControl::VisibleChanged();
}

// ---- TCustomControl ---------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() {
    HWND h = Handle();
    if (!FDC || &FDC->Surface() != WS().BufferOf(h)) {
        FDC = std::make_unique<plat::WindowDC>(*WS().BufferOf(h));
        FCanvas->SetHandle(FDC.get());
    }
    WS().PrepareDC(h, *FDC);
    // What is drawn now is presented when the loop goes idle.
    WS().MarkDirty(h);
    return FCanvas.get();
}

void TCustomControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_PAINT) {
        Paint();
        return;
    }
    TWinControl::Dispatch(Message);
}

TCustomForm* GetParentForm(const TControl* control) {
    while (control && control->Parent()) control = control->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

TWinControl* FindControl(HWND window) {
    return IsWindow(window) ? dynamic_cast<TWinControl*>(WS().OwnerOf(window)) : nullptr;
}

// ---- Published properties ---------------------------------------------------------------------

const plat::ClassInfo& TControl::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TControl, TComponent>(
        Int("Left", &TControl::Left, &TControl::SetLeft),
        Int("Top", &TControl::Top, &TControl::SetTop),
        Int("Width", &TControl::Width, &TControl::SetWidth),
        Int("Height", &TControl::Height, &TControl::SetHeight),
        Int("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault, CursorIdents()),
        String("Hint", &TControl::Hint, &TControl::SetHint),
        Enum("HelpType", HelpTypeIdents(), &TControl::HelpType, &TControl::SetHelpType, htContext),
        String("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword),
        Int("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext, 0),
        String("Caption", &TControl::Caption, &TControl::SetText),
        StoredIf(Int("Color", &TControl::Color, &TControl::SetColor, clWindow, ColorIdents()), &TControl::IsColorStored),
        Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true),
        StoredIf(Object("Font", &TControl::FontForWriting), &TControl::IsFontStored),
        Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true),
        Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled, true),
        Boolean("Visible", &TControl::Visible, &TControl::SetVisible, true),
        Event("OnClick", &TControl::OnClick),
        Event("OnDblClick", &TControl::OnDblClick),
        Event("OnMouseMove", &TControl::OnMouseMove),
        Event("OnResize", &TControl::OnResize));
    return info;
}

const plat::ClassInfo& TWinControl::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TWinControl, TControl>(
        Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1),
        Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false),
        Event("OnEnter", &TWinControl::OnEnter),
        Event("OnExit", &TWinControl::OnExit));
    return info;
}

const plat::ClassInfo& TSizeConstraints::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TSizeConstraints, TPersistent>(
        Int("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0),
        Int("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0),
        Int("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0),
        Int("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0));
    return info;
}

namespace {
const plat::Ident kCursorIdents[] = {
    {"crDefault", crDefault},   {"crNone", crNone},           {"crArrow", crArrow},         {"crCross", crCross},
    {"crIBeam", crIBeam},       {"crSizeNESW", crSizeNESW},   {"crSizeNS", crSizeNS},       {"crSizeNWSE", crSizeNWSE},
    {"crSizeWE", crSizeWE},     {"crUpArrow", crUpArrow},     {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
    {"crNoDrop", crNoDrop},     {"crHSplit", crHSplit},       {"crVSplit", crVSplit},       {"crMultiDrag", crMultiDrag},
    {"crSQLWait", crSQLWait},   {"crNo", crNo},               {"crAppStart", crAppStart},   {"crHelp", crHelp},
    {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll},   {"crSize", crSizeAll},
};
const plat::Ident kHelpTypeIdents[] = {{"htKeyword", htKeyword}, {"htContext", htContext}};
const plat::Ident kAlignIdents[] = {{"alNone", alNone},   {"alTop", alTop},       {"alBottom", alBottom},
                                    {"alLeft", alLeft},   {"alRight", alRight},   {"alClient", alClient},
                                    {"alCustom", alCustom}};
const plat::Ident kAnchorIdents[] = {{"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}};
const plat::Ident kBiDiModeIdents[] = {{"bdLeftToRight", bdLeftToRight},
                                       {"bdRightToLeft", bdRightToLeft},
                                       {"bdRightToLeftNoAlign", bdRightToLeftNoAlign},
                                       {"bdRightToLeftReadingOnly", bdRightToLeftReadingOnly}};
const plat::Ident kDragKindIdents[] = {{"dkDrag", dkDrag}, {"dkDock", dkDock}};
const plat::Ident kDragModeIdents[] = {{"dmManual", dmManual}, {"dmAutomatic", dmAutomatic}};
}  // namespace

std::span<const plat::Ident> CursorIdents() { return kCursorIdents; }
std::span<const plat::Ident> HelpTypeIdents() { return kHelpTypeIdents; }
std::span<const plat::Ident> AlignIdents() { return kAlignIdents; }
std::span<const plat::Ident> AnchorIdents() { return kAnchorIdents; }
std::span<const plat::Ident> BiDiModeIdents() { return kBiDiModeIdents; }
std::span<const plat::Ident> DragKindIdents() { return kDragKindIdents; }
std::span<const plat::Ident> DragModeIdents() { return kDragModeIdents; }

const plat::ClassInfo& TCustomControl::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Published<TCustomControl, TWinControl>();
    return info;
}

}  // namespace orbel
