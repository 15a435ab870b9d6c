#pragma once
// What forms and controls tell assistive technology (screen readers) about themselves, and the
// hooks through which they report changes. Nothing here speaks a bus protocol: the bridge that
// publishes the controls on the desktop's accessibility bus is a module loaded only when the
// desktop asks for it (platform/a11y). While no bridge runs, every hook is one pointer test.
// The vocabulary (roles, states, relations, changes) lies below this layer, in
// platform/accessibility, where the bridge module reads it too.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/accessibility/Accessible.h"
#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

class TControl;

namespace plat::a11y {

// A caption as a person reads it: the single & that marks the mnemonic key is dropped, && is &.
std::string StripPrefix(std::string_view caption);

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
