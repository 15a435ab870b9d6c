#pragma once
// The one place that chooses the backend a program runs on. Nothing else names a concrete
// backend (tests aside, which drive the headless one directly).
#include <memory>
#include <string>

#include "platform/backend/Backend.h"

namespace orbel {

namespace plat {

// The program's backend: the headless one when ORBEL_HEADLESS is set, else the desktop's
// display (X11); none when no display can be reached, and then `why` (if given) says why.
std::unique_ptr<Backend> ChooseBackend(std::string* why = nullptr);
// The backend of the desktop this program runs on (X11), or none when there is no display.
std::unique_ptr<Backend> CreateDisplayBackend(std::string* why = nullptr);
// Windows as pixel buffers and a virtual clock: for drawing without a display (snapshots), and
// what the window system runs on when nobody chose a backend.
std::unique_ptr<Backend> CreateHeadlessBackend(double scale = 1.0);

}  // namespace plat

}  // namespace orbel
