#pragma once
// Controls: TControl (bounds, parent, visibility, colour, font, mouse hooks), TWinControl (a
// window of its own, created on demand, children, keyboard, focus, tab order) and
// TCustomControl (a canvas that draws at once into the window's back buffer, and Paint).
//
// Sections: TControl - TWinControl - TCustomControl
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Input.h"
#include "platform/core/Component.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Windows.h"

using TShiftState = uint32_t;  // bits of plat::ShiftBit
using TMouseButton = plat::MouseButton;
inline constexpr TMouseButton mbLeft = plat::MouseButton::Left;
inline constexpr TMouseButton mbRight = plat::MouseButton::Right;
inline constexpr TMouseButton mbMiddle = plat::MouseButton::Middle;

enum TControlStyleFlag : uint32_t {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
    csClickEvents = 1u << 2,
    csSetCaption = 1u << 3,
    csDoubleClicks = 1u << 4,
    csOpaque = 1u << 5,
};
using TControlStyle = uint32_t;

class TWinControl;
class TCustomForm;
namespace plat {
class WindowDC;
}

// ---- TControl ---------------------------------------------------------------------------------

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

    TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;

    LRESULT Perform(uint32_t Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual void WndProc(TMessage& Message);
    void Dispatch(TMessage& Message) override;

    // The client point in screen coordinates.
    TPoint ClientToScreen(TPoint p) const;
    // The control's client origin in its top-level window.
    TPoint OriginInForm() const;
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    // The control's own repaint: windowed controls repaint their window.
    virtual void Invalidate();
    void Repaint() { Invalidate(); }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseMove;
    TNotifyEvent OnResize;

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

private:
    friend class TWinControl;  // keeps the parent link of its children
    void ButtonMessage(TMessage& Message, TMouseButton Button, bool down, bool doubleClick);

    TWinControl* FParent = nullptr;
    int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FParentFont = true;
    std::unique_ptr<TFont> FFont;
    std::string FText;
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
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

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
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FWinControls;
    std::vector<TWinControl*> FTabList;  // the windowed children in tab order
    bool FTabStop = false;
};

// ---- TCustomControl ---------------------------------------------------------------------------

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
