#pragma once
// Drawing a small image (a glyph) afresh at a larger or smaller scale, sharp: at whole scales
// each source pixel becomes a square block of scale x scale pixels; at other scales every target
// pixel takes the source pixels it covers, weighted by the area they share, so the picture stays
// centred in its target and keeps its weight (the sum of its coverage grows by scale squared).
// Pixels are premultiplied ARGB, which is what makes the weighted average right.
#include <cstdint>

#include "platform/core/Export.h"
#include "platform/graphics/Surface.h"

ORBEL_API_BEGIN
namespace orbel {

namespace plat {

// round(n * scale), halves away from zero: the size of n 96-dpi units at that scale. Results
// beyond the 32-bit range stop at its ends (sizes that large are refused where they are used).
constexpr int32_t ScaledSize(int32_t n, double scale) {
    const double v = double(n) * scale;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return v >= 0 ? int32_t(v + 0.5) : -int32_t(-v + 0.5);
}

// The image at `scale`: ScaledSize(width) x ScaledSize(height) pixels, the picture centred in
// it. Raises EOutOfMemory when the result would be beyond the surface limits.
Surface ScaleImage(const Surface& source, double scale);

}  // namespace plat

}  // namespace orbel
ORBEL_API_END
