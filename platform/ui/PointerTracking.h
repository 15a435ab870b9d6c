#pragma once
// Which control the pointer is over. When the loop goes idle, the control under the pointer is
// looked up in the control tree of the top-level window the pointer is in; when it changed, the
// previous control hears CM_MOUSELEAVE and the new one CM_MOUSEENTER. While a control holds the
// capture, only that control hears them.


namespace orbel {
class TControl;

namespace plat {

// Hooks the tracking into the program's window system (its idle hook), once per window system;
// a form calls it when it makes its window, as pointer tracking concerns controls on forms.
void HookPointerTracking();
// The control the pointer was over at the last look; none when it is outside the program's
// forms or nothing tracks it.
TControl* MouseControl();

}  // namespace plat

}  // namespace orbel
