// PNG files through libpng's simplified interface. Surface pixels lie in memory as B, G, R, A
// bytes, which is libpng's BGRA format, so files with alpha are written and read in place.
#include "platform/graphics/Png.h"

#include <png.h>

#include <bit>
#include <vector>

namespace orbel {

namespace plat {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as B, G, R, A bytes");

// Pictures larger than this are refused when read (a header can claim anything).
constexpr png_uint_32 kMaxPngSide = 1 << 15;

struct Image {
    png_image image{};
    Image() { image.version = PNG_IMAGE_VERSION; }
    ~Image() { png_image_free(&image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

}  // namespace

bool WritePng(const Surface& surface, const std::string& path, bool withAlpha) {
    if (surface.Pixels().empty()) return false;
    Image png;
    png.image.width = png_uint_32(surface.Width());
    png.image.height = png_uint_32(surface.Height());
    if (withAlpha) {
        png.image.format = PNG_FORMAT_BGRA;
        return png_image_write_to_file(&png.image, path.c_str(), 0, surface.Pixels().data(), 0, nullptr) != 0;
    }
    // Without alpha: three bytes a pixel.
    png.image.format = PNG_FORMAT_BGR;
    std::vector<unsigned char> rgb(surface.Pixels().size() * 3);
    unsigned char* out = rgb.data();
    for (Pixel p : surface.Pixels()) {
        *out++ = PixelB(p);
        *out++ = PixelG(p);
        *out++ = PixelR(p);
    }
    return png_image_write_to_file(&png.image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// A picture without alpha reads back with alpha 0, as opaque drawing leaves it.
bool ReadPng(const std::string& path, Surface& out) {
    out.Resize(0, 0);
    Image png;
    if (!png_image_begin_read_from_file(&png.image, path.c_str())) return false;
    const png_uint_32 width = png.image.width, height = png.image.height;
    if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide ||
        !SurfaceSizeAllowed(width, height))
        return false;
    const bool hasAlpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;

    Surface result{int32_t(width), int32_t(height)};
    if (hasAlpha) {
        png.image.format = PNG_FORMAT_BGRA;
        if (!png_image_finish_read(&png.image, nullptr, result.Pixels().data(), 0, nullptr)) return false;
    } else {
        png.image.format = PNG_FORMAT_BGR;
        std::vector<unsigned char> rgb(size_t(width) * height * 3);
        if (!png_image_finish_read(&png.image, nullptr, rgb.data(), 0, nullptr)) return false;
        const unsigned char* in = rgb.data();
        for (Pixel& p : result.Pixels()) {
            p = MakePixel(in[2], in[1], in[0]);
            in += 3;
        }
    }
    out = std::move(result);
    return true;
}

}  // namespace plat

}  // namespace orbel
