#pragma once
// A page to draw text on, and ways to look at the ink: text is checked by where its ink lies,
// never against stored pictures of glyphs.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/graphics/Font.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/TextDrawing.h"

using namespace orbel;

namespace orbel_test {

inline constexpr plat::Pixel kPaper = plat::MakePixel(255, 255, 255);

// A white surface with a device context that draws black text without a background.
struct Page {
    plat::Surface Surface;
    TDeviceContext DC;

    explicit Page(int32_t w = 160, int32_t h = 40, plat::Pixel fill = kPaper) : Surface(w, h, fill), DC(Surface) {
        DC.BkMode = TRANSPARENT;
        DC.TextColor = clBlack;
    }
    int Draw(std::string_view text, TRect r, UINT format) {
        return DrawTextA(&DC, text.data(), static_cast<int>(text.size()), &r, format);
    }
};

// The bounds of the pixels that differ from fill; empty when there are none.
inline TRect InkBounds(const plat::Surface& s, plat::Pixel fill = kPaper) {
    TRect ink;
    for (int32_t y = 0; y < s.Height(); ++y)
        for (int32_t x = 0; x < s.Width(); ++x)
            if (s.At(x, y) != fill) ink = ink.Union({x, y, x + 1, y + 1});
    return ink;
}

// How much ink there is: the summed channel differences from fill.
inline int64_t InkAmount(const plat::Surface& s, plat::Pixel fill = kPaper) {
    int64_t sum = 0;
    for (plat::Pixel p : s.Pixels())
        sum += std::abs(plat::PixelR(p) - plat::PixelR(fill)) + std::abs(plat::PixelG(p) - plat::PixelG(fill)) +
               std::abs(plat::PixelB(p) - plat::PixelB(fill));
    return sum;
}

// True when b holds exactly a's picture moved by (dx, dy), with fill wherever a's picture
// does not reach.
inline bool SameShifted(const plat::Surface& a, const plat::Surface& b, int32_t dx, int32_t dy,
                        plat::Pixel fill = kPaper) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x) {
            const bool inside = a.Bounds().Contains({x - dx, y - dy});
            const plat::Pixel expected = inside ? a.At(x - dx, y - dy) : fill;
            if (b.At(x, y) != expected) return false;
        }
    return true;
}

}  // namespace orbel_test
