// Sections: TCustomForm - focus and navigation - TApplication - published properties
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/core/ProgramObjects.h"
#include "platform/core/FormReader.h"
#include "platform/backend/BackendChoice.h"
#include "platform/ui/PointerTracking.h"
#include "platform/backend/ScreenScale.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

using plat::WS;

// ---- TCustomForm ------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clBtnFace);
    SetVisible(false);
}

TCustomForm::~TCustomForm() = default;

void TCustomForm::SetText(const std::string& Value) {
    TWinControl::SetText(Value);
    if (HandleAllocated()) WS().SetTitle(FHandle, Value);
}

TPoint TCustomForm::ShowPosition() {
    if (Position != poDesktopCenter && Position != poScreenCenter && Position != poMainFormCenter &&
        Position != poOwnerFormCenter)
        return {Left(), Top()};
    const TRect desk = WS().DesktopRect();
    return {desk.Left + (desk.Width() - Width()) / 2, desk.Top + (desk.Height() - Height()) / 2};
}

// A form's window is a top-level window of its own; its client area is the form's size.
void TCustomForm::CreateWnd() {
    plat::WindowParams params;
    params.title = Caption();
    params.clientWidth = Width();
    params.clientHeight = Height();
    params.position = ShowPosition();
    params.centerOnDesktop = Position == poDesktopCenter || Position == poScreenCenter;
    params.fixedSize = BorderStyle != bsSizeable && BorderStyle != bsSizeToolWin;
    params.maximizeButton = (BorderIcons & (1 << biMaximize)) != 0 && !params.fixedSize;
    params.minimizeButton = (BorderIcons & (1 << biMinimize)) != 0;
    if (Application && Application->Icon.Width() > 0) params.icon = &Application->Icon;
    params.className = Application ? Application->Title : std::string(ClassName());
    const TRect client{params.position.X, params.position.Y, params.position.X + Width(), params.position.Y + Height()};
    plat::HookPointerTracking();
    FHandle = WS().CreateTopLevel(this, std::string(ClassName()), params, client);
    Perform(WM_CREATE);
}

void TCustomForm::Show() {
    HWND h = Handle();
    SetVisible(true);
    WS().SetVisible(h, true);
    WS().Invalidate(h);
    WS().Activate(h);
}

void TCustomForm::Close() {
    OnClose(this);
    if (Application && Application->MainForm() == this) Application->Terminate();
    SetVisible(false);
    if (HandleAllocated()) WS().SetVisible(FHandle, false);
}

void TCustomForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT: return Paint();
    case WM_ACTIVATE:
        plat::a11y::Notify(this, plat::a11y::Change::Activation);
        return TWinControl::Dispatch(Message);
    case WL_PLACEFOCUS: return Activated(true);
    case WL_SCALECHANGED: return ChangeScale(WS().Scale());
    case WM_CLOSE: return Close();
    case WM_SIZE: return WindowResized();
    case WL_PREVIEW + WM_KEYDOWN:
    case WL_PREVIEW + WM_SYSKEYDOWN:
    case WL_PREVIEW + WM_KEYUP:
    case WL_PREVIEW + WM_SYSKEYUP: Message.Result = PreviewKey(Message.Msg - WL_PREVIEW, Message.WParam, Message.LParam); return;
    case WL_KEYDONE + WM_KEYDOWN: return ZoomKeyDone(static_cast<uint16_t>(Message.WParam));
    default: TWinControl::Dispatch(Message);
    }
}

// The window manager resized the window: the form takes the new client size and lays out. A size
// its constraints refuse is asked back of the window.
void TCustomForm::WindowResized() {
    if (!HandleAllocated()) return;
    const TRect window = WS().BoundsOf(FHandle);
    SetBounds(Left(), Top(), window.Width(), window.Height());
    if (Width() != window.Width() || Height() != window.Height()) WS().SetBounds(FHandle, BoundsRect());
}

namespace {

// Ctrl with +, - or 0 (main block or keypad) zooms: +1, -1, or 0 for the screen's own scale.
std::optional<int> ZoomKey(uint16_t key) {
    switch (key) {
    case plat::VK_OEM_PLUS:
    case plat::VK_ADD: return +1;
    case plat::VK_OEM_MINUS:
    case plat::VK_SUBTRACT: return -1;
    case '0':
    case plat::VK_NUMPAD0: return 0;
    default: return std::nullopt;
    }
}

}  // namespace

// Every key of the form's window comes here first: with KeyPreview the form hears it before the
// focused control, and a key pressed may be one the form moves the focus with. The zoom keys
// reach the focused control first; the form zooms once it has had them.
LRESULT TCustomForm::PreviewKey(uint32_t msg, WPARAM key, LPARAM shift) {
    const auto alive = Tracker();
    if (KeyPreview) Perform(msg, key, shift);
    // A handler that freed the form leaves nothing to deliver the key to.
    if (alive.expired()) return WL_KEY_KEPT;
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return WL_KEY_DELIVER;
    const auto vk = static_cast<uint16_t>(key);
    const auto state = static_cast<TShiftState>(shift);
    if ((state & plat::ssCtrl) && !(state & plat::ssAlt) && ZoomKey(vk)) return WL_KEY_AFTER;
    return DialogKey(vk, state) ? WL_KEY_KEPT : WL_KEY_DELIVER;
}

// Ctrl with +, - or 0 after the focused control had it: a step of the program's zoom, or back
// to the screen's own scale.
void TCustomForm::ZoomKeyDone(uint16_t key) {
    const std::optional<int> zoom = ZoomKey(key);
    if (!zoom) return;
    WS().SetScale(*zoom == 0 ? WS().ScreenScale() : plat::ZoomStep(WS().Scale(), *zoom));
}

plat::a11y::StateSet TCustomForm::AccessibleStates() const {
    using namespace plat::a11y;
    StateSet states = TWinControl::AccessibleStates() & ~(asFocusable | asFocused);
    if (HandleAllocated() && plat::HasWindowSystem() && WS().ActiveWindow() == FHandle) states |= asActive;
    return states;
}

// ---- Scale ------------------------------------------------------------------------------------

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    if (Scale() != 1.0) ChangeScale(Scale());
}

// A new scale lays out the form and every control on it; the form repaints as a whole.
void TCustomForm::ChangeScale(double to) {
    TWinControl::ChangeScale(to);
    if (HandleAllocated()) WS().Invalidate(FHandle);
}

// The form's background is its erase; it paints nothing else of its own.
void TCustomForm::Paint() {}

void TCustomForm::InitInheritedComponent() {
    std::string name(ClassName());
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ReadInheritedComponent(name, this);
}

// ---- Focus and navigation ---------------------------------------------------------------------

void TCustomForm::SetFocusedControl(TWinControl* control) {
    if (FActiveControl == control) return;
    TWinControl* previous = FActiveControl;
    FActiveControl = control;
    if (previous) previous->OnExit(previous);
    if (control) control->OnEnter(control);
}

void TCustomForm::ControlDestroying(TWinControl* control) {
    if (FActiveControl == control) FActiveControl = nullptr;
}

void TCustomForm::ControlRemoved(const TControl* control) {
    for (const TControl* c = FActiveControl; c; c = c->Parent())
        if (c == control) {
            FActiveControl = nullptr;
            return;
        }
}

void TCustomForm::FocusControl(TWinControl* control) {
    if (control && control->CanFocus()) orbel::SetFocus(control->Handle());
}

void TCustomForm::Activated(bool active) {
    if (!active) return;
    if (FActiveControl && FActiveControl->CanFocus()) orbel::SetFocus(FActiveControl->Handle());
    else orbel::SetFocus(Handle());
}

namespace {

// The windowed controls of a container in tab order, each followed by its own.
void TabOrderList(const TWinControl* container, std::vector<TWinControl*>& out) {
    for (TWinControl* child : container->TabList()) {
        out.push_back(child);
        TabOrderList(child, out);
    }
}

}  // namespace

TWinControl* TCustomForm::FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const {
    std::vector<TWinControl*> list;
    TabOrderList(this, list);
    if (list.empty()) return nullptr;
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    auto at = std::find(list.begin(), list.end(), current) - list.begin();
    if (at == n) at = forward ? -1 : n;
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        const auto i = ((forward ? at + step : at - step) % n + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c != current && c->CanFocus() && (!checkTabStop || c->TabStop())) return c;
    }
    return nullptr;
}

void TCustomForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    if (TWinControl* next = FindNextControl(current, forward, checkTabStop)) FocusControl(next);
}

// Tab and Shift+Tab move through the controls whose TabStop is set, in tab order across
// containers; the arrows move to the previous or next control within the same parent, wrapping
// around, whatever its TabStop.
bool TCustomForm::DialogKey(uint16_t key, TShiftState shift) {
    if (shift & (plat::ssCtrl | plat::ssAlt)) return false;
    TWinControl* current = FActiveControl && FActiveControl->Focused() ? FActiveControl : nullptr;
    switch (key) {
    case plat::VK_TAB: SelectNext(current, (shift & plat::ssShift) == 0, true); return true;
    case plat::VK_LEFT:
    case plat::VK_UP:
    case plat::VK_RIGHT:
    case plat::VK_DOWN: {
        if (!current || !current->Parent()) return true;
        std::vector<TWinControl*> siblings;
        for (TWinControl* c : current->Parent()->TabList())
            if (c == current || c->CanFocus()) siblings.push_back(c);
        const auto n = static_cast<std::ptrdiff_t>(siblings.size());
        const auto at = std::find(siblings.begin(), siblings.end(), current) - siblings.begin();
        const bool forward = key == plat::VK_RIGHT || key == plat::VK_DOWN;
        FocusControl(siblings[static_cast<size_t>(((forward ? at + 1 : at - 1) % n + n) % n)]);
        return true;
    }
    default: return false;
    }
}

// ---- TApplication -----------------------------------------------------------------------------

namespace {
TApplication* CreateApplication() {
    // The program-wide objects are held by one holder made before the application, so the
    // application's forms are freed while the text engine and the window system still exist.
    plat::ProgramObjects::Instance();
    static TApplication application(nullptr);
    return &application;
}
}  // namespace

TApplication* Application = CreateApplication();

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
    plat::a11y::Stop();
    // Forms go first, while the window system they live in is still there.
    DestroyComponents();
}

void TApplication::Initialize() {
    std::string why;
    std::unique_ptr<plat::Backend> backend = plat::ChooseBackend(&why);
    if (!backend) throw Exception("Cannot open the display: " + why);
    plat::InstallWindowSystem(std::move(backend));
}

void TApplication::AddForm(TCustomForm* form) {
    if (!FMainForm) FMainForm = form;
    form->HandleNeeded();
}

TCustomForm* TApplication::CreateFormFromFile(const std::string& path) {
    auto* form = static_cast<TCustomForm*>(ReadComponentFile(path, this, &TCustomForm::StaticClassInfo()));
    AddForm(form);
    return form;
}

void TApplication::Run() {
    if (!FMainForm) return;
    FTerminated = false;
    try {
        FMainForm->Show();
    } catch (const std::exception& e) {
        HandleException(e);
    }
    // Without a display nobody can interact: the form is shown, painted, and the run ends.
    if (!WS().Interactive()) {
        ProcessMessages();
        return;
    }
    while (!FTerminated) HandleMessage();
}

// The look for assistive technology starts once the first frame is on the screen.
void TApplication::HandleMessage() {
    try {
        WS().Turn(plat::WindowSystem::Wait::Yes, [this] {
            if (!FFirstFrameDone) {
                FFirstFrameDone = true;
                plat::a11y::StartWhenWanted();
            }
            return FTerminated;
        });
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::ProcessMessages() {
    for (;;) {
        try {
            while (WS().Turn(plat::WindowSystem::Wait::No)) {
            }
            return;
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
}

void TApplication::HandleException(const std::exception& e) { ShowException(e); }

void TApplication::ShowException(const std::exception& e) {
    auto* ours = dynamic_cast<const Exception*>(&e);
    const std::string text = ours ? ours->Message() : e.what();
    WriteErrorLine(Title + ": " + text);
    if (ExceptionDisplay) ExceptionDisplay(Title, text);
    else ShowMessageBox(Title, text);
}

// ---- Published properties ---------------------------------------------------------------------

namespace {
const plat::Ident kPositionIdents[] = {{"poDesigned", 0}, {"poDefault", 1}, {"poDefaultPosOnly", 2},
                                       {"poDefaultSizeOnly", 3}, {"poScreenCenter", 4}, {"poDesktopCenter", 5},
                                       {"poMainFormCenter", 6}, {"poOwnerFormCenter", 7}};
const plat::Ident kBorderStyleIdents[] = {{"bsNone", 0}, {"bsSingle", 1}, {"bsSizeable", 2},
                                          {"bsDialog", 3}, {"bsToolWindow", 4}, {"bsSizeToolWin", 5}};
const plat::Ident kBorderIconIdents[] = {{"biSystemMenu", 0}, {"biMinimize", 1}, {"biMaximize", 2}, {"biHelp", 3}};
}  // namespace

const plat::ClassInfo& TCustomForm::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TCustomForm, TWinControl>(
        Set("BorderIcons", kBorderIconIdents, &TCustomForm::BorderIcons, 0b111),
        Enum("BorderStyle", kBorderStyleIdents, &TCustomForm::BorderStyle, bsSizeable),
        Int("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight),
        Int("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth),
        Boolean("KeyPreview", &TCustomForm::KeyPreview, false),
        Boolean("OldCreateOrder", &TCustomForm::OldCreateOrder),
        Enum("Position", kPositionIdents, &TCustomForm::Position, poDesigned),
        Int("PixelsPerInch", &TCustomForm::PixelsPerInch),
        Int("TextHeight", &TCustomForm::TextHeight),
        Event("OnClose", &TCustomForm::OnClose));
    return info;
}

TForm::TForm(TComponent* AOwner, const std::string& ACaption, int32_t AClientWidth, int32_t AClientHeight)
    : TCustomForm(AOwner) {
    SetText(ACaption);
    SetBounds(0, 0, AClientWidth, AClientHeight);
    Position = poScreenCenter;
}

const plat::ClassInfo& TForm::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Creatable<TForm, TCustomForm>();
    return info;
}

const plat::ClassInfo& TApplication::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Published<TApplication, TComponent>();
    return info;
}

}  // namespace orbel
