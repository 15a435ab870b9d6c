#include "platform/graphics/Surface.h"

#include <algorithm>
#include <string>

#include "platform/core/Exceptions.h"

namespace orbel {

namespace plat {

void CheckSurfaceSize(std::string_view what, int64_t width, int64_t height) {
    if (SurfaceSizeAllowed(width, height)) return;
    throw EOutOfMemory(std::string(what) + " of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is too large (at most " + std::to_string(kMaxSurfaceSide) + " pixels a side and " +
                       std::to_string(kMaxSurfacePixels) + " pixels in all)");
}

void Surface::Resize(int32_t width, int32_t height, Pixel fill) {
    // A surface may have one side 0 (a bitmap whose width is set before its height); it then
    // holds no pixels but keeps the other side.
    CheckSurfaceSize("An image", width, height);
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    FPixels.assign(size_t(FWidth) * size_t(FHeight), fill);
}

}  // namespace plat

}  // namespace orbel
