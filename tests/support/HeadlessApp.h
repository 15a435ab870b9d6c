#pragma once
// A headless application for tests: a fresh window system on the headless backend, an
// application object that collects the exceptions it would show, a virtual clock, and input
// helpers that inject what a person would do (pointer, buttons, keys, window activation).
//
//   HeadlessApp app;
//   auto* form = new TForm(&app.app);          // owned by the test's application
//   form->SetBounds(0, 0, 200, 100);
//   ... create controls with the form as owner and parent ...
//   app.Show(form);                             // shows, activates and paints
//   app.Click(control, 5, 9);                   // press and release over a control
//   app.RunFor(300);                            // steps the virtual clock timer by timer
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

using namespace orbel;

namespace orbel_test {

class HeadlessApp {
public:
    // scale: the screen's scale the headless backend reports (device pixels per 96-dpi unit).
    explicit HeadlessApp(double scale = 1.0) : HeadlessApp(std::make_unique<plat::HeadlessBackend>(scale)) {}
    // On a headless backend of the test's own (one that says a person could use it, say).
    explicit HeadlessApp(std::unique_ptr<plat::HeadlessBackend> backend) {
        Backend = backend.get();
        plat::InstallWindowSystem(std::move(backend));
        FSaved = Application;
        Application = &app;
        app.Title = "test";
        app.ExceptionDisplay = [this](const std::string&, const std::string& text) { Errors.push_back(text); };
    }
    ~HeadlessApp() {
        app.DestroyComponents();
        Application = FSaved;
        plat::RemoveWindowSystem();
    }
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    TApplication app{nullptr};
    plat::HeadlessBackend* Backend;
    std::vector<std::string> Errors;  // messages of the exceptions the loop showed

    // Handles every pending event and due timer, then the idle work (tracking, paint, present).
    void Process() { app.ProcessMessages(); }

    // Steps the virtual clock by ms, stopping at each timer deadline on the way so that every
    // tick happens at its own time.
    void RunFor(plat::TimeMs ms) {
        const plat::TimeMs target = Backend->Now() + ms;
        Process();
        for (auto next = plat::WS().NextDeadline(); next && *next <= target; next = plat::WS().NextDeadline()) {
            Backend->SetTime(std::max(*next, Backend->Now()));
            Process();
        }
        Backend->SetTime(target);
        Process();
    }
    // Jumps the clock by ms at once: a late timer fires once, not once per missed tick.
    void JumpBy(plat::TimeMs ms) {
        Backend->Advance(ms);
        Process();
    }

    void Show(TCustomForm* form) {
        form->Show();
        Process();
    }

    // ---- input, in the client coordinates of a control
    plat::WindowId Native(const TControl* c) const {
        const TControl* top = c;
        while (top->Parent()) top = top->Parent();
        return const_cast<TWinControl*>(static_cast<const TWinControl*>(top))->Handle()->native;
    }
    TPoint InForm(const TControl* c, int x, int y) const {
        const TPoint o = c->OriginInForm();
        return {o.X + x, o.Y + y};
    }
    void Send(plat::Event e) { Backend->Inject(e); Process(); }
    void MoveTo(const TControl* c, int x, int y) { Send(Motion(c, x, y)); }
    plat::Event Motion(const TControl* c, int x, int y) const {
        const TPoint p = InForm(c, x, y);
        plat::Event e;
        e.type = plat::Event::Type::Motion;
        e.window = Native(c);
        e.x = p.X;
        e.y = p.Y;
        return e;
    }
    // The pointer leaves the application's window (for another program's window).
    void LeaveWindow(const TControl* c) {
        plat::Event e;
        e.type = plat::Event::Type::PointerLeave;
        e.window = Native(c);
        Send(e);
    }
    void Button(const TControl* c, int x, int y, bool down, plat::MouseButton b = plat::MouseButton::Left,
                uint32_t shift = 0) {
        Send(ButtonEvent(c, x, y, down, b, shift));
    }
    plat::Event ButtonEvent(const TControl* c, int x, int y, bool down, plat::MouseButton b = plat::MouseButton::Left,
                            uint32_t shift = 0) const {
        const TPoint p = InForm(c, x, y);
        plat::Event e;
        e.type = down ? plat::Event::Type::ButtonDown : plat::Event::Type::ButtonUp;
        e.window = Native(c);
        e.x = p.X;
        e.y = p.Y;
        e.button = b;
        e.shift = shift;
        return e;
    }
    void Click(const TControl* c, int x, int y, plat::MouseButton b = plat::MouseButton::Left) {
        MoveTo(c, x, y);
        Button(c, x, y, true, b);
        Button(c, x, y, false, b);
    }
    void Key(const TControl* anyOnForm, uint16_t vk, bool down, uint32_t shift = 0, bool repeat = false) {
        plat::Event e;
        e.type = down ? plat::Event::Type::KeyDown : plat::Event::Type::KeyUp;
        e.window = Native(anyOnForm);
        e.key = vk;
        e.shift = shift;
        e.repeat = repeat;
        Send(e);
    }
    void Tap(const TControl* anyOnForm, uint16_t vk, uint32_t shift = 0) {
        Key(anyOnForm, vk, true, shift);
        Key(anyOnForm, vk, false, shift);
    }
    // The form's window loses or regains the activation (another program's window is clicked).
    void Activate(const TControl* anyOnForm, bool active) {
        plat::Event e;
        e.type = active ? plat::Event::Type::FocusGained : plat::Event::Type::FocusLost;
        e.window = Native(anyOnForm);
        Send(e);
    }

    // What the window shows on the (virtual) screen, in form coordinates.
    const plat::Surface& Screen(const TControl* c) const { return Backend->FindWindow(Native(c))->screen; }

private:
    TApplication* FSaved;
};

}  // namespace orbel_test
