/*
 * Runs the window system on a host backend and passes a form's view, pixels and input between that
 * backend and the embedding toolkit. The methods find the backend afresh through RunningBackend,
 * so the session object may outlive a removed window system. Input goes from Post to the backend's
 * queue and is worked off by Turn, which then schedules the next one.
 */
#include "hosts/common/HostSession.h"

#include <iostream>

#include "platform/backend/host/HostBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/TextEngine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

namespace plat {

namespace {

// The cast gives null when the window system runs on another kind of backend.
HostBackend* RunningBackend() {
    if (!HasWindowSystem()) return nullptr;
    return dynamic_cast<HostBackend*>(&WS().GetBackend());
}

HostSession* TheSession = nullptr;

}  // namespace

HostSession& HostSession::Start(std::unique_ptr<HostToolkit> toolkit) {
    // TheSession stays set after the window system is removed, so the backend is checked too.
    if (TheSession && RunningBackend()) return *TheSession;
    if (HasWindowSystem()) {
        if (!WS().TopLevels().empty())
            throw EInvalidOperation("The window system runs on another backend and has windows: it cannot move into a host");
        RemoveWindowSystem();
    }
    // The host toolkit renders its own text with fontconfig and keeps its caches until exit.
    text::TextEngine::ShareFontconfig();
    InstallWindowSystem(std::make_unique<HostBackend>(std::move(toolkit)));
    static HostSession session;
    TheSession = &session;
    return session;
}

HostSession* HostSession::Current() { return RunningBackend() ? TheSession : nullptr; }

HostToolkit& HostSession::Toolkit() { return RunningBackend()->Toolkit(); }

double HostSession::Scale() const { return WS().Scale(); }

void HostSession::Attach(TWinControl* form, HostView* view) {
    HostBackend* backend = RunningBackend();
    if (!backend || !form) return;
    // Handle() makes a missing window, whereas Pixels and Post test HandleAllocated first and
    // leave such a form alone.
    backend->Attach(WS().NativeWindow(form->Handle()), view);
}

const Surface* HostSession::Pixels(TWinControl* form) const {
    HostBackend* backend = RunningBackend();
    if (!backend || !form || !form->HandleAllocated()) return nullptr;
    return backend->Pixels(WS().NativeWindow(form->Handle()));
}

void HostSession::Post(TWinControl* form, const HostInput& input) {
    HostBackend* backend = RunningBackend();
    if (!backend || !form || !form->HandleAllocated()) return;
    backend->Post(WS().NativeWindow(form->Handle()), input);
    Turn();
}

void HostSession::Turn() {
    HostBackend* backend = RunningBackend();
    if (!backend) return;
    // A handler that calls Post or Turn during a turn lands here; the outer loop makes another
    // pass instead of nesting.
    if (FInTurn) {
        FAgain = true;
        return;
    }
    FInTurn = true;
    // The destructor clears the flag even when an exception of another type escapes; otherwise
    // later turns would return early.
    struct EndTurn {
        bool& inTurn;
        ~EndTurn() { inTurn = false; }
    } endTurn{FInTurn};
    do {
        // Cleared before the pass, so a request made during it survives to the loop's test.
        FAgain = false;
        try {
            WS().TurnWithoutWaiting();
        } catch (const Exception& e) {
            std::cerr << e.ClassName() << ": " << e.Message() << "\n";
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
        }
    } while (FAgain || backend->HasPendingEvents());
    backend->Toolkit().ScheduleTurn(WS().NextDeadline());
}

}  // namespace plat

}  // namespace orbel
