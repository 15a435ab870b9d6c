#include "platform/backend/BackendChoice.h"

#include <cstdlib>

#include "platform/backend/headless/HeadlessBackend.h"

namespace orbel {

namespace plat {

std::unique_ptr<Backend> ChooseBackend(std::string* why) {
    if (std::getenv("ORBEL_HEADLESS")) return CreateHeadlessBackend();
    return CreateDisplayBackend(why);
}

std::unique_ptr<Backend> CreateDisplayBackend(std::string* why) {
#if defined(ORBEL_HAVE_X11)
    return CreateX11Backend(why);
#else
    if (why) *why = "this build has no display backend";
    return nullptr;
#endif
}

std::unique_ptr<Backend> CreateHeadlessBackend(double scale) { return std::make_unique<HeadlessBackend>(scale); }

}  // namespace plat

}  // namespace orbel
