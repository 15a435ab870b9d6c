// FillRect, FrameRect, MoveTo/LineTo: exactly which pixels they cover, with the origin, the clip
// and the surface edges, and the colour they write.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "PixelCheck.h"
#include "platform/graphics/Gdi.h"

using namespace orbel;

namespace {

using orbel_test::EveryPixel;
using orbel_test::kBackground;
using orbel_test::OnlyRectPainted;
using plat::Pixel;

// Draws in red on a small surface of known background and then checks the pixels, painted and
// unpainted alike. A case usually repaints the surface, sets the device context's origin, clip or
// pen, draws, and compares the result with a literal rectangle or with geometry worked out in the
// test. Rectangles are half-open: right and bottom lie just outside. Shapes are given in logical
// coordinates, which the origin shifts onto the surface, while clips are given in surface
// coordinates. The last test swaps pixels for the areas that the context reports as changed.
constexpr Pixel kRed = 0x00FF0000;

class PrimitiveTest : public testing::Test {
protected:
    // Declared before dc, which is built on it and so must be destroyed first. Each test gets a
    // new pair, but the cases inside one test share it, so origin, clip and pen carry over from
    // case to case.
    plat::Surface surface{20, 16, kBackground};
    TDeviceContext dc{surface};
};

// ---- FillRect ---------------------------------------------------------------------------------

struct FillCase {
    const char* Name;
    TRect Rect;            // logical
    TPoint Origin;
    // Without a value the case runs with the clip reset. The clip does not move with the origin:
    // in "clip and origin" the rectangle becomes {2, 2, 8, 8}, and the fixed clip {5, 5, 12, 9}
    // leaves {5, 5, 8, 8}.
    std::optional<TRect> Clip;
    TRect Covered;         // surface pixels that must be painted; all others untouched
};

// In the two extreme cases, adding the origin goes past the 32-bit range. With origin (-7, -1),
// INT_MIN - 7 must still count as far left, while the right edge becomes 10 - 7 = 3 and the top 2
// - 1 = 1, giving {0, 1, 3, 16}.
const FillCase kFillCases[] = {
    {"inside", {3, 4, 9, 7}, {}, {}, {3, 4, 9, 7}},
    {"over the top-left edges", {-5, -2, 4, 3}, {}, {}, {0, 0, 4, 3}},
    {"over the bottom-right edges", {15, 10, 30, 40}, {}, {}, {15, 10, 20, 16}},
    {"larger than the surface", {-100, -100, 100, 100}, {}, {}, {0, 0, 20, 16}},
    {"just right of the surface", {20, 0, 25, 5}, {}, {}, {}},
    {"zero width", {5, 5, 5, 9}, {}, {}, {}},
    {"inverted", {9, 9, 5, 5}, {}, {}, {}},
    {"origin moves it", {1, 1, 4, 4}, {2, 3}, {}, {3, 4, 6, 7}},
    {"negative origin", {5, 5, 8, 8}, {-5, -5}, {}, {0, 0, 3, 3}},
    {"clip limits it", {0, 0, 20, 16}, {}, TRect{4, 4, 10, 10}, {4, 4, 10, 10}},
    {"clip and origin", {0, 0, 6, 6}, {2, 2}, TRect{5, 5, 12, 9}, {5, 5, 8, 8}},
    {"clip larger than the surface", {-9, -9, 99, 99}, {}, TRect{-50, -50, 50, 50}, {0, 0, 20, 16}},
    {"extreme coordinates", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {7, 7}, {}, {0, 0, 20, 16}},
    {"extreme coordinates, negative origin", {INT_MIN, 2, 10, INT_MAX}, {-7, -1}, {}, {0, 1, 3, 16}},
};

TEST_F(PrimitiveTest, FillRectCoversExactlyTheClippedRectangle) {
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.Name);
        // The size stays the same; the call is there to bring the background back, or red from the
        // previous case would count as painted.
        surface.Resize(20, 16, kBackground);
        dc.Origin = c.Origin;
        // Both branches are needed, since a clip set by one case would otherwise still apply to
        // the next.
        if (c.Clip) dc.SetClip(*c.Clip); else dc.ResetClip();
        dc.FillRect(c.Rect, clRed);
        EXPECT_TRUE(OnlyRectPainted(surface, c.Covered, kRed));
    }
}

TEST_F(PrimitiveTest, FillRectColourResolution) {
    // A TColor keeps red in its low byte and a Pixel keeps blue there, so RGB(1, 2, 3), which is
    // 0x030201, is written as 0x00010203. System colours go through the table first: clHighlight
    // is 0, 120, 215, or 0x000078D7.
    const std::pair<TColor, Pixel> cases[] = {
        {clRed, 0x00FF0000},
        {RGB(1, 2, 3), 0x00010203},
        {TColor(0x7F0000FF), 0x00FF0000},  // the top byte of a plain colour is ignored
        {clBtnFace, 0x00F0F0F0},
        {clHighlight, 0x000078D7},
    };
    for (const auto& [colour, pixel] : cases) {
        // All cases share one pixel. Neighbouring cases expect different values, so a fill that
        // wrote nothing would be noticed.
        dc.FillRect({0, 0, 1, 1}, colour);
        EXPECT_EQ(surface.At(0, 0), pixel) << std::hex << colour;
    }
}

// ---- FrameRect --------------------------------------------------------------------------------

struct FrameCase {
    const char* Name;
    TRect Rect;  // logical
    TPoint Origin;
    std::optional<TRect> Clip;
};

// There is no column for the covered pixels, because the test works out the ring itself. "around
// the whole surface" puts all four sides just off the surface, so nothing may be painted.
const FrameCase kFrameCases[] = {
    {"inside", {2, 3, 8, 7}, {}, {}},
    {"one pixel", {4, 4, 5, 5}, {}, {}},
    {"one column", {4, 2, 5, 9}, {}, {}},
    {"one row", {2, 4, 9, 5}, {}, {}},
    {"two by two", {6, 6, 8, 8}, {}, {}},
    {"zero height", {5, 5, 9, 5}, {}, {}},
    {"inverted", {9, 9, 5, 5}, {}, {}},
    {"over the top-left edges", {-3, -3, 5, 5}, {}, {}},
    {"around the whole surface", {-1, -1, 21, 17}, {}, {}},
    {"clip cuts the right side off", {2, 2, 10, 8}, {}, TRect{0, 0, 6, 16}},
    {"with origin", {0, 0, 5, 4}, {3, 2}, {}},
};

TEST_F(PrimitiveTest, FrameRectPaintsTheOutermostRingOnly) {
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.Name);
        surface.Resize(20, 16, kBackground);
        dc.Origin = c.Origin;
        if (c.Clip) dc.SetClip(*c.Clip); else dc.ResetClip();
        dc.FrameRect(c.Rect, clRed);

        const TRect r = c.Rect.Offset(c.Origin.X, c.Origin.Y);
        TRect inner = r;
        // The ring is r without this inner rectangle: {2, 3, 8, 7} leaves {3, 4, 7, 6} inside. One
        // pixel {4, 4, 5, 5} turns into the inverted {5, 5, 4, 4}, which contains nothing, so the
        // pixel itself is the ring.
        InflateRect(&inner, -1, -1);
        const TRect visible = dc.Clip();
        EXPECT_TRUE(EveryPixel(surface, r, [&](int32_t x, int32_t y) {
            const bool onRing = !r.IsEmpty() && r.Contains({x, y}) && !inner.Contains({x, y});
            // The clip hides parts of the ring but does not reshape it. For {2, 2, 10, 8} clipped
            // at x = 6, column 5 gets only its top and bottom pixels, not a new right side.
            return onRing && visible.Contains({x, y}) ? kRed : kBackground;
        }));
    }
}

// ---- MoveTo / LineTo --------------------------------------------------------------------------

struct StraightLineCase {
    TPoint From, To;
    TRect Covered;
};

TEST_F(PrimitiveTest, StraightLinesLeaveOutTheEndPoint) {
    // Direction matters because the end is left out: from x = 8 to 2 the pixels 8 down to 3 are
    // painted, hence {3, 5, 9, 6}. A line that ends where it starts paints nothing.
    const StraightLineCase cases[] = {
        {{2, 5}, {8, 5}, {2, 5, 8, 6}},
        {{8, 5}, {2, 5}, {3, 5, 9, 6}},
        {{4, 1}, {4, 6}, {4, 1, 5, 6}},
        {{4, 6}, {4, 1}, {4, 2, 5, 7}},
        {{3, 3}, {3, 3}, {}},
        {{3, 3}, {4, 3}, {3, 3, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.From.X << "," << c.From.Y << ")->(" << c.To.X << "," << c.To.Y << ")");
        surface.Resize(20, 16, kBackground);
        dc.PenColor = clRed;
        dc.MoveTo(c.From.X, c.From.Y);
        dc.LineTo(c.To.X, c.To.Y);
        EXPECT_TRUE(OnlyRectPainted(surface, c.Covered, kRed));
        // The pen stops on the end point although that pixel is not painted, so a following LineTo
        // would begin with it.
        EXPECT_EQ(dc.PenPos, c.To);
    }
}

TEST_F(PrimitiveTest, MoveToOnlyMovesThePen) {
    dc.MoveTo(5, 6);
    EXPECT_EQ(dc.PenPos, (TPoint{5, 6}));
    EXPECT_TRUE(OnlyRectPainted(surface, {}, kRed));
}

TEST_F(PrimitiveTest, DiagonalsStepOnePixelEachWay) {
    dc.PenColor = clRed;
    dc.MoveTo(1, 1);
    dc.LineTo(6, 6);
    dc.MoveTo(16, 1);
    dc.LineTo(11, 6);
    EXPECT_TRUE(EveryPixel(surface, {}, [](int32_t x, int32_t y) {
        // The end (6, 6) is left out, so x stops at 5. The other line runs from x = 16 down to 12,
        // where x + y stays 17.
        const bool down = x >= 1 && x <= 5 && y == x;
        const bool up = x >= 12 && x <= 16 && y == 17 - x;
        return down || up ? kRed : kBackground;
    }));
}

// Any line: one pixel per step along its longer axis, the start in, the end out, each pixel
// within half a pixel of the ideal line, nothing else painted.
TEST_F(PrimitiveTest, EveryLineFollowsItsIdealLine) {
    // Most lines appear in both directions, with steep and flat ones among them.
    const std::pair<TPoint, TPoint> lines[] = {
        {{1, 1}, {18, 4}},  {{18, 4}, {1, 1}},  {{2, 14}, {17, 9}}, {{17, 9}, {2, 14}},
        {{3, 1}, {6, 15}},  {{6, 15}, {3, 1}},  {{10, 2}, {4, 14}}, {{4, 14}, {10, 2}},
        {{0, 0}, {19, 15}}, {{5, 5}, {9, 7}},   {{5, 5}, {7, 9}},   {{12, 3}, {2, 8}},
    };
    for (const auto& [a, b] : lines) {
        SCOPED_TRACE(testing::Message() << "(" << a.X << "," << a.Y << ")->(" << b.X << "," << b.Y << ")");
        surface.Resize(20, 16, kBackground);
        dc.PenColor = clRed;
        dc.MoveTo(a.X, a.Y);
        dc.LineTo(b.X, b.Y);

        const int dx = b.X - a.X, dy = b.Y - a.Y;
        // On an exact diagonal both axes are equally long and x is taken. No line here has zero
        // length, so the divisor used for t is never 0.
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int n = std::max(std::abs(dx), std::abs(dy));
        int painted = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                if (surface.At(x, y) == kBackground) continue;
                ASSERT_EQ(surface.At(x, y), kRed);
                ++painted;
                // The share of the way from a to b. The signs of numerator and divisor cancel, so
                // it grows from 0 in either direction: for (18, 4) to (1, 1), x = 18 gives 0 and x
                // = 2 gives 16/17.
                const double t = xMajor ? double(x - a.X) / dx : double(y - a.Y) / dy;
                ASSERT_GE(t, 0.0) << x << "," << y;
                ASSERT_LT(t, 1.0) << x << "," << y << " (the end point is left out)";
                const double ideal = xMajor ? a.Y + t * dy : a.X + t * dx;
                // The bound includes 0.5 because either neighbour is right on a tie: from (5, 5)
                // to (9, 7) the ideal y at x = 6 is 5.5, so 5 and 6 both pass.
                EXPECT_LE(std::abs((xMajor ? y : x) - ideal), 0.5) << x << "," << y;
            }
        // The loop only judges pixels that were painted, so this count is what reveals gaps.
        EXPECT_EQ(painted, n);
        EXPECT_EQ(surface.At(a.X, a.Y), kRed);
    }
}

// A clipped line paints exactly the pixels of the unclipped line that lie inside the clip.
TEST(LineClipping, ClippedLineIsTheVisiblePartOfTheWholeLine) {
    // Moves every end point onto the 100 by 100 surface, for example (-15, -10) to (5, 10), so the
    // reference line is never cut by the surface edge.
    const TPoint origin{20, 20};
    const std::pair<TPoint, TPoint> lines[] = {
        {{-15, -10}, {70, 55}}, {{70, -12}, {-14, 60}}, {{0, 65}, {9, -15}}, {{-10, 30}, {68, 2}}};
    const TRect clips[] = {{30, 25, 60, 70}, {0, 0, 25, 100}, {40, 40, 41, 41}, {0, 50, 100, 100}};
    for (const auto& [a, b] : lines)
        for (const TRect& clip : clips) {
            plat::Surface whole(100, 100, kBackground), part(100, 100, kBackground);
            TDeviceContext wholeDc(whole), partDc(part);
            for (TDeviceContext* dc : {&wholeDc, &partDc}) {
                dc->Origin = origin;
                dc->PenColor = clRed;
            }
            // Only the second context is clipped. A line restarted at the clip edge with fresh
            // rounding could differ from the reference by a pixel.
            partDc.SetClip(clip);
            for (TDeviceContext* dc : {&wholeDc, &partDc}) {
                dc->MoveTo(a.X, a.Y);
                dc->LineTo(b.X, b.Y);
            }
            EXPECT_TRUE(EveryPixel(part, clip, [&](int32_t x, int32_t y) {
                return clip.Contains({x, y}) ? whole.At(x, y) : kBackground;
            }));
        }
}

TEST_F(PrimitiveTest, LinesWithExtremeEnds) {
    dc.PenColor = clRed;
    // With this origin the right end passes INT_MAX, and the distance between the ends does not
    // fit 32 bits either.
    dc.Origin = {3, 0};
    dc.MoveTo(INT_MIN, 5);
    dc.LineTo(INT_MAX, 5);
    EXPECT_TRUE(OnlyRectPainted(surface, {0, 5, 20, 6}, kRed));

    // From far left to far right rising two rows: in the visible middle it is one row down.
    surface.Resize(20, 16, kBackground);
    dc.Origin = {};
    dc.MoveTo(INT_MIN, 0);
    dc.LineTo(INT_MAX, 2);
    EXPECT_TRUE(OnlyRectPainted(surface, {0, 1, 20, 2}, kRed));

    // The exact diagonal of the whole coordinate space passes through (0, 0), (1, 1), ...
    surface.Resize(20, 16, kBackground);
    dc.MoveTo(INT_MIN, INT_MIN);
    dc.LineTo(INT_MAX, INT_MAX);
    EXPECT_TRUE(EveryPixel(surface, {}, [](int32_t x, int32_t y) { return x == y ? kRed : kBackground; }));
    // The pen keeps the requested end, not the last visible point.
    EXPECT_EQ(dc.PenPos, (TPoint{INT_MAX, INT_MAX}));
}

TEST_F(PrimitiveTest, LineOutsideTheClipPaintsNothing) {
    dc.PenColor = clRed;
    dc.SetClip({5, 5, 10, 10});
    // The first line stays in rows 0 to 3, above the clip, and the second in columns 11 and up, to
    // its right.
    dc.MoveTo(0, 0);
    dc.LineTo(19, 3);
    dc.MoveTo(11, 0);
    dc.LineTo(19, 15);
    EXPECT_TRUE(OnlyRectPainted(surface, {}, kRed));
}

// Windows present what changed: each primitive reports the clipped area it touched, in logical
// coordinates.
class InvalidationDC : public TDeviceContext {
public:
    using TDeviceContext::TDeviceContext;
    std::vector<TRect> Rects;
    // Overrides the context's notification hook to keep each reported rectangle in call order.
    void Invalidated(const TRect& r) override { Rects.push_back(r); }
};

TEST(Invalidation, PrimitivesReportTheAreaTheyTouched) {
    plat::Surface s(20, 16);
    InvalidationDC dc(s);
    dc.Origin = {2, 1};
    // The origin moves this to {-3, -4, 5, 5} on the surface, the edges cut it to {0, 0, 5, 5},
    // and taking the origin off again gives the reported {-2, -1, 3, 4}.
    dc.FillRect({-5, -5, 3, 4}, clRed);
    dc.FrameRect({1, 1, 4, 4}, clRed);
    dc.MoveTo(0, 0);
    // The report spans columns 0 to 4, without the end point, and rows 0 to 2.
    dc.LineTo(5, 2);
    dc.FillRect({30, 30, 40, 40}, clRed);  // off the surface: nothing to report
    const std::vector<TRect> expected = {{-2, -1, 3, 4}, {1, 1, 4, 4}, {0, 0, 5, 3}};
    // Five drawing calls and one MoveTo lead to three reports, and their order counts too.
    EXPECT_EQ(dc.Rects, expected);
}

}  // namespace
