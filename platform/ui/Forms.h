#pragma once
// Forms and the application: TCustomForm / TForm (a top-level window with caption, fixed or
// sizeable border, border icons, position, focus bookkeeping and keyboard navigation) and
// TApplication (initialisation, form creation, the message loop, the exception display).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Export.h"
#include "platform/ui/Controls.h"

ORBEL_API_BEGIN
namespace orbel {

enum TPosition : uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                           poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = uint8_t;  // bits 1 << TBorderIcon

// A top-level window holding controls: its caption, border, position, focus and tab order.
class TCustomForm : public TWinControl {
public:
    ORBEL_PUBLISHED(TCustomForm)

    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    void SetClientWidth(int32_t v) { SetBounds(Left(), Top(), v, Height()); }
    void SetClientHeight(int32_t v) { SetBounds(Left(), Top(), Width(), v); }
    int32_t ClientWidth() const { return Width(); }
    int32_t ClientHeight() const { return Height(); }

    TPosition Position = poDesigned;
    TFormBorderStyle BorderStyle = bsSizeable;
    TBorderIcons BorderIcons = (1 << biSystemMenu) | (1 << biMinimize) | (1 << biMaximize);
    int32_t PixelsPerInch = 96;
    int32_t TextHeight = 13;
    bool OldCreateOrder = false;
    bool KeyPreview = false;

    void SetText(const std::string& Value) override;
    // A description is in 96-dpi units: once read, the form and its controls are scaled.
    void Loaded() override;
    void ChangeScale(double to) override;

    // Shows the window (positioned as Position says) and paints it.
    void Show();
    void Close();
    TNotifyEvent OnClose;

    TWinControl* ActiveControl() const { return FActiveControl; }
    // Called when a control of the form receives the focus: OnExit of the one that had it,
    // OnEnter of the new one.
    void SetFocusedControl(TWinControl* control);
    // A control of the form is going away: the form forgets it as its active control.
    void ControlDestroying(TWinControl* control);
    // A control left the form: its active control goes if it was that control or inside it, so
    // that it is not told of a later change of focus wherever it is by then (or once freed).
    void ControlRemoved(const TControl* control);
    // Moves the focus to a control of this form, activating the window.
    void FocusControl(TWinControl* control);
    // The next (or previous) focusable control after `current` in tab order, through nested
    // containers; with checkTabStop only controls whose TabStop is set.
    TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const;
    void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
    // Keys the form uses itself (Tab and the arrows move the focus); true when used.
    bool DialogKey(uint16_t key, TShiftState shift);

    // The application's top-level window became active or inactive (WM_ACTIVATE).
    void Activated(bool active);

    void Dispatch(TMessage& Message) override;

    void Paint();

    // A frame, named by its caption as it stands, active while its window is.
    plat::a11y::Role AccessibleRole() const override { return plat::a11y::Role::Frame; }
    std::string AccessibleName() const override { return Caption(); }
    plat::a11y::StateSet AccessibleStates() const override;

protected:
    void CreateWnd() override;
    // Reads the stored description named after the class (TFORM1 for TForm1) into this form.
    void InitInheritedComponent();

private:
    // A key of the form's window before its focused control gets it (WL_PREVIEW); says whether
    // the form kept it, lets it through, or wants it back afterwards (WL_KEY_...).
    LRESULT PreviewKey(uint32_t msg, WPARAM key, LPARAM shift);
    void ZoomKeyDone(uint16_t key);
    void WindowResized();
    TWinControl* FActiveControl = nullptr;
    TPoint ShowPosition();
};

// The form a program creates or derives its own form class from.
class TForm : public TCustomForm {
public:
    ORBEL_PUBLISHED(TForm)
    using TCustomForm::TCustomForm;
    // A form made in code in one line: its title, its client area's size, centred on the screen.
    TForm(TComponent* AOwner, const std::string& ACaption, int32_t AClientWidth, int32_t AClientHeight);
};

// A small modal message box; on the headless backend only the standard error shows it.
void ShowMessageBox(const std::string& title, const std::string& text);

// The program: it opens the window system, owns the forms and runs the message loop. There is one,
// Application.
class TApplication : public TComponent {
public:
    ORBEL_PUBLISHED(TApplication)

    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Opens the window system: X11 when a display can be reached; the headless backend when
    // ORBEL_HEADLESS is set; otherwise an error that says so.
    void Initialize();

    // Creates a form with the application as owner; the first becomes the main form. Arguments
    // after the reference go to the form's constructor after its owner.
    template <class T, class... Args>
    void CreateForm(T*& Reference, Args&&... args) {
        Reference = new T(this, std::forward<Args>(args)...);
        AddForm(Reference);
    }
    // The same, returning the form: auto* form = Application->CreateForm<TForm>("Options", 240, 190);
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        T* form = nullptr;
        CreateForm(form, std::forward<Args>(args)...);
        return form;
    }
    // Creates a form from the description in a file (ReadComponentFile), owned by the
    // application; the first becomes the main form. The root's class must be a registered form
    // class (TForm, or the program's own). Errors raise EReadError naming the file and the line.
    TCustomForm* CreateFormFromFile(const std::string& path);
    TCustomForm* MainForm() const { return FMainForm; }

    // Shows the main form and runs the message loop until it closes. On the headless backend it
    // shows and paints the form and returns.
    void Run();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    // Handles every pending message and due timer, then the idle work.
    void ProcessMessages();
    // One turn of the loop: an event or timer, or the idle work and a wait.
    void HandleMessage();

    // Shows an exception raised while a message was handled; the loop goes on.
    void HandleException(const std::exception& e);
    void ShowException(const std::exception& e);
    // Where exceptions are shown; tests replace it.
    std::function<void(const std::string& title, const std::string& text)> ExceptionDisplay;

    std::string Title;
    // 32 x 32 straight ARGB icon of the program's windows.
    plat::Surface Icon;

private:
    void AddForm(TCustomForm* form);
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FFirstFrameDone = false;  // the look for assistive technology follows the first frame
};

// The program's application object.
extern TApplication* Application;

}  // namespace orbel
ORBEL_API_END
