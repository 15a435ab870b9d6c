#pragma once
// The X headers the backend uses, included in one place. X.h names seven event types with macros
// that clash with the enumerators of Event::Type (Expose, KeyPress, FocusIn, ...); they are kept
// here as constants with an X prefix and the macros are dropped. Include this header first:
// Backend.h cannot be read while the macros are defined, and X headers included after it find
// X.h already read and leave the macros undefined.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>

namespace orbel {

namespace plat::x11 {
inline constexpr int XKeyPress = KeyPress;
inline constexpr int XKeyRelease = KeyRelease;
inline constexpr int XButtonPress = ButtonPress;
inline constexpr int XButtonRelease = ButtonRelease;
inline constexpr int XFocusIn = FocusIn;
inline constexpr int XFocusOut = FocusOut;
inline constexpr int XExpose = Expose;
}  // namespace plat::x11

#undef KeyPress
#undef KeyRelease
#undef ButtonPress
#undef ButtonRelease
#undef FocusIn
#undef FocusOut
#undef Expose

}  // namespace orbel
