#pragma once
// Which control the pointer is over, and what follows from it. When the loop goes idle, the
// control under the pointer is looked up in the control tree of the top-level window the pointer
// is in; when it changed, the previous control hears CM_MOUSELEAVE and the new one CM_MOUSEENTER.
// While a control holds the capture, only that control hears them. The pointer takes the shape
// the control's Cursor asks for, and the control's Hint shows in a hint window once the pointer
// has rested on it for a moment.
#include <cstdint>

#include "platform/backend/Input.h"

namespace orbel {
class TControl;

namespace plat {

// Hooks the tracking into the program's window system (its idle and input hooks), once per
// window system; a form calls it when it makes its window, as pointer tracking concerns controls
// on forms.
void HookPointerTracking();
// The control the pointer was over at the last look; none when it is outside the program's
// forms or nothing tracks it.
TControl* MouseControl();

// The shape the pointer takes over a control: its Cursor, or its parent's while that is
// crDefault; the arrow when no control up to the form says otherwise.
PointerShape PointerShapeOf(const TControl* control);

// How long the pointer rests on a control before its hint shows (milliseconds).
inline constexpr int64_t kHintPause = 500;
// The hint window's class name: the backend's popup of that class is the hint.
inline constexpr const char* kHintClassName = "THintWindow";

}  // namespace plat

}  // namespace orbel
