#include "platform/backend/BackendChoice.h"

#include <cstdlib>

#include "platform/backend/headless/HeadlessBackend.h"

namespace plat {

std::unique_ptr<Backend> ChooseBackend() {
    if (std::getenv("ORBEL_HEADLESS")) return CreateHeadlessBackend();
    return CreateDisplayBackend();
}

std::unique_ptr<Backend> CreateDisplayBackend() {
#if defined(ORBEL_HAVE_X11)
    return CreateX11Backend();
#else
    return nullptr;
#endif
}

std::unique_ptr<Backend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace plat
