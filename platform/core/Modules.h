#pragma once
// Modules: files of code a program loads at run time, only when it needs what they bring (the
// accessibility bridge, the Wayland backend), so that a program without that need never maps
// their libraries. They lie in the orbel folder beside the shared library, or, for a program
// that carries the code itself, next to the program or in the lib/orbel folder beside its bin
// folder; installed or in the build tree.
#include <string>
#include <string_view>

namespace orbel {

namespace plat {

// The path of the module named fileName ("orbel-atspi.so"), or empty when none is found.
std::string FindModule(std::string_view fileName);

// A module's entry point: the module at path loaded (it stays loaded for the rest of the run)
// and its symbol looked up; null when either fails, and then `why` (if given) says why.
void* ModuleSymbol(const std::string& path, const char* symbol, std::string* why = nullptr);

}  // namespace plat

}  // namespace orbel
