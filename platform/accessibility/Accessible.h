#pragma once
// The platform's accessibility vocabulary: what an object is (its role), what holds for it (its
// states), how it relates to others and which kinds of change are told. It lies below the
// control layer and depends on nothing: the controls describe themselves in these terms and the
// bridge module that speaks the bus protocol (platform/a11y) reads them without knowing the
// controls.
#include <cstdint>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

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

// How an object relates to others.
enum class RelationKind : uint8_t {
    LabelledBy,  // its label is the target's name (a radio button and its group box)
    MemberOf,    // it belongs to a group with the targets (the radio buttons of one group)
};

// What changed about a control.
enum class Change : uint8_t {
    States,     // a state may have changed (enabled, visible, checked, ...), here or below it
    Name,       // the caption
    Children,   // controls were inserted, removed or reordered
    Focus,      // it received the keyboard focus
    Activation, // a form became active or inactive
    Destroyed,  // it is going away (reported from its destructor: read nothing of it)
};

}  // namespace plat::a11y

}  // namespace orbel
ORBEL_API_END
