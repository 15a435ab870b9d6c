#pragma once
// The controls inside another toolkit's widgets: the program's window system runs on the host
// backend, and the host's glue (hosts/qt) talks to it through this session. The glue
// makes a form (a TWinControl without a parent) for its widget and puts the controls on it as
// anywhere else; then it
//   - attaches a HostView to the form's window and paints Pixels(form) in the widget's paint;
//   - hands the widget's input to Post, in the form's client coordinates (device pixels);
//   - calls Turn when the toolkit's ScheduleTurn deadline comes, from the host's loop.
// The controls' code is the same as on every other backend.
#include <memory>

#include "platform/backend/host/HostToolkit.h"
#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

class TWinControl;

namespace plat {

class HostSession {
public:
    // Opens the program's window system on a host backend driven by toolkit. There is one per
    // program: later calls return it and drop their toolkit. A window system already opened on
    // another backend is replaced when it has no windows; with windows it raises
    // EInvalidOperation.
    static HostSession& Start(std::unique_ptr<HostToolkit> toolkit);
    // The running session; none before Start or after the window system was removed.
    static HostSession* Current();

    HostToolkit& Toolkit();
    // Device pixels per 96-dpi unit, one for the whole program (the window system's).
    double Scale() const;
    // From now on view shows form's top-level window (made if it has none yet); none detaches.
    void Attach(TWinControl* form, HostView* view);
    // The pixels of form's window as last presented (client (0, 0) at (0, 0)); none when it has
    // no window.
    const Surface* Pixels(TWinControl* form) const;
    // Input for form's window, handled before Post returns (a turn runs).
    void Post(TWinControl* form, const HostInput& input);
    // One turn of the layer's loop without waiting: pending input, due timers, painting and
    // presenting; then the toolkit is asked for the next turn at the next timer's deadline. An
    // error raised meanwhile is written to the standard error; the turn goes on. A turn asked
    // for while one runs is run by that one.
    void Turn();

private:
    HostSession() = default;
    bool FInTurn = false;
    bool FAgain = false;
};

}  // namespace plat

}  // namespace orbel
ORBEL_API_END
