/*
 * Decodes 32-bit pixel data into a surface and ties a bitmap's surface, device context and canvas
 * together. The decoder checks the header and the data length before it creates the surface. Each
 * change of picture alters FSurface in place, then resets the clip of the device context built on
 * it.
 */
#include "platform/graphics/Bitmap.h"

#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"

namespace orbel {

namespace plat {
namespace {

constexpr size_t kInfoHeaderSize = 40;

// Little-endian. Bytes are widened before the shift so that the top one cannot reach an int's sign
// bit. The caller must have checked that at + 3 lies inside d.
uint32_t U32(std::span<const unsigned char> d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t U16(std::span<const unsigned char> d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
int32_t I32(std::span<const unsigned char> d, size_t at) { return static_cast<int32_t>(U32(d, at)); }

[[noreturn]] void Malformed(const std::string& why) { throw EReadError("Bitmap image is not valid: " + why); }

}  // namespace

Surface DecodeDib32(std::span<const unsigned char> data) {
    if (data.size() < kInfoHeaderSize) Malformed("header too short");
    const uint32_t headerSize = U32(data, 0);
    if (headerSize < kInfoHeaderSize || headerSize > data.size()) Malformed("bad header size");
    const int32_t width = I32(data, 4);
    const int64_t height = I32(data, 8);  // 64 bits: the magnitude of INT32_MIN does not fit 32
    if (U16(data, 12) != 1) Malformed("bad plane count");
    if (U16(data, 14) != 32) Malformed("only 32 bits per pixel are supported");
    if (U32(data, 16) != 0) Malformed("compressed images are not supported");

    const int64_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || width > kMaxDibSide || rows > kMaxDibSide || !SurfaceSizeAllowed(width, rows))
        Malformed("bad image size");
    const size_t rowBytes = size_t(width) * 4;
    // Dividing avoids forming rows * rowBytes, and rowBytes is above 0 by now. With a 40-byte
    // header and 2 x 2 pixels, 56 bytes give 16 / 8 = 2 rows and pass; 55 give 1 and fail.
    if ((data.size() - headerSize) / rowBytes < size_t(rows)) Malformed("pixel data truncated");

    Surface out(width, int32_t(rows));
    const bool bottomUp = height > 0;
    for (int32_t r = 0; r < int32_t(rows); ++r) {
        const size_t at = headerSize + size_t(r) * rowBytes;
        // With height 3, stored row 0 lands in surface row 2.
        Pixel* row = out.Row(bottomUp ? int32_t(rows) - 1 - r : r);
        for (int32_t x = 0; x < width; ++x) row[x] = U32(data, at + size_t(x) * 4);
    }
    return out;
}

}  // namespace plat

// FSurface is declared before FDC, and FDC before FCanvas, so each is constructed before the next
// one uses it.
TBitmap::TBitmap()
    : FDC(std::make_unique<TDeviceContext>(FSurface)), FCanvas(std::make_unique<TCanvas>(FDC.get())) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int32_t width, int32_t height) {
    FSurface.Resize(width, height, 0);
    FDC->ResetClip();
}

void TBitmap::SetImage(plat::Surface image) {
    FSurface = std::move(image);
    FDC->ResetClip();
}

void TBitmap::LoadFromResourceName(std::string_view name) {
    const plat::ResourceData data = plat::FindResource(name);
    // A resource registered with no bytes also counts as missing, since FindResource returns an
    // empty span either way.
    if (data.empty()) throw EResNotFound(Format(SResNotFound, {name}));
    // Decoded aside first, so that a malformed resource leaves the image as it was.
    FSurface = plat::DecodeDib32(data);
    FDC->ResetClip();
}

}  // namespace orbel
