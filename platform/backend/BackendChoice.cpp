/*
 * Turns environment variables into a running backend, or into a null pointer and a reason. An
 * explicit ORBEL_BACKEND is final: if that backend fails, no other is tried, while the display
 * path falls back from Wayland to X11. A backend left out of the build fails at run time like one
 * that cannot start, so the selection code needs no conditionals.
 */
#include "platform/backend/BackendChoice.h"

#include <cstdlib>
#include <string_view>

#include "platform/backend/BackendModule.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/Modules.h"

namespace orbel {

namespace plat {

namespace {

// The Wayland backend lives in a module of its own (BackendModule.h), loaded only now.
std::unique_ptr<Backend> Wayland(std::string* why) {
#if defined(ORBEL_HAVE_WAYLAND)
    const std::string path = FindModule(kWaylandModuleName);
    if (path.empty()) {
        if (why) *why = std::string("the Wayland backend's module ") + kWaylandModuleName + " is not installed";
        return nullptr;
    }
    auto create = reinterpret_cast<CreateBackendFn>(ModuleSymbol(path, kCreateWaylandBackendSymbol, why));
    if (!create) return nullptr;
    // Takes ownership of the raw pointer; a null from the module becomes an empty result.
    return std::unique_ptr<Backend>(create(kBackendModuleVersion, why));
#else
    if (why) *why = "this build has no Wayland backend";
    return nullptr;
#endif
}

std::unique_ptr<Backend> X11(std::string* why) {
#if defined(ORBEL_HAVE_X11)
    return CreateX11Backend(why);
#else
    if (why) *why = "this build has no X11 backend";
    return nullptr;
#endif
}

}  // namespace

std::unique_ptr<Backend> ChooseBackend(std::string* why) {
    // Set but empty counts as unset.
    if (const char* chosen = std::getenv("ORBEL_BACKEND"); chosen && *chosen) {
        const std::string_view name = chosen;
        if (name == "headless") return CreateHeadlessBackend();
        if (name == "wayland") return Wayland(why);
        if (name == "x11") return X11(why);
        if (why) {
            // Outside input: only a bounded part of it goes into the message.
            *why = "ORBEL_BACKEND is '" + std::string(name.substr(0, 64)) + (name.size() > 64 ? "...'" : "'") +
                   "; wayland, x11 or headless is expected";
        }
        return nullptr;
    }
    // Only presence counts here: an empty value or "0" also selects headless.
    if (std::getenv("ORBEL_HEADLESS")) return CreateHeadlessBackend();
    return CreateDisplayBackend(why);
}

std::unique_ptr<Backend> CreateDisplayBackend(std::string* why) {
    // Kept apart from why, so a Wayland failure leaves no message when X11 then starts. If both
    // fail, the two reasons are joined, Wayland's first.
    std::string waylandWhy;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        if (auto backend = Wayland(&waylandWhy)) return backend;
    }
    auto backend = X11(why);
    if (!backend && why && !waylandWhy.empty()) *why = waylandWhy + "; " + *why;
    return backend;
}

std::unique_ptr<Backend> CreateHeadlessBackend(double scale) { return std::make_unique<HeadlessBackend>(scale); }

}  // namespace plat

}  // namespace orbel
