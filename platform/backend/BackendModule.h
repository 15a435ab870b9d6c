#pragma once
// The seam between the backend choice and a backend built as a module of its own: the Wayland
// one, loaded only when the program runs on Wayland, so that a program on X11 never maps
// libwayland, xkbcommon or libdecor. The module hands out a Backend (Backend.h) made by its own
// copy of the code below the window layer; program and module come from one build (the programs'
// package requires the library package of its own version), and kBackendModuleVersion, raised
// whenever Backend.h changes, refuses a module of another interface.
#include <string>

#include "platform/backend/Backend.h"

namespace orbel {

namespace plat {

inline constexpr int kBackendModuleVersion = 1;
inline constexpr const char* kWaylandModuleName = "orbel-wayland.so";
inline constexpr const char* kCreateWaylandBackendSymbol = "orbel_create_wayland_backend";
// Null when the backend cannot start (or the version differs), and then `why` (if given) says why.
using CreateBackendFn = Backend* (*)(int version, std::string* why);

}  // namespace plat

}  // namespace orbel
