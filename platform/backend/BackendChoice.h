#pragma once
// The one place that chooses the backend a program runs on. Nothing else names a concrete
// backend (tests aside, which drive the headless one directly).
#include <memory>
#include <string>

#include "platform/backend/Backend.h"

namespace orbel {

namespace plat {

// The program's backend, chosen once, first match wins:
//   1. ORBEL_BACKEND: "wayland", "x11" or "headless" (another value is an error);
//   2. ORBEL_HEADLESS set: the headless one;
//   3. the desktop's display (CreateDisplayBackend).
// None when the chosen one cannot start, and then `why` (if given) says why.
std::unique_ptr<Backend> ChooseBackend(std::string* why = nullptr);
// The backend of the desktop this program runs on: Wayland when WAYLAND_DISPLAY is set and the
// compositor answers, else X11; none when neither can be reached.
std::unique_ptr<Backend> CreateDisplayBackend(std::string* why = nullptr);
// Windows as pixel buffers and a virtual clock: for drawing without a display (snapshots), and
// what the window system runs on when nobody chose a backend.
std::unique_ptr<Backend> CreateHeadlessBackend(double scale = 1.0);

}  // namespace plat

}  // namespace orbel
