#pragma once
// TBitmap: an off-screen image with its own canvas, 32 bits per pixel.
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/Export.h"
#include "platform/core/Object.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Surface.h"

ORBEL_API_BEGIN
namespace orbel {

namespace plat {

// Decodes a header-less 32-bit device-independent bitmap: a BITMAPINFOHEADER (40 bytes or more,
// little-endian; one plane, 32 bits per pixel, no compression), then the pixels as B, G, R, A
// bytes, bottom row first for a positive height and top row first for a negative one. The bytes
// become 0xAARRGGBB pixels unchanged. Data that is short, inconsistent or absurdly large raises
// EReadError; nothing outside data is read.
Surface DecodeDib32(std::span<const unsigned char> data);

// The largest width or height DecodeDib32 accepts.
inline constexpr int32_t kMaxDibSide = 1 << 15;

}  // namespace plat

class TBitmap : public TPersistent {
public:
    ORBEL_CLASS_NAME(TBitmap)

    TBitmap();
    ~TBitmap() override;

    int32_t Width() const { return FSurface.Width(); }
    int32_t Height() const { return FSurface.Height(); }
    // New size; the pixels are cleared to 0 (transparent black).
    void SetSize(int32_t width, int32_t height);
    void SetWidth(int32_t w) { SetSize(w, Height()); }
    void SetHeight(int32_t h) { SetSize(Width(), h); }

    TCanvas* Canvas() { return FCanvas.get(); }
    const plat::Surface& Surface() const { return FSurface; }
    plat::Pixel Pixel(int32_t x, int32_t y) const { return FSurface.At(x, y); }

    // Loads a 32-bit device-independent bitmap (a 40-byte header, then the pixels bottom row
    // first) from the program's resource of that name. A missing or malformed resource raises
    // EResNotFound / EReadError and leaves the image as it was.
    void LoadFromResourceName(std::string_view name);
    // Takes image as the bitmap's picture, size and pixels.
    void SetImage(plat::Surface image);

private:
    plat::Surface FSurface;
    std::unique_ptr<TDeviceContext> FDC;
    std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace orbel
ORBEL_API_END
