#pragma once
// A 32-bit pixel surface: one uint32 per pixel, 0xAARRGGBB (bytes blue, green, red, alpha in
// memory), rows top first. Window back buffers, off-screen images and popup frames are surfaces.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Export.h"
#include "platform/graphics/Types.h"

ORBEL_API_BEGIN
namespace orbel {

namespace plat {

using Pixel = uint32_t;

inline constexpr Pixel MakePixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) {
    return (Pixel(a) << 24) | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
inline constexpr uint8_t PixelR(Pixel p) { return uint8_t(p >> 16); }
inline constexpr uint8_t PixelG(Pixel p) { return uint8_t(p >> 8); }
inline constexpr uint8_t PixelB(Pixel p) { return uint8_t(p); }
inline constexpr uint8_t PixelA(Pixel p) { return uint8_t(p >> 24); }
// A TColor's RGB (0x00BBGGRR, already resolved) as a pixel with alpha 0.
inline constexpr Pixel ColorToPixel(uint32_t rgb) {
    return MakePixel(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16));
}

// The largest surface: 16384 pixels a side and 64 Mi pixels (256 MB) in all. Window and image sizes
// come from outside (form descriptions, properties) and are checked before anything is allocated.
inline constexpr int64_t kMaxSurfaceSide = 16384;
inline constexpr int64_t kMaxSurfacePixels = int64_t{1} << 26;

// Whether a surface of that size may be made; a negative side counts as 0.
constexpr bool SurfaceSizeAllowed(int64_t width, int64_t height) {
    width = width < 0 ? 0 : width;
    height = height < 0 ? 0 : height;
    return width <= kMaxSurfaceSide && height <= kMaxSurfaceSide && width * height <= kMaxSurfacePixels;
}
// Raises EOutOfMemory saying that `what` of that size is too large, unless it is allowed.
void CheckSurfaceSize(std::string_view what, int64_t width, int64_t height);

// An image of 32-bit pixels that owns its memory.
class Surface {
public:
    Surface() = default;
    Surface(int32_t width, int32_t height, Pixel fill = 0) { Resize(width, height, fill); }

    // New size; the content is lost and every pixel set to fill. Negative sizes count as 0. A size
    // beyond the limits above raises EOutOfMemory and leaves the surface as it was.
    void Resize(int32_t width, int32_t height, Pixel fill = 0);

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    TRect Bounds() const { return {0, 0, FWidth, FHeight}; }

    Pixel* Row(int32_t y) { return FPixels.data() + size_t(y) * size_t(FWidth); }
    const Pixel* Row(int32_t y) const { return FPixels.data() + size_t(y) * size_t(FWidth); }
    Pixel At(int32_t x, int32_t y) const { return Row(y)[x]; }
    void Set(int32_t x, int32_t y, Pixel p) { Row(y)[x] = p; }
    std::span<Pixel> Pixels() { return FPixels; }
    std::span<const Pixel> Pixels() const { return FPixels; }

private:
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<Pixel> FPixels;
};

}  // namespace plat

}  // namespace orbel
ORBEL_API_END
