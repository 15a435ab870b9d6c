// Images drawn afresh at a scale: blocks at whole scales, centred and of the same weight at the
// others.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Resample.h"

using namespace orbel;

namespace orbel_test {
namespace {

using plat::Surface;

// Returned by value, because the bitmap that loads the resource is local and gone once the
// function ends.
Surface Glyph(const char* name) {
    TBitmap b;
    b.LoadFromResourceName(name);
    return b.Surface();
}

// While AlphaMoments sums, x and y hold alpha-weighted totals; only its final division turns them
// into a centre of mass, in pixels.
struct Moments {
    double weight = 0, x = 0, y = 0;
};
Moments AlphaMoments(const Surface& s) {
    Moments m;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const double a = plat::PixelA(s.At(x, y));
            m.weight += a;
            // Positions are taken at pixel centres so that they scale with the image: at scale 2,
            // pixel 0 covers 0 to 2, and its centre 0.5 moves to 1.
            m.x += a * (x + 0.5);
            m.y += a * (y + 0.5);
        }
    // Needs some ink: a fully transparent surface has weight 0 and would give NaN.
    m.x /= m.weight;
    m.y /= m.weight;
    return m;
}

TEST(ScaleImage, WholeScalesMakeBlocks) {
    for (const char* name : {"Check", "Radio"}) {
        const Surface glyph = Glyph(name);
        for (int k : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << name << " x" << k);
            const Surface big = plat::ScaleImage(glyph, k);
            ASSERT_EQ(big.Width(), 10 * k);
            ASSERT_EQ(big.Height(), 10 * k);
            // Integer division maps each k x k block to one source pixel: at k = 3, columns 3, 4
            // and 5 all read glyph column 1.
            for (int y = 0; y < big.Height(); ++y)
                for (int x = 0; x < big.Width(); ++x) ASSERT_EQ(big.At(x, y), glyph.At(x / k, y / k)) << x << "," << y;
        }
    }
}

// At 1.25, 1.5, 1.75 and 2.5 the glyph keeps its weight (coverage times scale squared) and its
// centre of mass (moved by the scale, within the centred target), and stays premultiplied.
TEST(ScaleImage, OtherScalesKeepCentreAndWeight) {
    for (const char* name : {"Check", "Radio"}) {
        const Surface glyph = Glyph(name);
        const Moments source = AlphaMoments(glyph);
        for (double s : {0.75, 1.25, 1.5, 1.75, 2.5}) {
            SCOPED_TRACE(testing::Message() << name << " x" << s);
            const Surface out = plat::ScaleImage(glyph, s);
            const int n = plat::ScaledSize(10, s);
            ASSERT_EQ(out.Width(), n);
            const Moments m = AlphaMoments(out);
            // The tolerance is a quarter of an alpha level per target pixel, for rounding: 56.25
            // in all when n is 15.
            EXPECT_NEAR(m.weight, source.weight * s * s, 0.5 * n * n * 0.5);
            // The target is whole pixels wide but 10 * s need not be: at 1.25 the image spans
            // 12.5, so a 13-pixel target would start it 0.25 in.
            const double offset = (n - 10 * s) / 2;
            EXPECT_NEAR(m.x, offset + source.x * s, 0.05);
            EXPECT_NEAR(m.y, offset + source.y * s, 0.05);
            int overAlpha = 0;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const plat::Pixel p = out.At(x, y);
                    overAlpha += plat::PixelR(p) > plat::PixelA(p) || plat::PixelG(p) > plat::PixelA(p);
                }
            EXPECT_EQ(overAlpha, 0) << "red and green never exceed alpha in these glyphs";
        }
    }
}

TEST(ScaleImage, EmptyAndHugeSizes) {
    EXPECT_EQ(plat::ScaleImage(Surface(), 2).Width(), 0);
    // A tenth of a pixel rounds to no pixels, which gives an empty surface and no error.
    EXPECT_EQ(plat::ScaleImage(Surface(10, 10), 0.01).Width(), 0);
    EXPECT_THROW(plat::ScaleImage(Surface(10000, 1), 2), EOutOfMemory);
}

}  // namespace
}  // namespace orbel_test
