// The entry point of the Wayland backend's module (BackendModule.h): the one symbol it exports.
#include "platform/backend/BackendModule.h"

using orbel::plat::Backend;

extern "C" __attribute__((visibility("default"))) Backend* orbel_create_wayland_backend(int version, std::string* why) {
    if (version != orbel::plat::kBackendModuleVersion) {
        if (why) *why = "the Wayland backend's module was built for another version of the program";
        return nullptr;
    }
    return orbel::plat::CreateWaylandBackend(why).release();
}
