#include "platform/core/ProgramObjects.h"

namespace orbel {

namespace plat {

ProgramObjects& ProgramObjects::Instance() {
    static ProgramObjects objects;
    return objects;
}

ProgramObjects::~ProgramObjects() {
    // Newest first; an object freed here may still use an older one.
    while (!FObjects.empty()) {
        Owned last = std::move(FObjects.back());
        FObjects.pop_back();
        last.reset();
    }
}

}  // namespace plat

}  // namespace orbel
