// AlphaBlend: the per-pixel and constant formulas (as a table of cases), which pixels it touches
// with clipping and origins, and the requests it refuses.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "PixelCheck.h"
#include "platform/graphics/Gdi.h"

using namespace orbel;

namespace {

using orbel_test::EveryPixel;
using orbel_test::Hex;
using orbel_test::kBackground;
using plat::Pixel;

BLENDFUNCTION PerPixel(uint8_t k = 255) { return {AC_SRC_OVER, 0, k, AC_SRC_ALPHA}; }
BLENDFUNCTION Constant(uint8_t k) { return {AC_SRC_OVER, 0, k, 0}; }

// Blends one source pixel over one destination pixel and returns the result.
Pixel BlendOne(Pixel src, Pixel dst, BLENDFUNCTION blend) {
    plat::Surface s(1, 1, src), d(1, 1, dst);
    TDeviceContext sdc(s), ddc(d);
    EXPECT_TRUE(GdiAlphaBlend(&ddc, 0, 0, 1, 1, &sdc, 0, 0, 1, 1, blend));
    return d.At(0, 0);
}

struct FormulaCase {
    const char* Name;
    Pixel Src, Dst;
    BLENDFUNCTION Blend;
    Pixel Expected;
};

const FormulaCase kFormulaCases[] = {
    // Per pixel, premultiplied source: src + dst * (255 - srcA) / 255 on every channel.
    {"opaque source replaces", 0xFF102030, 0x00FFFFFF, PerPixel(), 0xFF102030},
    {"transparent source keeps", 0x00000000, 0x40A0B0C0, PerPixel(), 0x40A0B0C0},
    {"half over white", 0x80404040, 0x00FFFFFF, PerPixel(), 0x80BFBFBF},
    {"half over opaque white", 0x80404040, 0xFFFFFFFF, PerPixel(), 0xFFBFBFBF},
    {"quarter over colour", 0x40200010, 0x00806040, PerPixel(), 0x407F473F},
    {"integer division rounds down", 0x01000000, 0x00010101, PerPixel(), 0x01000000},
    // A channel above alpha is not premultiplied; over white the sum exceeds 255 and saturates.
    {"saturates over white", 0x10FF0000, 0xFFFFFFFF, PerPixel(), 0xFFFFEFEF},
    {"saturates over grey", 0x30C08010, 0x00808080, PerPixel(), 0x30FFE777},
    // Per pixel with a constant below 255: the whole source is scaled by k / 255 first.
    {"scaled source over black", 0xFF808080, 0x00000000, PerPixel(128), 0x80404040},
    {"scaled source over white", 0xFF808080, 0x00FFFFFF, PerPixel(128), 0x80BFBFBF},
    {"scaled to nothing", 0xFF808080, 0x11223344, PerPixel(0), 0x11223344},
    // Constant opacity, source alpha ignored: (src * k + dst * (255 - k)) / 255 on every channel.
    {"constant half", 0x00FF0000, 0x000000FF, Constant(128), 0x0080007F},
    {"constant full is the source", 0x12345678, 0xFFFFFFFF, Constant(255), 0x12345678},
    {"constant zero keeps", 0x12345678, 0x9ABCDEF0, Constant(0), 0x9ABCDEF0},
    {"constant blends alpha as a channel", 0xFF000000, 0x00000000, Constant(51), 0x33000000},
    {"constant ignores source alpha", 0x00FFFFFF, 0x00000000, Constant(255), 0x00FFFFFF},
};

TEST(AlphaBlend, Formulas) {
    for (const FormulaCase& c : kFormulaCases)
        EXPECT_EQ(Hex(BlendOne(c.Src, c.Dst, c.Blend)), Hex(c.Expected)) << c.Name;
}

// One division for both terms: a colour blended over itself stays exactly itself.
TEST(AlphaBlend, ConstantBlendOfAColourOverItselfKeepsIt) {
    for (Pixel p : {Pixel{0x00000000}, Pixel{0xFFFFFFFF}, Pixel{0x00F0F0F0}, Pixel{0x800178D7}, Pixel{0x7F7F8081}})
        for (int k = 0; k <= 255; ++k) ASSERT_EQ(Hex(BlendOne(p, p, Constant(uint8_t(k)))), Hex(p)) << "k " << k;
}

// A source whose pixels tell where they came from: red = x, green = y, fully opaque.
plat::Surface NumberedSource(int32_t w, int32_t h) {
    plat::Surface s(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s.Set(x, y, plat::MakePixel(uint8_t(x), uint8_t(y), 0x77, 0xFF));
    return s;
}

struct PlacementCase {
    const char* Name;
    TPoint DstOrigin, SrcOrigin;
    std::optional<TRect> Clip;
    int32_t X, Y, W, H, SX, SY;
    TRect Covered;   // destination surface pixels that change
    TPoint SrcAtCoveredTopLeft;  // source surface pixel that lands on Covered's top-left
};

const PlacementCase kPlacements[] = {
    {"inside", {}, {}, {}, 3, 2, 5, 4, 1, 2, {3, 2, 8, 6}, {1, 2}},
    {"over the left and top edges", {}, {}, {}, -2, -3, 5, 6, 0, 0, {0, 0, 3, 3}, {2, 3}},
    {"over the right and bottom edges", {}, {}, {}, 17, 13, 6, 6, 4, 4, {17, 13, 20, 16}, {4, 4}},
    {"destination origin", {4, 1}, {}, {}, 0, 0, 3, 3, 5, 5, {4, 1, 7, 4}, {5, 5}},
    {"source origin", {}, {2, 3}, {}, 1, 1, 2, 2, 0, 0, {1, 1, 3, 3}, {2, 3}},
    {"clipped", {}, {}, TRect{5, 5, 7, 9}, 0, 0, 10, 10, 0, 0, {5, 5, 7, 9}, {5, 5}},
    {"entirely clipped away", {}, {}, TRect{15, 0, 20, 3}, 0, 5, 10, 10, 0, 0, {}, {}},
    {"zero size", {}, {}, {}, 4, 4, 0, 0, 0, 0, {}, {}},
};

TEST(AlphaBlend, TouchesExactlyTheClippedDestination) {
    const plat::Surface src = NumberedSource(12, 12);
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.Name);
        plat::Surface dst(20, 16, kBackground);
        plat::Surface srcCopy = src;
        TDeviceContext ddc(dst), sdc(srcCopy);
        ddc.Origin = c.DstOrigin;
        sdc.Origin = c.SrcOrigin;
        if (c.Clip) ddc.SetClip(*c.Clip);
        ASSERT_TRUE(GdiAlphaBlend(&ddc, c.X, c.Y, c.W, c.H, &sdc, c.SX, c.SY, c.W, c.H, PerPixel()));
        EXPECT_TRUE(EveryPixel(dst, c.Covered, [&](int32_t x, int32_t y) {
            if (!c.Covered.Contains({x, y})) return kBackground;
            return src.At(c.SrcAtCoveredTopLeft.X + x - c.Covered.Left, c.SrcAtCoveredTopLeft.Y + y - c.Covered.Top);
        }));
    }
}

TEST(AlphaBlend, RefusedRequestsChangeNothing) {
    plat::Surface src = NumberedSource(8, 8), dst(10, 10, kBackground);
    TDeviceContext sdc(src), ddc(dst);
    struct Refused {
        const char* Name;
        int32_t X, Y, W, H, SX, SY, SW, SH;
        BLENDFUNCTION Blend;
    };
    const Refused cases[] = {
        {"scaling", 0, 0, 4, 4, 0, 0, 2, 2, PerPixel()},
        {"scaling one axis", 0, 0, 4, 4, 0, 0, 4, 3, PerPixel()},
        {"negative size", 0, 0, -4, 4, 0, 0, -4, 4, PerPixel()},
        {"source past the right edge", 0, 0, 4, 4, 5, 0, 4, 4, PerPixel()},
        {"source above the top", 0, 0, 4, 4, 0, -1, 4, 4, PerPixel()},
        {"source at extreme coordinates", 0, 0, 4, 4, INT_MAX, INT_MAX, 4, 4, PerPixel()},
        {"unknown blend operation", 0, 0, 4, 4, 0, 0, 4, 4, {1, 0, 255, AC_SRC_ALPHA}},
        {"unknown alpha format", 0, 0, 4, 4, 0, 0, 4, 4, {AC_SRC_OVER, 0, 255, 2}},
    };
    for (const Refused& c : cases)
        EXPECT_FALSE(GdiAlphaBlend(&ddc, c.X, c.Y, c.W, c.H, &sdc, c.SX, c.SY, c.SW, c.SH, c.Blend)) << c.Name;
    EXPECT_FALSE(GdiAlphaBlend(nullptr, 0, 0, 1, 1, &sdc, 0, 0, 1, 1, PerPixel()));
    EXPECT_FALSE(GdiAlphaBlend(&ddc, 0, 0, 1, 1, nullptr, 0, 0, 1, 1, PerPixel()));
    EXPECT_TRUE(orbel_test::OnlyRectPainted(dst, {}, 0));
}

TEST(AlphaBlend, DestinationAtExtremeCoordinatesIsClippedNotWrapped) {
    plat::Surface src = NumberedSource(4, 4), dst(10, 10, kBackground);
    TDeviceContext sdc(src), ddc(dst);
    ddc.Origin = {5, 5};
    EXPECT_TRUE(GdiAlphaBlend(&ddc, INT_MAX - 1, INT_MAX - 1, 4, 4, &sdc, 0, 0, 4, 4, PerPixel()));
    EXPECT_TRUE(orbel_test::OnlyRectPainted(dst, {}, 0));
}

}  // namespace
