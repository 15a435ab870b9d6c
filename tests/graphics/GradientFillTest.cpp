// GradientFill in both rectangle modes: the area covered, exact end colours, linear steps in
// between (every pixel the nearest integer to the exact value), vertex order, invalid input,
// clipping and extreme coordinates.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "PixelCheck.h"
#include "platform/graphics/Gdi.h"

using namespace orbel;

namespace {

using orbel_test::EveryPixel;
using orbel_test::kBackground;
using plat::Pixel;

// Paints gradients through GdiGradientFill and judges each pixel by integer arithmetic, without
// copying the fill's own method. Vertex builds the corners, Fill submits a single rectangle, and
// IsRamp walks the surface, passing each inside pixel to NearestPixel and so to Nearest, while
// outside pixels must keep the background. A ramp is described by its start, its length n and its
// two end colours, separately from the visible rectangle, so clipped and huge gradients can be
// checked too. Clipping is tested instead by comparison with the same gradient drawn whole.
struct Rgb {
    int R, G, B;
};

// Vertex channels have 16 bits and the colour goes in the high byte, so 255 becomes 0xFF00.
TRIVERTEX Vertex(int32_t x, int32_t y, Rgb c) {
    return {x, y, COLOR16(c.R << 8), COLOR16(c.G << 8), COLOR16(c.B << 8), 0};
}

// True when a is the integer nearest to c0 + (c1 - c0) * i / (n - 1) (either one on a tie).
bool Nearest(int a, int c0, int c1, int64_t i, int64_t n) {
    // With one pixel den would be 0 and the comparison below would read 0 <= 0, accepting any
    // value.
    if (n == 1) return a == c0;
    const int64_t den = n - 1;
    // The distance to the exact value, multiplied by 2 * den so that no fraction is needed. For 0
    // to 255 over 3 pixels, step 1 is exactly 127.5: 127 gives |508 - 510| = 2 and 128 gives |512
    // - 510| = 2, both within den = 2, while 126 gives 6 and fails. 64 bits are needed because den
    // can approach 2^32.
    return std::llabs(2 * den * (a - c0) - 2 * int64_t(c1 - c0) * i) <= den;
}

bool NearestPixel(Pixel p, Rgb c0, Rgb c1, int64_t i, int64_t n) {
    // The unused top byte has to be 0, so alpha from the vertices must not reach the surface.
    return plat::PixelA(p) == 0 && Nearest(plat::PixelR(p), c0.R, c1.R, i, n) &&
           Nearest(plat::PixelG(p), c0.G, c1.G, i, n) && Nearest(plat::PixelB(p), c0.B, c1.B, i, n);
}

// Checks every pixel: inside r (surface coordinates) the colour at step i = (x or y) - start of
// an n-pixel ramp from c0 to c1, outside it the background.
testing::AssertionResult IsRamp(const plat::Surface& s, const TRect& r, bool vertical, int64_t start, int64_t n,
                                Rgb c0, Rgb c1) {
    for (int32_t y = 0; y < s.Height(); ++y)
        for (int32_t x = 0; x < s.Width(); ++x) {
            const Pixel p = s.At(x, y);
            if (!r.Contains({x, y})) {
                if (p != kBackground)
                    return testing::AssertionFailure() << "painted outside at (" << x << "," << y << ")";
                continue;
            }
            // Counted from the start of the whole ramp, which may lie far outside the surface, so
            // the step can be much larger than any pixel coordinate.
            const int64_t i = (vertical ? y : x) - start;
            if (!NearestPixel(p, c0, c1, i, n))
                return testing::AssertionFailure() << "(" << x << "," << y << ") step " << i << " of " << n
                                                   << ": " << orbel_test::Hex(p);
        }
    return testing::AssertionSuccess();
}

Pixel ToPixel(Rgb c) { return plat::MakePixel(uint8_t(c.R), uint8_t(c.G), uint8_t(c.B)); }

bool Fill(TDeviceContext& dc, TRIVERTEX a, TRIVERTEX b, ULONG mode) {
    const TRIVERTEX v[] = {a, b};
    // Vertex 0 is named as the upper-left corner and vertex 1 as the lower-right, wherever they
    // really lie.
    const GRADIENT_RECT g{0, 1};
    return GdiGradientFill(&dc, v, 2, &g, 1, mode);
}

struct RampCase {
    int32_t Length;  // pixels along the colour axis
    Rgb C0, C1;
};

// The lengths cover a single pixel, a ramp with only its two ends, a tie in the middle (3 pixels,
// 0 to 255), exactly one level per pixel (256), and a change of 3 levels spread over 511 pixels,
// where long runs repeat a colour.
const RampCase kRamps[] = {
    {1, {10, 20, 30}, {200, 100, 0}},
    {2, {10, 20, 30}, {200, 100, 0}},
    {3, {0, 255, 7}, {255, 0, 7}},
    {17, {0, 0, 0}, {255, 255, 255}},
    {256, {0, 255, 100}, {255, 0, 100}},
    {300, {240, 240, 240}, {0, 120, 215}},
    {511, {1, 2, 3}, {4, 5, 6}},
    {40, {90, 90, 90}, {90, 90, 90}},  // one colour: a plain fill
};

TEST(GradientFill, LinearFromEndToEndInBothModes) {
    for (bool vertical : {false, true})
        for (const RampCase& c : kRamps) {
            SCOPED_TRACE(testing::Message() << (vertical ? "vertical " : "horizontal ") << c.Length);
            const int32_t across = 5;
            // Leaves a margin of two pixels on every side, so paint beyond the rectangle shows up.
            plat::Surface s(vertical ? across + 4 : c.Length + 4, vertical ? c.Length + 4 : across + 4, kBackground);
            TDeviceContext dc(s);
            const TRect r = vertical ? TRect{2, 2, 2 + across, 2 + c.Length} : TRect{2, 2, 2 + c.Length, 2 + across};
            ASSERT_TRUE(Fill(dc, Vertex(r.Left, r.Top, c.C0), Vertex(r.Right, r.Bottom, c.C1),
                             vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H));
            EXPECT_TRUE(IsRamp(s, r, vertical, 2, c.Length, c.C0, c.C1));

            // The ends are exact, and each channel moves one way only.
            const auto step = [&](int32_t i) { return vertical ? s.At(r.Left + 1, r.Top + i) : s.At(r.Left + i, r.Top + 1); };
            EXPECT_EQ(step(0), ToPixel(c.C0));
            // A ramp of one pixel shows only its first colour, so the second is not expected
            // there.
            if (c.Length > 1) {
                EXPECT_EQ(step(c.Length - 1), ToPixel(c.C1));
            }
            for (int32_t i = 1; i < c.Length; ++i) {
                const Pixel p = step(i - 1), q = step(i);
                // The change between neighbours times the overall direction must not be negative.
                // Equal neighbours pass, as slow ramps repeat values.
                EXPECT_TRUE((plat::PixelR(q) - plat::PixelR(p)) * (c.C1.R - c.C0.R) >= 0 &&
                            (plat::PixelG(q) - plat::PixelG(p)) * (c.C1.G - c.C0.G) >= 0 &&
                            (plat::PixelB(q) - plat::PixelB(p)) * (c.C1.B - c.C0.B) >= 0)
                    << "step " << i;
            }
        }
}

TEST(GradientFill, MidpointOfAnOddRunIsTheAverage) {
    plat::Surface s(12, 3, kBackground);
    TDeviceContext dc(s);
    ASSERT_TRUE(Fill(dc, Vertex(1, 0, {0, 100, 250}), Vertex(12, 3, {200, 50, 0}), GRADIENT_FILL_RECT_H));
    // Columns 1 to 11 make 11 pixels, so x = 6 is step 5 of 10. The averages (0 + 200) / 2, (100 +
    // 50) / 2 and (250 + 0) / 2 are whole numbers, so no rounding is involved.
    EXPECT_EQ(s.At(6, 1), plat::MakePixel(100, 75, 125));
}

TEST(GradientFill, VertexChannelsAreTheirHighBytesAndAlphaIsNotWritten) {
    plat::Surface s(4, 1, kBackground);
    TDeviceContext dc(s);
    // The low bytes must be dropped, not rounded: 0x00FF gives 0x00 and 0x1234 gives 0x12. Both
    // alpha values are non-zero, so a copied one would be visible.
    const TRIVERTEX v[] = {{0, 0, 0xFF80, 0x00FF, 0x1234, 0xFFFF}, {4, 1, 0xFF80, 0x00FF, 0x1234, 0x8000}};
    const GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(GdiGradientFill(&dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V));
    EXPECT_TRUE(orbel_test::OnlyRectPainted(s, {0, 0, 4, 1}, plat::MakePixel(0xFF, 0x00, 0x12)));
}

TEST(GradientFill, VertexOrderAndPlacement) {
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
        SCOPED_TRACE(mode);
        const bool vertical = mode == GRADIENT_FILL_RECT_V;
        // The same two vertices named in either order paint the same picture.
        plat::Surface forward(16, 16, kBackground), backward(16, 16, kBackground);
        TDeviceContext fdc(forward), bdc(backward);
        const TRIVERTEX v[] = {Vertex(2, 3, red), Vertex(12, 10, blue)};
        // g10 names the lower-right vertex first. Each colour belongs to its vertex's position, so
        // the picture may not change.
        const GRADIENT_RECT g01{0, 1}, g10{1, 0};
        ASSERT_TRUE(GdiGradientFill(&fdc, v, 2, &g01, 1, mode));
        ASSERT_TRUE(GdiGradientFill(&bdc, v, 2, &g10, 1, mode));
        EXPECT_TRUE(EveryPixel(backward, {2, 3, 12, 10}, [&](int32_t x, int32_t y) { return forward.At(x, y); }));
        // The length follows the axis: 12 - 2 = 10 columns or 10 - 3 = 7 rows.
        EXPECT_TRUE(IsRamp(forward, {2, 3, 12, 10}, vertical, vertical ? 3 : 2, vertical ? 7 : 10, red, blue));

        // An upper-left vertex placed at the far corner: its colour lies at its own edge.
        plat::Surface swapped(16, 16, kBackground);
        TDeviceContext sdc(swapped);
        // Here the positions are exchanged and the colours are not, so blue now lies at the left
        // or top edge and the ramp runs from blue to red.
        ASSERT_TRUE(Fill(sdc, Vertex(12, 10, red), Vertex(2, 3, blue), mode));
        EXPECT_TRUE(IsRamp(swapped, {2, 3, 12, 10}, vertical, vertical ? 3 : 2, vertical ? 7 : 10, blue, red));
    }
}

TEST(GradientFill, EmptyRectanglesPaintNothing) {
    const Rgb a{1, 2, 3}, b{200, 100, 50};
    const std::pair<TRIVERTEX, TRIVERTEX> cases[] = {
        {Vertex(5, 2, a), Vertex(5, 9, b)},   // no width
        {Vertex(2, 5, a), Vertex(9, 5, b)},   // no height
        {Vertex(4, 4, a), Vertex(4, 4, b)},   // a point
        {Vertex(40, 2, a), Vertex(50, 9, b)}, // off the surface
    };
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V})
        for (const auto& [v0, v1] : cases) {
            plat::Surface s(16, 12, kBackground);
            TDeviceContext dc(s);
            // An empty or invisible rectangle is a valid request: the call succeeds without
            // painting.
            EXPECT_TRUE(Fill(dc, v0, v1, mode));
            EXPECT_TRUE(orbel_test::OnlyRectPainted(s, {}, 0));
        }
}

TEST(GradientFill, InvalidRequestsFailAndPaintNothing) {
    plat::Surface s(16, 12, kBackground);
    TDeviceContext dc(s);
    const TRIVERTEX v[] = {Vertex(0, 0, {0, 0, 0}), Vertex(8, 8, {255, 255, 255})};
    // The first rectangle is valid, the second names a vertex that does not exist.
    const GRADIENT_RECT bad[] = {{0, 1}, {0, 2}};
    // The valid first rectangle must not be painted either, so all indexes have to be checked
    // before any drawing starts.
    EXPECT_FALSE(GdiGradientFill(&dc, v, 2, bad, 2, GRADIENT_FILL_RECT_H));
    // Taken as a signed 32-bit number this index would be -1 and pass a simple "less than count"
    // test.
    const GRADIENT_RECT huge{0xFFFFFFFF, 0};
    EXPECT_FALSE(GdiGradientFill(&dc, v, 2, &huge, 1, GRADIENT_FILL_RECT_V));
    const GRADIENT_RECT good{0, 1};
    EXPECT_FALSE(GdiGradientFill(&dc, v, 2, &good, 1, 2)) << "triangle mode is not supported";
    EXPECT_FALSE(GdiGradientFill(&dc, nullptr, 2, &good, 1, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(GdiGradientFill(&dc, v, 2, nullptr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(GdiGradientFill(nullptr, v, 2, &good, 1, GRADIENT_FILL_RECT_H));
    // One look at the end covers all the calls above, since they share the surface.
    EXPECT_TRUE(orbel_test::OnlyRectPainted(s, {}, 0));
}

TEST(GradientFill, SeveralRectanglesInOneCall) {
    plat::Surface s(20, 6, kBackground);
    TDeviceContext dc(s);
    const Rgb a{0, 0, 0}, b{100, 0, 0}, c{0, 200, 0};
    const TRIVERTEX v[] = {Vertex(0, 0, a), Vertex(10, 6, b), Vertex(10, 0, b), Vertex(20, 6, c)};
    // Each rectangle has its own ramp of 10 pixels. They meet between x = 9 and x = 10, which both
    // show colour b: the end of one ramp and the start of the other.
    const GRADIENT_RECT g[] = {{0, 1}, {2, 3}};
    ASSERT_TRUE(GdiGradientFill(&dc, v, 4, g, 2, GRADIENT_FILL_RECT_H));
    for (int32_t x = 0; x < 20; ++x) {
        const bool first = x < 10;
        EXPECT_TRUE(NearestPixel(s.At(x, 3), first ? a : b, first ? b : c, first ? x : x - 10, 10)) << x;
    }
}

// With an origin and a clip, the visible pixels are those of the same gradient drawn whole.
TEST(GradientFill, ClippedGradientIsTheVisiblePartOfTheWholeOne) {
    const TPoint origin{-7, 4};
    const TRIVERTEX v[] = {Vertex(10, -2, {250, 10, 60}), Vertex(70, 40, {5, 200, 61})};
    const GRADIENT_RECT g{0, 1};
    // The clips include one reaching past the surface and one a single column wide. Column 62 is
    // the last of the gradient, whose logical right edge 70 lands on 63.
    const TRect clips[] = {{0, 0, 64, 48}, {20, 10, 31, 25}, {-5, 30, 200, 200}, {62, 0, 63, 48}};
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V})
        for (const TRect& clip : clips) {
            plat::Surface whole(100, 100, kBackground), part(64, 48, kBackground);
            TDeviceContext wholeDc(whole), partDc(part);
            // The extra 20 brings the whole gradient onto the larger surface, at columns 23 to 82
            // and rows 22 to 63, so nothing of the reference is cut off. The comparison below adds
            // the same 20.
            wholeDc.Origin = {origin.X + 20, origin.Y + 20};
            partDc.Origin = origin;
            partDc.SetClip(clip);
            ASSERT_TRUE(GdiGradientFill(&wholeDc, v, 2, &g, 1, mode));
            ASSERT_TRUE(GdiGradientFill(&partDc, v, 2, &g, 1, mode));
            const TRect visible = partDc.Clip();
            EXPECT_TRUE(EveryPixel(part, visible, [&](int32_t x, int32_t y) {
                return visible.Contains({x, y}) ? whole.At(x + 20, y + 20) : kBackground;
            })) << "mode " << mode << " clip " << clip.Left << "," << clip.Top;
        }
}

// Vertices at the ends of the coordinate range: no overflow, and the visible pixels are the
// right steps of a ramp 2^32 - 1 pixels long.
TEST(GradientFill, ExtremeCoordinates) {
    const Rgb c0{0, 255, 10}, c1{255, 0, 10};
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V})
        for (TPoint origin : {TPoint{0, 0}, TPoint{5, -3}, TPoint{-9, 9}}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " origin " << origin.X << "," << origin.Y);
            plat::Surface s(24, 20, kBackground);
            TDeviceContext dc(s);
            dc.Origin = origin;
            ASSERT_TRUE(Fill(dc, Vertex(INT_MIN, INT_MIN, c0), Vertex(INT_MAX, INT_MAX, c1), mode));
            const bool vertical = mode == GRADIENT_FILL_RECT_V;
            // Computed in 64 bits, because a negative origin takes INT_MIN below the 32-bit range.
            const int64_t start = int64_t{INT_MIN} + (vertical ? origin.Y : origin.X);
            const int64_t n = int64_t{INT_MAX} - INT_MIN;
            // The surface sees only the middle of the ramp, where precision matters most. With
            // origin X = 5 in horizontal mode, the exact halfway step 2^31 - 1 falls on x = 4: red
            // must be 127 to its left and 128 to its right, though the exact values differ by less
            // than a millionth.
            EXPECT_TRUE(IsRamp(s, s.Bounds(), vertical, start, n, c0, c1));
        }
}

}  // namespace
