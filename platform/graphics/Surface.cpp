#include "platform/graphics/Surface.h"

#include <algorithm>

namespace plat {

void Surface::Resize(int32_t width, int32_t height, Pixel fill) {
    // A surface may have one side 0 (a bitmap whose width is set before its height); it then
    // holds no pixels but keeps the other side.
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    FPixels.assign(size_t(FWidth) * size_t(FHeight), fill);
}

}  // namespace plat
