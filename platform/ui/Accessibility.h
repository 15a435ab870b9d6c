#pragma once
// What forms and controls tell assistive technology (screen readers) about themselves, and the
// hooks through which they report changes. Nothing here speaks a bus protocol: the bridge that
// publishes the controls on the desktop's accessibility bus is a module loaded only when the
// desktop asks for it (platform/a11y). While no bridge runs, every hook is one pointer test.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

class TControl;

namespace plat::a11y {

enum class Role : uint8_t { Unknown, Application, Frame, Panel, CheckBox, RadioButton, Filler };

enum State : uint32_t {
    asActive = 1u << 0,     // the form is the active window
    asCheckable = 1u << 1,
    asChecked = 1u << 2,
    asEnabled = 1u << 3,
    asSensitive = 1u << 4,  // reacts to input (it and its parents are enabled)
    asFocusable = 1u << 5,
    asFocused = 1u << 6,
    asVisible = 1u << 7,    // its own visibility
    asShowing = 1u << 8,    // it and its parents are visible, on a shown form
};
using StateSet = uint32_t;
inline constexpr State kAllStates[] = {asActive, asCheckable, asChecked, asEnabled, asSensitive,
                                       asFocusable, asFocused, asVisible, asShowing};

// A caption as a person reads it: the single & that marks the mnemonic key is dropped, && is &.
std::string StripPrefix(std::string_view caption);

// What changed about a control.
enum class Change : uint8_t {
    States,     // a state may have changed (enabled, visible, checked, ...), here or below it
    Name,       // the caption
    Children,   // controls were inserted, removed or reordered
    Focus,      // it received the keyboard focus
    Activation, // a form became active or inactive
    Destroyed,  // it is going away (reported from its destructor: read nothing of it)
};

// Told of every change while a bridge runs.
class ChangeListener {
public:
    virtual ~ChangeListener() = default;
    virtual void Changed(TControl* control, Change what) = 0;
};

namespace detail {
extern ChangeListener* gListener;
}

inline void Notify(TControl* control, Change what) {
    if (detail::gListener) detail::gListener->Changed(control, what);
}

// Looks, once, whether assistive technology is in use (ORBEL_ACCESSIBILITY=1, or the desktop's
// accessibility status) and starts the bridge if so. The application calls it after its first
// frame, so that the look costs the start-up nothing. ORBEL_ACCESSIBILITY=0 turns it off.
void StartWhenWanted();
// Stops the bridge, if one runs (the application ends).
void Stop();
bool Running();

}  // namespace plat::a11y

}  // namespace orbel
ORBEL_API_END
