// Sections: construction - properties - painting - states and input - checked state and radio
// groups - hover fade - shadow popup - the popup window class - published properties
#include "Orbel/Orbel.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ProgramObjects.h"
#include "platform/graphics/Resample.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PointerTracking.h"

#include <array>
#include <vector>

namespace orbel {

// The glyph table (Glyphs.cpp) registers the resources CHECK and RADIO when the program starts.
// Referring to it here makes every program that links the control link the table as well, also
// from the static library, where the linker leaves out an object file nothing refers to.
namespace Orbel {
extern const int GlyphTable;
}  // namespace Orbel
namespace {
[[gnu::used]] const int* const kGlyphTableLink = &Orbel::GlyphTable;

// A glyph drawn afresh at a scale, kept per glyph and scale: the resample costs more than the
// rest of a popup frame, and every frame and paint at that scale asks for the same picture.
// Scales come in quarter steps up to 8, so there are few.
const plat::Surface& ScaledGlyph(bool radio, const plat::Surface& source, double scale) {
    struct Entry {
        bool radio;
        double scale;
        plat::Surface image;
    };
    auto& cache = plat::ProgramObject<std::vector<Entry>>();
    for (const Entry& e : cache)
        if (e.radio == radio && e.scale == scale) return e.image;
    return cache.emplace_back(Entry{radio, scale, plat::ScaleImage(source, scale)}).image;
}
}  // namespace

// ---- Construction -----------------------------------------------------------------------------

TOrbel::TOrbel(TComponent* AOwner) : TCustomControl(AOwner) {
    FHoverTimer = new TTimer(this);
    FShadowTimer = new TTimer(this);
    for (TColorsStyle* style : {FNormalColors.get(), FHoverColors.get(), FDownColors.get(), FDisabledColors.get()})
        style->OnChange = TNotifyEvent(this, &TOrbel::ColorsChanged);
}

TOrbel::TOrbel(TWinControl* AParent, int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight,
               const std::string& ACaption, TOrbelLook ALook)
    : TOrbel(AParent) {
    SetLook(ALook);
    SetParent(AParent);
    SetBounds(ALeft, ATop, AWidth, AHeight);
    SetCaption(ACaption);
}

// The timers go with the control as its components; a running animation's image and popup
// window are released here too, so that nothing outlives the control.
TOrbel::~TOrbel() { ReleaseAnimations(); }

void TOrbel::ReleaseAnimations() {
    FHoverBitmap.reset();
    if (FShadowWnd) DestroyWindow(FShadowWnd);
    FShadowWnd = nullptr;
    FShadowBitmap.reset();
}

// ---- Properties -------------------------------------------------------------------------------

void TOrbel::ColorsChanged(TObject*) { Paint(); }

void TOrbel::SetCaption(const std::string& Value) {
    FCaption = Value;
    if (!Has(csReading)) Paint();
    plat::a11y::Notify(this, plat::a11y::Change::Name);
}

// Reached only through a TControl*: the base's text, which the control never shows.
void TOrbel::SetText(const std::string& Value) { TControl::SetText(Value); }

void TOrbel::SetFont(const TFont* Value) {
    FFont->Assign(Value);
    if (!Has(csReading)) Paint();
}

void TOrbel::SetVisible(bool Value) {
    FVisible = Value;
    TControl::SetVisible(Value);
}

void TOrbel::SetShowRect(bool Value) {
    if (Value == FShowRect) return;
    FShowRect = Value;
    if (!Has(csReading)) Paint();
}

void TOrbel::SetShowInnerRect(bool Value) {
    if (Value == FShowInnerRect) return;
    FShowInnerRect = Value;
    if (!Has(csReading)) Paint();
}

void TOrbel::SetCaptionAlignment(TAlignment Value) {
    if (Value > taCenter) throw ERangeError("Caption alignment " + std::to_string(int(Value)) + " is out of range");
    if (Value == FCaptionAlignment) return;
    FCaptionAlignment = Value;
    if (!Has(csReading)) Paint();
}

// ---- Looks ------------------------------------------------------------------------------------

namespace {

// One style of a look: outer frame, inner frame, gradient text.
struct StyleColors {
    TColor outer, inner;
    std::string gradient;
};

// The glassy fill the demo's look has, in any colours: light at the top, a step darker at the
// middle, darkest just below it and lighter again at the bottom.
std::string Glass(TColor top, TColor middle, TColor belowMiddle, TColor bottom) {
    return TCoolGradient::Make(TGradientOrientation::Vertical,
                               {{0, top}, {500, middle}, {501, belowMiddle}, {1000, bottom}});
}
std::string Flat(TColor color) {
    return TCoolGradient::Make(TGradientOrientation::Vertical, {{0, color}, {1000, color}});
}

// The styles of a look, in the order normal, hover, down, disabled. The demo's are the values its
// stored description holds, number for number. The glyphs are dark (a grey check, a slate radio
// square), so every look keeps the inside of the box light enough to show them.
std::array<StyleColors, 4> LookStyles(TOrbelLook look) {
    switch (look) {
    case TOrbelLook::Demo:
        return {{
            {14732975, 16447473, "V\u2022" "4\u2022" "0\u2022" "16644076\u2022" "500\u2022" "15523270\u2022" "501\u2022" "14930604\u2022" "1000\u2022" "15984337\u2022"},
            {12689254, 16447473, "V\u2022" "4\u2022" "0\u2022" "16248808\u2022" "500\u2022" "14797990\u2022" "501\u2022" "13741684\u2022" "1000\u2022" "15325630\u2022"},
            {10979666, 13617061, "V\u2022" "4\u2022" "0\u2022" "14797738\u2022" "500\u2022" "14732465\u2022" "501\u2022" "12229485\u2022" "1000\u2022" "14469558\u2022"},
            {13750737, 15921906, "V\u2022" "4\u2022" "0\u2022" "15987699\u2022" "500\u2022" "15132390\u2022" "501\u2022" "13882323\u2022" "1000\u2022" "15000804\u2022"},
        }};
    case TOrbelLook::Dark:
        return {{
            {RGB(128, 132, 142), RGB(214, 218, 226), Glass(RGB(206, 210, 218), RGB(186, 191, 200), RGB(168, 174, 185), RGB(192, 197, 206))},
            {RGB(96, 164, 255), RGB(226, 234, 248), Glass(RGB(218, 228, 245), RGB(196, 210, 234), RGB(176, 193, 224), RGB(202, 216, 240))},
            {RGB(64, 128, 224), RGB(150, 166, 194), Glass(RGB(160, 172, 194), RGB(150, 162, 185), RGB(140, 153, 178), RGB(156, 169, 192))},
            {RGB(84, 86, 92), RGB(120, 122, 128), Glass(RGB(118, 120, 126), RGB(110, 112, 118), RGB(104, 106, 112), RGB(112, 114, 120))},
        }};
    case TOrbelLook::HighContrast:
        return {{
            {clBlack, clWhite, Flat(clWhite)},
            {RGB(0, 0, 160), RGB(0, 102, 255), Flat(RGB(255, 255, 210))},
            {clBlack, clBlack, Flat(RGB(200, 200, 200))},
            {RGB(128, 128, 128), clWhite, Flat(RGB(235, 235, 235))},
        }};
    }
    throw EInvalidOperation("Unknown look " + std::to_string(static_cast<int>(look)));
}

}  // namespace

// The styles are set with their change events held back, then the control repaints once. A control
// without a parent yet takes its look without painting (it paints when it shows).
void TOrbel::SetLook(TOrbelLook Look) {
    const std::array<StyleColors, 4> styles = LookStyles(Look);
    TColorsStyle* const targets[] = {FNormalColors.get(), FHoverColors.get(), FDownColors.get(), FDisabledColors.get()};
    for (size_t i = 0; i < styles.size(); ++i) {
        TColorsStyle* style = targets[i];
        const TNotifyEvent relay = style->OnChange;
        style->OnChange = nullptr;
        style->SetOuterColor(styles[i].outer);
        style->SetInnerColor(styles[i].inner);
        style->Gradient()->SetStoredString(styles[i].gradient);
        style->OnChange = relay;
    }
    if (!Has(csReading) && Parent()) Paint();
}

// ---- Painting ---------------------------------------------------------------------------------

// A focused control has no style of its own: it looks hovered.
TColorsStyle* TOrbel::StyleFor(CheckState state) const {
    switch (state) {
    case stHover:
    case stFocused: return FHoverColors.get();
    case stDown: return FDownColors.get();
    case stDisabled: return FDisabledColors.get();
    case stNormal: break;
    }
    return FNormalColors.get();
}

TRect TOrbel::BoxRect() const {
    const int32_t size = Metrics().box;
    const int32_t top = (Height() - size) / 2;
    return {0, top, size, top + size};
}

// At scale 1 the 10 x 10 glyph is blended as it is stored; at other scales it is drawn afresh
// at its scaled size (resampled once per scale) and centred the same way.
void TOrbel::PaintCanvas(TCanvas* Canvas, int32_t Top, int32_t Width, int32_t Height) {
    const Orbel::BoxMetrics metrics = Metrics();
    TRect box{0, Top, Width, Top + Height};
    StyleFor(FState)->DrawToCanvas(Canvas, box, FShowInnerRect, FShowRect, false, metrics.frame);
    if (!FChecked) return;

    // The glyph is loaded afresh for every paint and released on every way out.
    TBitmap glyph;
    glyph.LoadFromResourceName(FRadio ? "Radio" : "Check");
    if (Scale() != 1.0) glyph.SetImage(ScaledGlyph(FRadio, glyph.Surface(), Scale()));
    const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const int32_t size = glyph.Width();
    GdiAlphaBlend(Canvas->Handle(), (Width - size) / 2, Top + (Height - size) / 2, size, size,
                  glyph.Canvas()->Handle(), 0, 0, size, size, perPixel);
}

// The box at the left edge, centred vertically; the background in bands around it (never under
// it); the caption in the rest, centred unless CaptionAlignment says otherwise.
void TOrbel::Paint() {
    const TRect box = BoxRect();
    TCanvas* canvas = Canvas();
    PaintCanvas(canvas, box.Top, box.Width(), box.Height());

    canvas->Brush->Color = Color();
    if (box.Top > 0) canvas->FillRect({0, 0, Width(), box.Top});
    canvas->FillRect({box.Right, box.Top, Width(), box.Bottom});
    if (box.Bottom <= Height()) canvas->FillRect({0, box.Bottom, Width(), Height()});

    SetBkMode(canvas->Handle(), TRANSPARENT);
    canvas->Font->Assign(FFont.get());
    // A left-justified caption keeps a gap of 4 (96-dpi units) from the box.
    static constexpr UINT kPlacement[] = {DT_LEFT, DT_RIGHT, DT_CENTER};  // by TAlignment
    TRect text{box.Right, 0, Width(), Height()};
    if (FCaptionAlignment == taLeftJustify) text.Left += plat::ScaledSize(Orbel::CaptionGap, Scale());
    DrawTextA(canvas->Handle(), FCaption.c_str(), static_cast<int>(FCaption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | kPlacement[FCaptionAlignment]);
}

void TOrbel::ChangeScale(double to) {
    if (FHoverBitmap) StopHover();
    FFont->ChangeScale(to);
    TCustomControl::ChangeScale(to);
}

// ---- States and input -------------------------------------------------------------------------
//
//  input                     stNormal   stHover    stDown          stFocused  stDisabled
//  pointer enters            stHover    -          stHover         stHover    -
//  pointer leaves, focused   stFocused  stFocused  stFocused       -          -
//  pointer leaves, unfocused -          stNormal   stNormal        stNormal   -
//  button pressed            stDown     stDown     -               stDown     -
//  button released           -          -          toggle,stHover  -          -
//  Space/Enter pressed       stDown     stDown     -               stDown     -
//  Space/Enter released      -          -          toggle,stFocused -         -
//  focus gained              stFocused  -          -               -          -
//  focus lost                -          -          stNormal        stNormal   -
//  Enabled := true           -          stNormal   stNormal        stNormal   stNormal
//  Enabled := false          stDisabled stDisabled stDisabled      stDisabled -
//
// A press on a control without the focus takes the focus first (stNormal -> stFocused ->
// stDown). Every change of state ends a running fade; a change into stHover starts one, any
// other change repaints at once.

void TOrbel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CREATE: CheckCreate(); break;
    case WM_DESTROY:
        // A control whose window goes (taken off its form, or its form freed) keeps no animation:
        // a later tick would create a window again and lose its image midway.
        FHoverTimer->SetEnabled(false);
        FShadowTimer->SetEnabled(false);
        ReleaseAnimations();
        TCustomControl::Dispatch(Message);
        return;
    case WM_SETFOCUS: FocusEnter(); break;
    case WM_KILLFOCUS: FocusLeave(); break;
    case WM_ERASEBKGND: break;  // Paint covers every pixel itself
    case CM_MOUSEENTER: MouseEnter(); break;
    case CM_MOUSELEAVE: MouseLeave(); break;
    default: TCustomControl::Dispatch(Message); return;
    }
    Message.Result = 0;
}

void TOrbel::SetState(CheckState Value) {
    if (Value == FState) return;
    FState = Value;
    if (FHoverTimer->Enabled()) StopHover();
    if (FState == stHover) StartHover();
    else Paint();
}

void TOrbel::SetEnabled(bool Value) {
    FEnabled = Value;
    SetState(Value ? stNormal : stDisabled);
    SetTabStop(Value);
    plat::a11y::Notify(this, plat::a11y::Change::States);
}

void TOrbel::CheckCreate() {
    ReleaseAnimations();
    SetTabStop(FEnabled);
    // Each timer is switched off before its handler is bound, so binding does not start it.
    FHoverTimer->SetEnabled(false);
    FHoverTimer->SetInterval(10);
    FHoverTimer->SetOnTimer(TNotifyEvent(this, &TOrbel::HoverTimerTimer));
    FShadowTimer->SetEnabled(false);
    FShadowTimer->SetInterval(10);
    FShadowTimer->SetOnTimer(TNotifyEvent(this, &TOrbel::ShadowTimerTimer));
    RegisterShadowClass();
}

void TOrbel::MouseEnter() {
    if (FEnabled) SetState(stHover);
    // Leave tracking wakes the loop when the pointer leaves, even for another program.
    TRACKMOUSEEVENT track{kTrackMouseEventSize32, TME_LEAVE, Handle(), 0};
    _TrackMouseEvent(&track);
    OnMouseEnter(this);
}

void TOrbel::MouseLeave() {
    if (FEnabled) SetState(Focused() ? stFocused : stNormal);
    OnMouseLeave(this);
}

void TOrbel::MouseDown(TMouseButton, TShiftState, int, int) {
    if (!FEnabled) return;
    if (!Focused()) {
        const auto alive = Tracker();
        SetFocus();
        if (alive.expired()) return;
    }
    SetState(stDown);
    OnMouseDown(this);
}

void TOrbel::MouseUp(TMouseButton, TShiftState, int, int) {
    if (FEnabled && FState == stDown) {
        const auto alive = Tracker();
        CompletePress(PressEnd::Pointer);
        if (alive.expired()) return;
    }
    OnMouseUp(this);
}

void TOrbel::KeyDown(uint16_t& Key, TShiftState) {
    if (FEnabled && (Key == plat::VK_SPACE || Key == plat::VK_RETURN)) SetState(stDown);
    OnKeyDown(this);
}

void TOrbel::KeyUp(uint16_t& Key, TShiftState) {
    if (FEnabled && FState == stDown && (Key == plat::VK_SPACE || Key == plat::VK_RETURN)) {
        const auto alive = Tracker();
        CompletePress(PressEnd::Key);
        if (alive.expired()) return;
    }
    OnKeyUp(this);
}

// The pointer leaves the control hovered and fires OnClick before OnChange with the shadow
// last; a key leaves it focused and fires OnChange, starts the shadow, then fires OnClick.
// Only the checked radio button of a group cannot be unchecked by the user. A handler may free
// the control: the sequence then stops.
void TOrbel::CompletePress(PressEnd how) {
    const auto alive = Tracker();
    const auto gone = [&alive] { return alive.expired(); };
    if (!(FRadio && FChecked)) {
        SetChecked(!FChecked);
        if (gone()) return;
    }
    SetState(how == PressEnd::Pointer ? stHover : stFocused);
    if (how == PressEnd::Pointer) {
        OnClick(this);
        if (gone()) return;
    }
    OnChange(this);
    if (gone()) return;
    if (FShadowTimer->Enabled()) {
        StopShadow();
        if (gone()) return;
    }
    StartShadow();
    if (how == PressEnd::Key) OnClick(this);
}

void TOrbel::FocusEnter() {
    if (FEnabled && FState == stNormal) SetState(stFocused);
}

void TOrbel::FocusLeave() {
    if (FEnabled && (FState == stFocused || FState == stDown)) SetState(stNormal);
}

// ---- Checked state and radio groups -----------------------------------------------------------

// Checking a radio control clears the checked radio controls of the same parent, those of the
// exact class TOrbel only, before its own flag changes. The parent's child count is read
// afresh on each pass, as a handler may change the children.
void TOrbel::SetChecked(bool Value) {
    if (FRadio && Value) {
        const auto alive = Tracker();
        for (int i = 0; Parent() && i < Parent()->ControlCount(); ++i) {
            TControl* child = Parent()->Controls(i);
            if (child == this || child->ClassName() != "TOrbel") continue;
            auto* sibling = static_cast<TOrbel*>(child);
            if (sibling->FRadio && sibling->FChecked) {
                sibling->SetChecked(false);
                if (alive.expired()) return;
            }
        }
    }
    FChecked = Value;
    if (!Has(csReading)) Paint();
    plat::a11y::Notify(this, plat::a11y::Change::States);
    OnChange(this);
}

void TOrbel::SetRadio(bool Value) {
    FRadio = Value;
    const auto alive = Tracker();
    SetChecked(FChecked);
    if (alive.expired()) return;
    if (!Has(csReading)) Paint();
}

// ---- Accessibility ---------------------------------------------------------------------------

plat::a11y::Role TOrbel::AccessibleRole() const {
    return FRadio ? plat::a11y::Role::RadioButton : plat::a11y::Role::CheckBox;
}

// The control keeps Enabled and Visible of its own, which the platform's states do not see.
plat::a11y::StateSet TOrbel::AccessibleStates() const {
    using namespace plat::a11y;
    StateSet states = TCustomControl::AccessibleStates() | asCheckable;
    if (!FEnabled) states &= ~(asEnabled | asSensitive | asFocusable);
    if (FChecked) states |= asChecked;
    return states;
}

// A click as the pointer makes it: the press takes the focus, then the toggle (the radio rule),
// OnClick, OnChange and the shadow follow as they do for a completed press. The look ends
// hovered only if the pointer is over the control, else focused.
bool TOrbel::DoAccessibleAction(int Index) {
    if (Index != 0) return false;
    if (!FEnabled || !Showing()) return true;
    const auto alive = Tracker();
    if (!Focused()) {
        SetFocus();
        if (alive.expired()) return true;
    }
    SetState(stDown);
    OnMouseDown(this);
    if (alive.expired() || FState != stDown) return true;
    CompletePress(PressEnd::Pointer);
    if (alive.expired()) return true;
    if (FState == stHover && plat::MouseControl() != this) SetState(Focused() ? stFocused : stNormal);
    OnMouseUp(this);
    return true;
}

// ---- Hover fade -------------------------------------------------------------------------------

void TOrbel::StartHover() {
    FHoverBitmap = std::make_unique<TBitmap>();
    FHoverBitmap->SetSize(Metrics().box, Metrics().box);
    PaintCanvas(FHoverBitmap->Canvas(), 0, FHoverBitmap->Width(), FHoverBitmap->Height());
    FHoverAlpha = 0;
    FHoverTimer->SetEnabled(true);
}

void TOrbel::StopHover() {
    FHoverTimer->SetEnabled(false);
    FHoverBitmap.reset();
}

// Eighteen blends of the hover image at opacities 5, 10, ... 90, each over the last; the
// nineteenth tick repaints the current look exactly.
void TOrbel::HoverTimerTimer(TObject*) {
    if (FHoverAlpha >= 90) {
        StopHover();
        Paint();
        return;
    }
    FHoverAlpha += 5;
    const BLENDFUNCTION constant{AC_SRC_OVER, 0, static_cast<uint8_t>(FHoverAlpha), 0};
    const TRect box = BoxRect();
    GdiAlphaBlend(Canvas()->Handle(), box.Left, box.Top, box.Width(), box.Height(), FHoverBitmap->Canvas()->Handle(), 0,
                  0, FHoverBitmap->Width(), FHoverBitmap->Height(), constant);
}

// ---- Shadow popup -----------------------------------------------------------------------------

void TOrbel::StartShadow() {
    FShadowWnd = CreateShadowWindow();
    FShadowBitmap = std::make_unique<TBitmap>();
    FShadowAlpha = 255;
    FShadowTimer->SetEnabled(true);
}

void TOrbel::StopShadow() {
    FShadowTimer->SetEnabled(false);
    DestroyWindow(FShadowWnd);
    FShadowWnd = nullptr;
    FShadowBitmap.reset();
    OnStopShadow(this);
}

// Twenty frames from alpha 245 down to 55, then the twenty-first tick closes the popup.
void TOrbel::ShadowTimerTimer(TObject*) {
    if (FShadowAlpha <= 55) {
        StopShadow();
        return;
    }
    FShadowAlpha -= 10;
    UpdateSWnd(FShadowAlpha);
}

// The popup lies centred over the box, reaching `margin` pixels beyond it on every side: frames
// and gradient grow with it while the glyph stays over the box's own glyph.
void TOrbel::UpdateSWnd(int32_t Alpha) {
    const ShadowFrame frame = ShadowFrameFor(Alpha, Scale());
    const TPoint screen = orbel::ClientToScreen(Handle(), {0, 0});
    const TPoint position{screen.X - frame.margin, screen.Y + BoxRect().Top - frame.margin};
    const TSize size{frame.size, frame.size};

    FShadowBitmap->SetSize(frame.size, frame.size);
    PaintCanvas(FShadowBitmap->Canvas(), 0, FShadowBitmap->Width(), FShadowBitmap->Height());

    const TPoint source{0, 0};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<uint8_t>(frame.opacity), 0};
    UpdateLayeredWindow(FShadowWnd, nullptr, &position, &size, FShadowBitmap->Canvas()->Handle(), &source, 0, &blend,
                        ULW_ALPHA);
}

// ---- The popup window class -------------------------------------------------------------------

ATOM RegisterShadowClass() {
    WNDCLASSEXA wc;
    wc.cbSize = kWndClassExSize32;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ShadowWindowProc;
    wc.lpszMenuName = "";
    wc.lpszClassName = "ShadowClass";
    return RegisterClassExA(&wc);
}

LRESULT ShadowWindowProc(HWND Window, uint32_t Msg, WPARAM WParam, LPARAM LParam) {
    return DefWindowProcA(Window, Msg, WParam, LParam);
}

HWND CreateShadowWindow() {
    HWND window = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST, "ShadowClass",
                                  "Shadow", WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

// ---- Registration and published properties ----------------------------------------------------

void Orbel::Register() { RegisterComponents("Samples", {&TOrbel::StaticClassInfo()}); }

namespace {

const plat::Ident kLookIdents[] = {{"Demo", int64_t(TOrbelLook::Demo)},
                                   {"Dark", int64_t(TOrbelLook::Dark)},
                                   {"HighContrast", int64_t(TOrbelLook::HighContrast)}};
const plat::Ident kAlignmentIdents[] = {{"taLeftJustify", taLeftJustify},
                                        {"taRightJustify", taRightJustify},
                                        {"taCenter", taCenter}};

// `Look = Dark` sets the four styles as SetLook does. It has no reader: what it set is stored as
// the styles' own values, so the writer never writes it and a style changed later keeps its change.
plat::PropInfo LookProperty() {
    plat::PropInfo p;
    p.Name = "Look";
    p.Kind = plat::PropKind::Enum;
    p.Idents = kLookIdents;
    p.SetOrd = [](TObject& o, int64_t v) { static_cast<TOrbel&>(o).SetLook(static_cast<TOrbelLook>(v)); };
    return p;
}

}  // namespace

const plat::ClassInfo& TOrbel::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Creatable<TOrbel, TCustomControl>(
        LookProperty(),
        Object("NormalColors", &TOrbel::NormalColors),
        Object("HoverColors", &TOrbel::HoverColors),
        Object("DownColors", &TOrbel::DownColors),
        Object("DisabledColors", &TOrbel::DisabledColors),
        Boolean("Enabled", &TOrbel::Enabled, &TOrbel::SetEnabled, true),
        Boolean("Checked", &TOrbel::Checked, &TOrbel::SetChecked, false),
        Boolean("Radio", &TOrbel::Radio, &TOrbel::SetRadio, false),
        Boolean("Visible", &TOrbel::Visible, &TOrbel::SetVisible, true),
        Boolean("ShowRect", &TOrbel::ShowRect, &TOrbel::SetShowRect, true),
        Boolean("ShowInnerRect", &TOrbel::ShowInnerRect, &TOrbel::SetShowInnerRect, true),
        String("Caption", &TOrbel::Caption, &TOrbel::SetCaption),
        Enum("CaptionAlignment", kAlignmentIdents, &TOrbel::CaptionAlignment, &TOrbel::SetCaptionAlignment, taCenter),
        Object("Font", &TOrbel::Font),
        Event("OnClick", &TOrbel::OnClick),
        Event("OnMouseEnter", &TOrbel::OnMouseEnter),
        Event("OnMouseLeave", &TOrbel::OnMouseLeave),
        Event("OnMouseDown", &TOrbel::OnMouseDown),
        Event("OnMouseUp", &TOrbel::OnMouseUp),
        Event("OnKeyDown", &TOrbel::OnKeyDown),
        Event("OnKeyUp", &TOrbel::OnKeyUp),
        Event("OnStopShadow", &TOrbel::OnStopShadow),
        Event("OnChange", &TOrbel::OnChange),
        // Published again from the bases, in this order, so that a description stores them after
        // the control's own.
        Enum("Align", AlignIdents(), &TControl::Align, &TControl::SetAlign, alNone),
        Set("Anchors", AnchorIdents(), &TControl::Anchors, &TControl::SetAnchors, kDefaultAnchors),
        Boolean("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize, false),
        StoredIf(Enum("BiDiMode", BiDiModeIdents(), &TControl::BiDiMode, &TControl::SetBiDiMode, bdLeftToRight),
                 &TControl::IsBiDiModeStored),
        StoredIf(Int("Color", &TControl::Color, &TControl::SetColor, clWindow, ColorIdents()), &TControl::IsColorStored),
        Object("Constraints", &TControl::Constraints),
        Boolean("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager, false),
        Boolean("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite, false),
        Int("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag, CursorIdents()),
        Enum("DragKind", DragKindIdents(), &TControl::DragKind, &TControl::SetDragKind, dkDrag),
        Enum("DragMode", DragModeIdents(), &TControl::DragMode, &TControl::SetDragMode, dmManual),
        Boolean("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode, true),
        Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true),
        Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true),
        Boolean("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true),
        Component("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu),
        StoredIf(Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false), &TControl::IsShowHintStored),
        Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1),
        Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false),
        Event("OnCanResize", &TControl::OnCanResize),
        Event("OnConstrainedResize", &TControl::OnConstrainedResize),
        Event("OnContextPopup", &TControl::OnContextPopup),
        Event("OnDockDrop", &TWinControl::OnDockDrop),
        Event("OnDockOver", &TWinControl::OnDockOver),
        Event("OnDblClick", &TControl::OnDblClick),
        Event("OnDragDrop", &TControl::OnDragDrop),
        Event("OnDragOver", &TControl::OnDragOver),
        Event("OnEndDock", &TControl::OnEndDock),
        Event("OnEndDrag", &TControl::OnEndDrag),
        Event("OnEnter", &TWinControl::OnEnter),
        Event("OnExit", &TWinControl::OnExit),
        Event("OnGetSiteInfo", &TWinControl::OnGetSiteInfo),
        Event("OnMouseMove", &TControl::OnMouseMove),
        Event("OnResize", &TControl::OnResize),
        Event("OnStartDock", &TControl::OnStartDock),
        Event("OnStartDrag", &TControl::OnStartDrag),
        Event("OnUnDock", &TWinControl::OnUnDock));
    return info;
}

}  // namespace orbel
