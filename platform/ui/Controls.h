#pragma once
// Controls: TControl (bounds, parent, visibility, colour, font, mouse hooks), TWinControl (a
// window of its own, created on demand, children, keyboard, focus, tab order) and
// TCustomControl (a canvas that draws at once into the window's back buffer, and Paint).
//
// Sections: TControl - TWinControl - TCustomControl
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/backend/Input.h"
#include "platform/core/Component.h"
#include "platform/core/Export.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Windows.h"

ORBEL_API_BEGIN
namespace orbel {

using TShiftState = uint32_t;  // bits of plat::ShiftBit
using TMouseButton = plat::MouseButton;
inline constexpr TMouseButton mbLeft = plat::MouseButton::Left;
inline constexpr TMouseButton mbRight = plat::MouseButton::Right;
inline constexpr TMouseButton mbMiddle = plat::MouseButton::Middle;

enum TControlStyleFlag : uint32_t {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
};
using TControlStyle = uint32_t;

// Pointer shapes, by the platform's numbers; crDefault takes the parent's.
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                         crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                         crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
                         crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
                         crSizeAll = -22;
enum THelpType : uint8_t { htKeyword, htContext };
// Where a control docks in its parent's client area when the parent lays it out.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
// The edges of the parent a control keeps its distance to when the parent is resized (bits).
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = uint32_t;
inline constexpr TAnchors kDefaultAnchors = (1u << akLeft) | (1u << akTop);
enum TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TDragKind : uint8_t { dkDrag, dkDock };
enum TDragMode : uint8_t { dmManual, dmAutomatic };

std::span<const plat::Ident> CursorIdents();
std::span<const plat::Ident> HelpTypeIdents();
std::span<const plat::Ident> AlignIdents();
std::span<const plat::Ident> AnchorIdents();
std::span<const plat::Ident> BiDiModeIdents();
std::span<const plat::Ident> DragKindIdents();
std::span<const plat::Ident> DragModeIdents();

// The least and greatest size a control may take; 0 is no limit. A change re-applies the
// control's bounds.
class TSizeConstraints : public TPersistent {
public:
    ORBEL_PUBLISHED(TSizeConstraints)

    int32_t MaxHeight() const { return FMaxHeight; }
    int32_t MaxWidth() const { return FMaxWidth; }
    int32_t MinHeight() const { return FMinHeight; }
    int32_t MinWidth() const { return FMinWidth; }
    void SetMaxHeight(int32_t v) { Change(FMaxHeight, v); }
    void SetMaxWidth(int32_t v) { Change(FMaxWidth, v); }
    void SetMinHeight(int32_t v) { Change(FMinHeight, v); }
    void SetMinWidth(int32_t v) { Change(FMinWidth, v); }
    // The width and height brought within the limits (a minimum wins over a smaller maximum).
    int32_t ClampWidth(int32_t w) const { return Clamp(w, FMinWidth, FMaxWidth); }
    int32_t ClampHeight(int32_t h) const { return Clamp(h, FMinHeight, FMaxHeight); }

    TNotifyEvent OnChange;

private:
    void Change(int32_t& field, int32_t v) {
        field = v < 0 ? 0 : v;
        OnChange(this);
    }
    static int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
        if (hi > 0 && v > hi) v = hi;
        if (lo > 0 && v < lo) v = lo;
        return v;
    }
    int32_t FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

class TWinControl;
class TCustomForm;
namespace plat {
class WindowDC;
}

// ---- TControl ---------------------------------------------------------------------------------

// A control: bounds on its parent, visibility, enabled state, caption, font, colour, hint,
// pointer shape, layout (Align, Anchors, Constraints) and the mouse and key events.
class TControl : public TComponent {
public:
    ORBEL_PUBLISHED(TControl)

    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    void SetParentComponent(TComponent* Value) override;
    TComponent* GetParentComponent() const override;

    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    void SetLeft(int32_t v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int32_t v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int32_t v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int32_t v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }

    // The platform's visibility: shows or hides the window. Not virtual.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all its parents.
    bool Showing() const;

    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);

    // The background colour; follows the parent's while ParentColor is set.
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);

    // The platform's font; follows the parent's while ParentFont is set.
    TFont* Font() const;
    // The control's own font, to be changed: the control stops following its parent's.
    TFont* FontForWriting() {
        FParentFont = false;
        return FFont.get();
    }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value) { FParentFont = Value; }

    const std::string& Caption() const { return FText; }
    virtual void SetText(const std::string& Value);

    // The pointer's shape over the control; crDefault takes the parent's.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // The hint shows in a tooltip when the pointer rests on the control and ShowHint holds.
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool ShowHint() const;
    void SetShowHint(bool Value) {
        FShowHint = Value;
        FParentShowHint = false;
    }
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value) { FParentShowHint = Value; }

    // Help: kept for the program to read; the library shows no help.
    THelpType HelpType() const { return FHelpType; }
    void SetHelpType(THelpType Value) { FHelpType = Value; }
    const std::string& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const std::string& Value) { FHelpKeyword = Value; }
    int32_t HelpContext() const { return FHelpContext; }
    void SetHelpContext(int32_t Value) { FHelpContext = Value; }

    // Layout in the parent: alignment, anchors and size limits take effect when the parent lays
    // out its children (when its size changes, or when they change).
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* Constraints() const { return FConstraints.get(); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }

    // Text direction: kept (and followed from the parent); the library lays out left to right.
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode Value) {
        FBiDiMode = Value;
        FParentBiDiMode = false;
    }
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value) { FParentBiDiMode = Value; }

    // Drag and drop and docking: kept; the library starts no drag.
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind Value) { FDragKind = Value; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }

    // A context menu component: kept (none while the component it names is gone).
    TComponent* PopupMenu() const;
    void SetPopupMenu(TComponent* Value);

    // The stored-value rules of the writer: a value that follows the parent is not stored.
    bool IsColorStored() const { return !FParentColor; }
    bool IsFontStored() const { return !FParentFont; }
    bool IsShowHintStored() const { return !FParentShowHint; }
    bool IsBiDiModeStored() const { return !FParentBiDiMode; }

    TControlStyle ControlStyle = csCaptureMouse;

    LRESULT Perform(uint32_t Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual void WndProc(TMessage& Message);
    void Dispatch(TMessage& Message) override;

    // The client point in screen coordinates.
    TPoint ClientToScreen(TPoint p) const;
    // The control's client origin in its top-level window.
    TPoint OriginInForm() const;
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    // ---- scale
    // Device pixels per 96-dpi unit, one for the whole program (the window system's). Bounds and
    // font heights are device pixels; while a description is read they are 96-dpi units, and the
    // form scales them once it is read.
    double Scale() const;
    // Lays the control out at scale `to`: its bounds and its own font from the 96-dpi values
    // they stand for (rounded each time from those, so zooming back and forth does not drift);
    // windowed controls pass it on to their children.
    virtual void ChangeScale(double to);
    // Where the control lies on the screen, in device pixels.
    TRect ScreenRect() const;

    // The control's own repaint: windowed controls repaint their window.
    virtual void Invalidate();
    void Repaint() { Invalidate(); }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseMove;
    TNotifyEvent OnResize;
    // Kept for descriptions that bind them; the library raises none of them.
    TNotifyEvent OnCanResize;
    TNotifyEvent OnConstrainedResize;
    TNotifyEvent OnContextPopup;
    TNotifyEvent OnDragDrop;
    TNotifyEvent OnDragOver;
    TNotifyEvent OnEndDock;
    TNotifyEvent OnEndDrag;
    TNotifyEvent OnStartDock;
    TNotifyEvent OnStartDrag;

    // ---- what assistive technology reads of the control (Accessibility.h)
    // A plain control is a filler, named by its caption (prefix removed); its states follow
    // Enabled, Visible and the focus. Controls that are more than that say so.
    virtual plat::a11y::Role AccessibleRole() const { return plat::a11y::Role::Filler; }
    virtual std::string AccessibleName() const { return plat::a11y::StripPrefix(Caption()); }
    virtual plat::a11y::StateSet AccessibleStates() const;
    // The actions a person can take on it by name ("click"); DoAccessibleAction takes one and
    // answers whether it exists.
    virtual std::vector<std::string> AccessibleActions() const { return {}; }
    virtual bool DoAccessibleAction(int Index) {
        (void)Index;
        return false;
    }

protected:
    // The platform's hooks of the pointer; the messages reach them through Dispatch.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void Click() { OnClick(this); }
    virtual void DblClick() { OnDblClick(this); }
    virtual void BoundsChanged() {}
    virtual void VisibleChanged();
    void ConstraintsChanged(TObject* Sender);

private:
    friend class TWinControl;  // keeps the parent link of its children
    void ButtonMessage(TMessage& Message, TMouseButton Button, bool down, bool doubleClick);

    TWinControl* FParent = nullptr;
    int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    // The bounds in 96-dpi units, kept beside the device pixels so that every scale is worked
    // out from them.
    struct UnscaledBounds {
        double left = 0, top = 0, width = 0, height = 0;
    } FUnscaled;
    bool FScaling = false;  // ChangeScale is setting the bounds: the 96-dpi ones stay
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FParentFont = true;
    std::unique_ptr<TFont> FFont;
    std::string FText;
    TCursor FCursor = crDefault;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    THelpType FHelpType = htContext;
    std::string FHelpKeyword;
    int32_t FHelpContext = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors = kDefaultAnchors;
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FAutoSize = false;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    TCursor FDragCursor = crDrag;
    TDragKind FDragKind = dkDrag;
    TDragMode FDragMode = dmManual;
    TComponent* FPopupMenu = nullptr;
    std::weak_ptr<void> FPopupMenuLife;
};

// ---- TWinControl ------------------------------------------------------------------------------

// Owns its window: the window system hands the window's messages to Perform.
class TWinControl : public TControl, public plat::WindowOwner {
public:
    ORBEL_PUBLISHED(TWinControl)

    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window, created (with the parents' windows) when first asked for.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    void RecreateWnd();
    void DestroyHandle();
    // When the control shows: its window and those of its visible windowed children.
    void CreateShowingHandles();

    // Children: windowless controls first, then windowed ones, each in insertion order.
    int ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    const std::vector<TWinControl*>& WinControls() const { return FWinControls; }

    int TabOrder() const;
    void SetTabOrder(int Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    // The windowed children in tab order.
    std::vector<TWinControl*> TabList() const;

    bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

    void Invalidate() override;
    LRESULT HandleWindowMessage(uint32_t Msg, WPARAM WParam, LPARAM LParam) override {
        return Perform(Msg, WParam, LParam);
    }
    void ChangeScale(double to) override;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // Kept for descriptions that bind them; the library raises none of them.
    TNotifyEvent OnDockDrop;
    TNotifyEvent OnDockOver;
    TNotifyEvent OnGetSiteInfo;
    TNotifyEvent OnUnDock;

    // Docking: kept; the library docks nothing.
    bool DockSite() const { return FDockSite; }
    void SetDockSite(bool Value) { FDockSite = Value; }
    bool UseDockManager() const { return FUseDockManager; }
    void SetUseDockManager(bool Value) { FUseDockManager = Value; }

    // Places the children by their Align, Anchors and Constraints in the client area; runs when
    // the client area changes size and when a child's layout rules change.
    void AlignControls();
    // Once a description is read, its aligned children are placed (Align may stand before the
    // bounds it overrides).
    void Loaded() override;

    plat::a11y::StateSet AccessibleStates() const override;

protected:
    virtual void CreateWnd();
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(uint16_t& Key, TShiftState Shift);
    void BoundsChanged() override;
    void VisibleChanged() override;

    HWND FHandle = nullptr;

private:
    friend class TControl;
    // AlignControls here and in every windowed control inside.
    void AlignTree();
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
    std::vector<TWinControl*> FTabList;  // the windowed children in tab order
    bool FTabStop = false;
    bool FDockSite = false;
    bool FUseDockManager = false;
    bool FAligning = false;
    int32_t FLaidOutWidth = -1, FLaidOutHeight = -1;  // the client size the children were placed for
};

// ---- TCustomControl ---------------------------------------------------------------------------

// A windowed control that paints itself on its Canvas (Paint).
class TCustomControl : public TWinControl {
public:
    ORBEL_PUBLISHED(TCustomControl)

    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    // The canvas draws at once into the window's part of the back buffer (the window is created
    // if it does not exist yet).
    TCanvas* Canvas();

    void Dispatch(TMessage& Message) override;

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<plat::WindowDC> FDC;
    std::unique_ptr<TCanvas> FCanvas;
};

// The form a control lies on, or none.
TCustomForm* GetParentForm(const TControl* control);
// The control that owns a window, or none (windows made by class, no window).
TWinControl* FindControl(HWND window);

}  // namespace orbel
ORBEL_API_END
