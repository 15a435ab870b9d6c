// Filling rectangles with the gradient: pixels on a surface, and the fill calls themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orbel/Orbel.h"
#include "PaintFixture.h"
#include "support/RecordingDC.h"

using namespace orbel;

using namespace orbel_test;

namespace {

std::string Text(const char* orientation, std::initializer_list<std::pair<uint32_t, TColor>> stops) {
    std::string t = std::string(orientation) + "•" + std::to_string(stops.size()) + "•";
    for (auto [p, c] : stops) t += std::to_string(p) + "•" + std::to_string(c) + "•";
    return t;
}

constexpr TColor kA = RGB(0, 0, 0), kB = RGB(100, 200, 40), kC = RGB(250, 10, 90), kD = RGB(20, 20, 20);

// Draws the gradient given as stored text into `rect` of a w x h canvas filled with the sentinel.
struct Drawn {
    Canvas canvas;
    Drawn(const std::string& text, int w, int h, const TRect& rect) : canvas(w, h) {
        TCoolGradient g;
        g.SetStoredString(text);
        g.Draw(canvas->Handle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
    }
};

struct Probe {
    int x, y;
    plat::Pixel expected;
};

struct DrawCase {
    const char* name;
    std::string text;
    int w, h;
    TRect rect;                 // passed to Draw as left, top, right, bottom
    std::vector<Probe> probes;  // exact colours
    int untouched;              // sentinel pixels left on the whole canvas
};

class GradientDraw : public ::testing::TestWithParam<DrawCase> {};

// Every case also checks that each line across the gradient is one colour: a vertical gradient
// changes from row to row only, a horizontal one from column to column only.
TEST_P(GradientDraw, PaintsExactlyWhatItShould) {
    const DrawCase& c = GetParam();
    Drawn d(c.text, c.w, c.h, c.rect);
    for (const Probe& p : c.probes) EXPECT_EQ(d.canvas.At(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
    int untouched = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) untouched += d.canvas.At(x, y) == kSentinel;
    EXPECT_EQ(untouched, c.untouched) << "painted outside the rectangle or not all of it";
    const bool vertical = c.text[0] == 'V';
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const bool inside = x >= c.rect.Left && x < c.rect.Right && y >= c.rect.Top && y < c.rect.Bottom;
            if (!inside) continue;
            const plat::Pixel first = vertical ? d.canvas.At(c.rect.Left, y) : d.canvas.At(x, c.rect.Top);
            ASSERT_EQ(d.canvas.At(x, y), first) << "not one colour across the gradient at " << x << "," << y;
        }
}

const plat::Pixel kWhite = plat::MakePixel(255, 255, 255);

INSTANTIATE_TEST_SUITE_P(
    Cases, GradientDraw,
    ::testing::Values(
        // First row stop 0, last row of the upper band stop 1, the middle segment is empty, last row stop 3.
        DrawCase{"FourStopsMakeTwoBandsWithASharpStep", Text("V", {{0, kA}, {500, kB}, {501, kC}, {1000, kD}}), 12, 12,
                 {1, 1, 11, 11}, {{1, 1, Rgb(kA)}, {10, 1, Rgb(kA)}, {1, 5, Rgb(kB)}, {10, 5, Rgb(kB)},
                                  {1, 6, Rgb(kC)}, {10, 6, Rgb(kC)}, {1, 10, Rgb(kD)}, {10, 10, Rgb(kD)}},
                 44},
        DrawCase{"HorizontalTwoStopsSpanTheWidth", Text("H", {{0, kB}, {1000, kC}}), 10, 3, {0, 0, 10, 3},
                 {{0, 0, Rgb(kB)}, {9, 0, Rgb(kC)}, {0, 2, Rgb(kB)}, {9, 2, Rgb(kC)}}, 0},
        DrawCase{"NoStopsDrawNothing", "V•0•", 8, 8, {0, 0, 8, 8}, {}, 64},
        DrawCase{"OneStopDrawsNothing", "V•1•500•255•", 8, 8, {0, 0, 8, 8}, {}, 64},
        DrawCase{"EmptyHeightDrawsNothing", Text("V", {{0, kB}, {1000, kC}}), 8, 8, {2, 2, 6, 2}, {}, 64},
        DrawCase{"EmptyWidthDrawsNothing", Text("V", {{0, kB}, {1000, kC}}), 8, 8, {2, 2, 2, 6}, {}, 64},
        DrawCase{"SystemColourResolvesAndNoneIsWhite", Text("V", {{0, clBtnFace}, {1000, clNone}}), 4, 4, {0, 0, 4, 4},
                 {{0, 0, plat::MakePixel(240, 240, 240)}, {0, 3, kWhite}}, 0},
        DrawCase{"TopByteOfAPlainColourHasNoEffect", Text("V", {{0, 0x7F0000FF}, {1000, 0x7F0000FF}}), 4, 4,
                 {0, 0, 4, 4}, {{2, 2, plat::MakePixel(255, 0, 0)}}, 0},
        // Extent 10 from row 5: position 2000 reaches row 25, as far as clipping allows.
        DrawCase{"PositionBeyondThousandPaintsPastTheFarEdge", Text("V", {{0, kB}, {2000, kB}}), 10, 30,
                 {0, 5, 10, 15}, {{5, 4, kSentinel}, {5, 5, Rgb(kB)}, {5, 24, Rgb(kB)}, {5, 25, kSentinel}}, 100}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GradientDrawRamp, LinearBetweenStopsNeverOutsideTheEndColours) {
    Drawn d(Text("V", {{0, kA}, {500, kB}, {501, kC}, {1000, kD}}), 12, 12, {1, 1, 11, 11});
    for (int y = 2; y < 5; ++y) {
        EXPECT_GT(plat::PixelG(d.canvas.At(3, y)), plat::PixelG(d.canvas.At(3, y - 1)));
        EXPECT_LT(plat::PixelG(d.canvas.At(3, y)), plat::PixelG(d.canvas.At(3, 5)));
    }
}

TEST(GradientDrawSystemColours, ResolveAtEachDraw) {
    Canvas canvas(4, 4);
    TCoolGradient g;
    g.SetStoredString(Text("V", {{0, clBtnFace}, {1000, clNone}}));
    SetSysColor(COLOR_BTNFACE, 0x102030);
    g.Draw(canvas->Handle(), 0, 0, 4, 4);
    ResetSysColors();
    EXPECT_EQ(canvas.At(0, 0), plat::MakePixel(0x30, 0x20, 0x10));
    g.Draw(canvas->Handle(), 0, 0, 4, 4);
    EXPECT_EQ(canvas.At(0, 0), plat::MakePixel(240, 240, 240));
}

// ---- The calls ----------------------------------------------------------------------------------

// Offsets 0, 5, 5, 10 of a rectangle from (2, 3) to (12, 13): positions 500 and 501 both give 5.
// Each vertex carries its stop's colour in the high byte of each 16-bit channel.
TEST(GradientCalls, OneFillPerSegmentWithExactVertices) {
    plat::Surface surface(400, 400);
    orbel_test::RecordingDC dc(surface);
    TCoolGradient g;
    g.SetStoredString("V•4•0•16644076•500•15523270•501•14930604•1000•15984337•");
    g.Draw(&dc, 2, 3, 12, 13);

    struct Vertex {
        int32_t x, y;
        uint16_t red, green, blue;
    };
    const Vertex expected[3][2] = {
        {{2, 3, 0xEC00, 0xF700, 0xFD00}, {12, 8, 0xC600, 0xDD00, 0xEC00}},
        {{2, 8, 0xC600, 0xDD00, 0xEC00}, {12, 8, 0xAC00, 0xD200, 0xE300}},
        {{2, 8, 0xAC00, 0xD200, 0xE300}, {12, 13, 0xD100, 0xE600, 0xF300}},
    };
    ASSERT_EQ(dc.Gradients.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& fill = dc.Gradients[i];
        EXPECT_EQ(fill.Mode, GRADIENT_FILL_RECT_V);
        ASSERT_EQ(fill.Vertices.size(), 2u);
        ASSERT_EQ(fill.Rects.size(), 1u);
        EXPECT_EQ(fill.Rects[0].UpperLeft, 0u);
        EXPECT_EQ(fill.Rects[0].LowerRight, 1u);
        for (size_t k = 0; k < 2; ++k) {
            const TRIVERTEX& v = fill.Vertices[k];
            const Vertex& e = expected[i][k];
            EXPECT_EQ(v.x, e.x) << i << "," << k;
            EXPECT_EQ(v.y, e.y) << i << "," << k;
            EXPECT_EQ(v.Red, e.red) << i << "," << k;
            EXPECT_EQ(v.Green, e.green) << i << "," << k;
            EXPECT_EQ(v.Blue, e.blue) << i << "," << k;
            EXPECT_EQ(v.Alpha, 0);
        }
    }
}

TEST(GradientCalls, OffsetsAreUnsigned32BitArithmetic) {
    plat::Surface surface(10, 10);
    orbel_test::RecordingDC dc(surface);
    TCoolGradient g;
    // -1 is the position 0xFFFFFFFF: (0xFFFFFFFF * 10 mod 2^32) div 1000 = 4294967.
    // 500000000 * 10 wraps to 705032704: the offset is 705032.
    g.SetStoredString("H•3•-1•1•0•2•500000000•3•");
    g.Draw(&dc, 5, 0, 15, 4);
    ASSERT_EQ(dc.Gradients.size(), 2u);
    EXPECT_EQ(dc.Gradients[0].Mode, GRADIENT_FILL_RECT_H);
    EXPECT_EQ(dc.Gradients[0].Vertices[0].x, 5 + 4294967);
    EXPECT_EQ(dc.Gradients[0].Vertices[1].x, 5);
    EXPECT_EQ(dc.Gradients[1].Vertices[1].x, 5 + 705032);
    EXPECT_EQ(dc.Gradients[0].Vertices[0].y, 0);
    EXPECT_EQ(dc.Gradients[0].Vertices[1].y, 4);
}

}  // namespace
