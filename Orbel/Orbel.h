#pragma once
// The Orbel unit: the self-painted check box / radio button TOrbel, its colour styles
// (TColorsStyle) and their multi-stop gradients (TCoolGradient). It also brings what a program
// places the control on: the application and forms, group boxes, and the library's exceptions.
//
// Sections: TCoolGradient - TColorsStyle - TOrbel - the popup window class - registration
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Export.h"
#include "platform/core/Properties.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Resample.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Windows.h"

ORBEL_API_BEGIN
namespace orbel {

// ---- TCoolGradient ------------------------------------------------------------------------------

// The direction in which a gradient's colours change.
enum class TGradientOrientation : uint8_t {
    Horizontal,  // from the left edge to the right one
    Vertical,    // from the top edge to the bottom one
};

// One stop of a gradient: where it lies, in thousandths of the extent (0 at the left or top edge,
// 1000 at the right or bottom one), and its colour there.
struct TGradientStop {
    uint32_t Position;
    TColor Color;
    bool operator==(const TGradientStop&) const = default;
};

// A multi-stop linear gradient, set as a whole through its stored text:
//   orientation letter ("H" horizontal, anything else vertical), one ignored character, then
//   bullet-terminated fields: the count N, then N pairs of position (thousandths of the extent)
//   and colour. Example: "V•4•0•16644076•500•15523270•501•14930604•1000•15984337•".
// In code, build that text from typed stops with Make, or set them with SetStops:
//   Style->Gradient()->SetStops(TGradientOrientation::Vertical, {{0, clWhite}, {1000, RGB(200, 215, 240)}});
class TCoolGradient : public TPersistent {
public:
    ORBEL_PUBLISHED(TCoolGradient)

    // More stops than this cannot be asked for: SetCount raises EOutOfMemory before it resizes.
    // Real gradients have a handful of stops; the limit keeps hostile text from allocating much.
    static constexpr uint32_t MaxCount = 65536;

    TCoolGradient();
    ~TCoolGradient() override;

    // The last text assigned, unchanged. Assigning parses it and notifies twice.
    const std::string& StoredString() const { return FStoredString; }
    void SetStoredString(const std::string& Value);

    // Parses Text into orientation and stops, then fires OnChange. A missing separator raises
    // ERangeError, a malformed number EConvertError, each naming the field ("stop 2 of 4: colour
    // '$1G' is not a valid integer value"); what was read until then stays.
    void ParseStoredString(std::string Text);

    // The stored text of a gradient in this orientation through these stops, in the form above
    // with decimal numbers: Make(TGradientOrientation::Vertical, {{0, clWhite}, {1000, clBlack}})
    // is "V•2•0•16777215•1000•0•". Raises EOutOfMemory beyond MaxCount stops.
    static std::string Make(TGradientOrientation Orientation, std::span<const TGradientStop> Stops);
    static std::string Make(TGradientOrientation Orientation, std::initializer_list<TGradientStop> Stops) {
        return Make(Orientation, std::span(Stops.begin(), Stops.size()));
    }
    // Assigns the text Make gives: parsed, stored and notified as any assignment.
    void SetStops(TGradientOrientation Orientation, std::span<const TGradientStop> Stops);
    void SetStops(TGradientOrientation Orientation, std::initializer_list<TGradientStop> Stops) {
        SetStops(Orientation, std::span(Stops.begin(), Stops.size()));
    }
    // The orientation and the stops as they are now.
    TGradientOrientation Orientation() const {
        return FHorizontal ? TGradientOrientation::Horizontal : TGradientOrientation::Vertical;
    }
    std::vector<TGradientStop> Stops() const;
    // Resizes both stop arrays to N entries, keeping the first stops; new stops are 0 / black.
    void SetCount(uint32_t N);

    // Fills (Left, Top, Right, Bottom) of the device context with one two-colour fill per
    // segment between neighbouring stops. Allocates nothing and changes nothing.
    void Draw(HDC DC, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) const;

    // True when the colours change from left to right, false for top to bottom.
    bool Horizontal() const { return FHorizontal; }
    // The number of stops.
    uint32_t Count() const { return FCount; }
    // Each stop's colour, and its position in thousandths of the extent (0 to 1000).
    std::span<const TColor> Colors() const { return FColors; }
    std::span<const uint32_t> Positions() const { return FPositions; }

    TNotifyEvent OnChange;  // fired with the gradient as Sender

private:
    bool FHorizontal = true;
    uint32_t FCount = 0;
    std::string FStoredString;
    std::vector<TColor> FColors;
    std::vector<uint32_t> FPositions;
};

// ---- TColorsStyle -------------------------------------------------------------------------------

// The look of the control's box in one state: an outer frame, an inner frame, and a gradient
// for the area inside them. Every change of any of the three is relayed as OnChange.
class TColorsStyle : public TPersistent {
public:
    ORBEL_PUBLISHED(TColorsStyle)

    TColorsStyle();
    ~TColorsStyle() override;

    // The one-pixel outer frame's colour (clNone: none is drawn).
    TColor OuterColor() const { return FOuterColor; }
    void SetOuterColor(TColor Value);
    // The one-pixel inner frame's colour, inside the outer one (clNone: none is drawn).
    TColor InnerColor() const { return FInnerColor; }
    void SetInnerColor(TColor Value);
    // The style owns its gradient for its whole life; the reference is never replaced.
    TCoolGradient* Gradient() const { return FGradient.get(); }

    // The gradient's change handler and the common tail of the setters: fires OnChange with the
    // style as Sender.
    void OnChangedColors(TObject* Sender);

    // Paints the frames and the gradient into Rect, which comes back shrunk to the gradient's
    // area: one frame width for the outer ring, one more when Inner. SkipCorners draws the outer
    // frame as four lines that leave the corner pixels out. Frames are FrameWidth pixels wide
    // (1 at scale 1).
    void DrawToCanvas(TCanvas* Canvas, TRect& Rect, bool Inner, bool Outer, bool SkipCorners,
                      int32_t FrameWidth = 1);

    TNotifyEvent OnChange;  // fired with the style as Sender after every change

private:
    TColor FOuterColor = clNone;
    TColor FInnerColor = clNone;
    std::unique_ptr<TCoolGradient> FGradient;
};

// ---- TOrbel -------------------------------------------------------------------------------------

// Ready-made looks for the control's four colour styles, set in one call by TOrbel::SetLook. A
// control made in code starts with the declared defaults (black boxes): give it a look.
enum class TOrbelLook : uint8_t {
    Demo,          // the demo's own: pale blue glass with light frames, for light forms
    Dark,          // grey glass with a light rim and a blue hover, for dark forms
    HighContrast,  // black frames on white, a blue double frame for hover and focus
};

// Where the caption lies in the room right of the box.
enum TAlignment : uint8_t {
    taLeftJustify,   // at the left, a small gap after the box
    taRightJustify,  // at the right edge
    taCenter,        // centred (the default)
};

// The control's visual state.
enum CheckState : uint8_t {
    stNormal = 0,    // enabled, idle
    stHover = 1,     // the pointer is over the control
    stDown = 2,      // a press is under way: a mouse button, Space or Enter is held
    stDisabled = 3,  // the control is disabled
    stFocused = 4,   // the control holds the keyboard focus and the pointer is not over it
};

namespace Orbel {
// The box is BoxSize pixels square at the control's left edge; the check or radio glyph is
// GlyphSize pixels square, centred in the box. Both are 96-dpi units: sizes at scale 1.
inline constexpr int32_t BoxSize = 14;
inline constexpr int32_t GlyphSize = 10;
// The gap between the box and a left-justified caption, in 96-dpi units.
inline constexpr int32_t CaptionGap = 4;

// The box's sizes in device pixels at a scale.
struct BoxMetrics {
    int32_t box;    // the box's side: round(14 s)
    int32_t frame;  // the width of each of its two frames: round(s), at least one pixel
    int32_t glyph;  // the glyph's side: round(10 s)
};
// The box drawn afresh at a scale; at scale 1 it is 14, 1 and 10.
constexpr BoxMetrics MetricsAt(double scale) {
    const int32_t frame = plat::ScaledSize(1, scale);
    return {plat::ScaledSize(BoxSize, scale), frame < 1 ? 1 : frame, plat::ScaledSize(GlyphSize, scale)};
}
}  // namespace Orbel

// One frame of the shadow popup, a function of the shadow's alpha: the popup reaches `margin`
// pixels beyond the box on every side, is `size` pixels square and shows at `opacity`. At a
// scale the margin and the box scale with it: 18 to 30 pixels at 1 are 36 to 60 at 2.
struct ShadowFrame {
    int32_t margin;   // how far the popup reaches beyond the box on every side
    int32_t size;     // the popup's width and height
    int32_t opacity;  // the popup's opacity, 0 to 255
};
// The frame for a shadow alpha between 55 and 255, at a scale (sizes in device pixels).
constexpr ShadowFrame ShadowFrameFor(int32_t alpha, double scale = 1.0) {
    const int32_t margin = plat::ScaledSize(980 / (2 * alpha), scale);
    return {margin, 2 * margin + Orbel::MetricsAt(scale).box, alpha - 55};
}

// A self-painted check box that turns into a radio button when Radio is set: a framed,
// gradient-filled box (Orbel::BoxSize square) at its left edge with a check or radio glyph when
// checked, and a caption centred beside it. It paints at once whenever its look changes, fades
// into its hover look, and after every completed press shows a growing, fading copy of its box
// in a popup.
class TOrbel : public TCustomControl {
public:
    ORBEL_PUBLISHED(TOrbel)

    // A control owned by AOwner (freed with it), unchecked, enabled, in the normal state; it
    // shows once it has a parent.
    explicit TOrbel(TComponent* AOwner);
    // A control made in code in one line: owned by its parent and shown on it at these bounds,
    // with this caption and a ready-made look (the demo's unless given).
    TOrbel(TWinControl* AParent, int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight,
           const std::string& ACaption, TOrbelLook ALook = TOrbelLook::Demo);
    ~TOrbel() override;

    // ---- properties
    // The colour style of each state: normal, hover (the pointer is over it), down (a press is
    // under way) and disabled. The control owns them; a change repaints it at once.
    TColorsStyle* NormalColors() const { return FNormalColors.get(); }
    TColorsStyle* HoverColors() const { return FHoverColors.get(); }
    TColorsStyle* DownColors() const { return FDownColors.get(); }
    TColorsStyle* DisabledColors() const { return FDisabledColors.get(); }
    // Whether the glyph shows. Checking a radio control unchecks the checked radio controls of
    // the same parent first; OnChange fires.
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    // A radio button (radio glyph, grouped by parent) rather than a check box.
    bool Radio() const { return FRadio; }
    void SetRadio(bool Value);
    // Whether the outer frame is drawn.
    bool ShowRect() const { return FShowRect; }
    void SetShowRect(bool Value);
    // Whether the inner frame is drawn.
    bool ShowInnerRect() const { return FShowInnerRect; }
    void SetShowInnerRect(bool Value);
    // Where the caption lies beside the box; centred unless set.
    TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment Value);
    // Sets all four colour styles (frames and gradients) to a ready-made look and repaints once.
    // A description can do the same with `Look = Dark`; what it sets is stored as the styles'
    // values, so a style changed afterwards keeps its change.
    void SetLook(TOrbelLook Look);

    // ---- declared again over the base class, on purpose
    // The control keeps its own Enabled, Visible, Caption, Font and OnClick beside those of
    // TControl, and publishes these. They hide the base's members rather than replace them: code
    // holding a TControl* (the window layer, focus, the form) sees the base's, code holding a
    // TOrbel* sees these. SetEnabled overrides the base's writer and leaves the base's value alone
    // (the tab stop follows Enabled instead); SetVisible also sets the base's, so that the window
    // shows or hides; Caption and Font are the control's alone; the control fires its OnClick
    // itself at the end of a press. Do not merge them into the base's members.

    // Whether the control takes the pointer and the keyboard; a disabled one shows its disabled
    // look and is no tab stop.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) override;
    // Whether the control shows.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The text beside the box; '&' underlines the next character.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    // The base's text is never shown on a TOrbel: calling SetText on one does not compile. This
    // one is picked for every argument but a std::string, which finds the private override below.
    // Code holding a TControl* still reaches the base's.
    template <class... Args>
    void SetText(Args&&...) {
        static_assert(sizeof...(Args) == size_t(-1), "TOrbel shows its Caption, not the text: call SetCaption");
    }
    // The caption's font; the control owns it, and SetFont copies the one given.
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    // Fires at the end of a completed press (pointer, or Space/Enter), after Checked changed.
    TNotifyEvent OnClick;

    // ---- events
    // Each fires with the control as Sender, and its handler may free the control.
    TNotifyEvent OnMouseEnter;  // the pointer came over the control
    TNotifyEvent OnMouseLeave;  // the pointer left it
    TNotifyEvent OnMouseDown;   // a mouse button went down over it
    TNotifyEvent OnMouseUp;     // a mouse button came up
    TNotifyEvent OnKeyDown;     // a key went down while it has the focus
    TNotifyEvent OnKeyUp;       // a key came up while it has the focus
    TNotifyEvent OnStopShadow;  // the shadow popup after a press has ended
    TNotifyEvent OnChange;      // Checked was set, or a press completed

    // ---- what assistive technology reads
    // A check box, or a radio button when Radio is set, named by its caption as drawn; its one
    // action "click" does what a click does.
    plat::a11y::Role AccessibleRole() const override;
    std::string AccessibleName() const override { return plat::a11y::StripPrefix(FCaption); }
    plat::a11y::StateSet AccessibleStates() const override;
    std::vector<std::string> AccessibleActions() const override { return {"click"}; }
    bool DoAccessibleAction(int Index) override;

    // ---- internals: what the animations and tests read
    // The current visual state.
    CheckState State() const { return FState; }
    // The hover fade's current opacity (5 to 90 while it runs).
    int32_t HoverAlpha() const { return FHoverAlpha; }
    // The shadow's current alpha (255 down to 55 while it runs).
    int32_t ShadowAlpha() const { return FShadowAlpha; }
    // The shadow popup's window while the shadow runs, else none.
    HWND ShadowWnd() const { return FShadowWnd; }
    // The box image the hover fade blends in, while it runs.
    const TBitmap* HoverBitmap() const { return FHoverBitmap.get(); }
    // The shadow popup's current image, while the shadow runs.
    const TBitmap* ShadowBitmap() const { return FShadowBitmap.get(); }
    // The timers of the hover fade and of the shadow (10 ms each), owned by the control.
    TTimer* HoverTimer() const { return FHoverTimer; }
    TTimer* ShadowTimer() const { return FShadowTimer; }

    // ---- internals: painting
    // Repaints at once; the handler of the four styles' change events.
    void ColorsChanged(TObject* Sender);
    // Draws the box (frames, gradient, and the glyph when checked) in the look of the current
    // state into (0, Top, Width, Top + Height) of Canvas.
    void PaintCanvas(TCanvas* Canvas, int32_t Top, int32_t Width, int32_t Height);
    void Paint() override;
    // The caption's font scales with the control; a running fade is dropped (its image has the
    // old size) and the next paint shows the current look.
    void ChangeScale(double to) override;

    // ---- internals: states and input
    // Handles window creation, focus, pointer entry and leave; passes the rest to the base.
    void Dispatch(TMessage& Message) override;
    // Changes the visual state: ends a running fade, then starts one into stHover or repaints.
    void SetState(CheckState Value);
    // The window was (re)created: drops running animations, sets up the timers and the tab stop.
    void CheckCreate();
    // The pointer came over the control (enabled: the hover state) and left it.
    void MouseEnter();
    void MouseLeave();
    // The control got the keyboard focus (stFocused from stNormal) and lost it.
    void FocusEnter();
    void FocusLeave();

    // ---- internals: animations
    // The hover fade: starts from the current look, stops (dropping its image), and one tick.
    void StartHover();
    void StopHover();
    void HoverTimerTimer(TObject* Sender);
    // The shadow popup: opens it at alpha 255, closes it (firing OnStopShadow), shows the frame
    // for an alpha, and one tick (ten less alpha, closed below 55).
    void StartShadow();
    void StopShadow();
    void UpdateSWnd(int32_t Alpha);
    void ShadowTimerTimer(TObject* Sender);

protected:
    // A mouse button pressed over the enabled control focuses it and starts stDown; its release
    // completes the press.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Space or Enter starts stDown; its release completes the press.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;

private:
    void SetText(const std::string& Value) override;  // TOrbel shows its Caption, not the text: call SetCaption

    // Where the box lies in the control: at the left edge, centred vertically, its size that of
    // the program's scale.
    TRect BoxRect() const;
    Orbel::BoxMetrics Metrics() const { return Orbel::MetricsAt(Scale()); }
    TColorsStyle* StyleFor(CheckState state) const;
    // Completes a press: the toggle, the events and the shadow, in the order `how` gives.
    enum class PressEnd { Pointer, Key };
    void CompletePress(PressEnd how);
    // Drops a running animation's image and popup window without a word (teardown, re-creation).
    void ReleaseAnimations();

    bool FEnabled = true;  // declared again over the base, see above
    bool FChecked = false;
    bool FVisible = true;  // declared again over the base, see above
    bool FRadio = false;
    bool FShowRect = true;
    bool FShowInnerRect = true;
    TAlignment FCaptionAlignment = taCenter;
    int32_t FHoverAlpha = 0;
    int32_t FShadowAlpha = 0;
    HWND FShadowWnd = nullptr;
    std::unique_ptr<TBitmap> FHoverBitmap;
    std::unique_ptr<TBitmap> FShadowBitmap;
    std::unique_ptr<TColorsStyle> FNormalColors = std::make_unique<TColorsStyle>();
    std::unique_ptr<TColorsStyle> FHoverColors = std::make_unique<TColorsStyle>();
    std::unique_ptr<TColorsStyle> FDownColors = std::make_unique<TColorsStyle>();
    std::unique_ptr<TColorsStyle> FDisabledColors = std::make_unique<TColorsStyle>();
    CheckState FState = stNormal;
    std::string FCaption;                                       // declared again over the base
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();  // declared again over the base
    TTimer* FHoverTimer = nullptr;   // owned as components
    TTimer* FShadowTimer = nullptr;
};

// ---- The popup window class ---------------------------------------------------------------------

// Registers "ShadowClass"; every registration after the first fails, and that is fine.
ATOM RegisterShadowClass();
LRESULT ShadowWindowProc(HWND Window, uint32_t Msg, WPARAM WParam, LPARAM LParam);
// A top-level, top-most, click-through layered window "Shadow", shown without activation.
HWND CreateShadowWindow();

// ---- Registration -------------------------------------------------------------------------------

// Orbel, the unit's own name, differs from the library's namespace orbel only in case; it stays,
// because the unit's registration routine is known as Orbel::Register (the box sizes above share it).
namespace Orbel {
// Puts TOrbel on the component palette page "Samples".
void Register();
}  // namespace Orbel

}  // namespace orbel
ORBEL_API_END
