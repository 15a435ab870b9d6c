// PNG files through libpng's simplified interface. Surface pixels lie in memory as B, G, R, A
// bytes, which is libpng's BGRA format, so files with alpha are written and read in place.
#include "platform/graphics/Png.h"

#include <png.h>

#include "platform/core/Files.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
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

// A stream over a regular file opened for access; null when the path names anything else or
// cannot be opened, and `error` says why.
std::FILE* OpenStream(const std::string& path, RegularFile::Access access, std::string& error) {
    RegularFile file = RegularFile::Open(path, access);
    if (!file.IsOpen()) {
        error = file.Error();
        return nullptr;
    }
    std::FILE* stream = ::fdopen(file.Fd(), access == RegularFile::Access::Read ? "rb" : "wb");
    if (!stream) error = std::strerror(errno);
    else file.Release();
    return stream;
}

// Writes the image through libpng into the file at path; the file is closed either way.
bool WriteImage(png_image& image, const std::string& path, const void* pixels, std::string* error) {
    std::string why;
    std::FILE* out = OpenStream(path, RegularFile::Access::Write, why);
    bool written = out && png_image_write_to_stdio(&image, out, 0, pixels, 0, nullptr) != 0;
    if (out && !written) why = image.message;
    if (out && std::fclose(out) != 0 && written) {
        why = std::strerror(errno);
        written = false;
    }
    if (!written && error) *error = why.empty() ? "cannot be written" : why;
    // As libpng's own file writer does: a picture that failed leaves no file behind.
    if (out && !written) std::remove(path.c_str());
    return written;
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path, bool withAlpha, std::string* error) {
    if (surface.Pixels().empty()) {
        if (error) *error = "the picture is empty";
        return false;
    }
    Image png;
    png.image.width = png_uint_32(surface.Width());
    png.image.height = png_uint_32(surface.Height());
    if (withAlpha) {
        png.image.format = PNG_FORMAT_BGRA;
        return WriteImage(png.image, path, surface.Pixels().data(), error);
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
    return WriteImage(png.image, path, rgb.data(), error);
}

// A picture without alpha reads back with alpha 0, as opaque drawing leaves it.
bool ReadPng(const std::string& path, Surface& out) {
    out.Resize(0, 0);
    Image png;
    std::string error;
    std::FILE* file = OpenStream(path, RegularFile::Access::Read, error);
    if (!file) return false;
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    if (!png_image_begin_read_from_stdio(&png.image, file)) return false;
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
