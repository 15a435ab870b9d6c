// Filling rectangles with the gradient: pixels on a surface, and the fill calls themselves.
#include <gtest/gtest.h>

#include <string>

#include "Orbel/Orbel.h"
#include "PaintFixture.h"
#include "support/RecordingDC.h"

using namespace testing_orbel;

namespace {

std::string Text(const char* orientation, std::initializer_list<std::pair<uint32_t, TColor>> stops) {
    std::string t = std::string(orientation) + "•" + std::to_string(stops.size()) + "•";
    for (auto [p, c] : stops) t += std::to_string(p) + "•" + std::to_string(c) + "•";
    return t;
}

constexpr TColor kA = RGB(0, 0, 0), kB = RGB(100, 200, 40), kC = RGB(250, 10, 90), kD = RGB(20, 20, 20);

TEST(GradientDraw, FourStopsMakeTwoBandsWithASharpStep) {
    Canvas canvas(12, 12);
    TCoolGradient g;
    g.SetStoredString(Text("V", {{0, kA}, {500, kB}, {501, kC}, {1000, kD}}));
    g.Draw(canvas->Handle(), 1, 1, 11, 11);
    for (int x = 1; x < 11; ++x) {
        EXPECT_EQ(canvas.At(x, 1), Rgb(kA));   // first row: stop 0 exactly
        EXPECT_EQ(canvas.At(x, 5), Rgb(kB));   // last row of the upper band: stop 1 exactly
        EXPECT_EQ(canvas.At(x, 6), Rgb(kC));   // the middle segment is empty
        EXPECT_EQ(canvas.At(x, 10), Rgb(kD));  // last row: stop 3 exactly
    }
    // Linear in between, never outside the two end colours.
    for (int y = 2; y < 5; ++y) {
        EXPECT_GT(plat::PixelG(canvas.At(3, y)), plat::PixelG(canvas.At(3, y - 1)));
        EXPECT_LT(plat::PixelG(canvas.At(3, y)), plat::PixelG(canvas.At(3, 5)));
    }
    EXPECT_EQ(canvas.CountRing({0, 0, 12, 12}, 0, kSentinel), 44) << "drew outside the rectangle";
}

TEST(GradientDraw, HorizontalTwoStopsSpanTheWidth) {
    Canvas canvas(10, 3);
    TCoolGradient g;
    g.SetStoredString(Text("H", {{0, kB}, {1000, kC}}));
    g.Draw(canvas->Handle(), 0, 0, 10, 3);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(canvas.At(0, y), Rgb(kB));
        EXPECT_EQ(canvas.At(9, y), Rgb(kC));
        EXPECT_EQ(canvas.At(4, y), canvas.At(4, 0));  // the other coordinate does not change the colour
    }
}

TEST(GradientDraw, FewerThanTwoStopsOrAnEmptyRectangleDrawNothing) {
    for (const char* text : {"V•0•", "V•1•500•255•"}) {
        Canvas canvas(8, 8);
        TCoolGradient g;
        g.SetStoredString(text);
        g.Draw(canvas->Handle(), 0, 0, 8, 8);
        EXPECT_EQ(canvas.CountRing({0, 0, 8, 8}, 0, kSentinel), 28) << text;
        EXPECT_EQ(canvas.At(4, 4), kSentinel) << text;
    }
    Canvas canvas(8, 8);
    TCoolGradient g;
    g.SetStoredString(Text("V", {{0, kB}, {1000, kC}}));
    g.Draw(canvas->Handle(), 2, 2, 6, 2);
    g.Draw(canvas->Handle(), 2, 2, 2, 6);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(canvas.At(x, y), kSentinel);
}

TEST(GradientDraw, SystemColoursResolveAtEachDrawAndNoneIsWhite) {
    Canvas canvas(4, 4);
    TCoolGradient g;
    g.SetStoredString(Text("V", {{0, clBtnFace}, {1000, clNone}}));
    g.Draw(canvas->Handle(), 0, 0, 4, 4);
    EXPECT_EQ(canvas.At(0, 0), plat::MakePixel(240, 240, 240));
    EXPECT_EQ(canvas.At(0, 3), plat::MakePixel(255, 255, 255));

    SetSysColor(COLOR_BTNFACE, 0x102030);
    g.Draw(canvas->Handle(), 0, 0, 4, 4);
    ResetSysColors();
    EXPECT_EQ(canvas.At(0, 0), plat::MakePixel(0x30, 0x20, 0x10));
}

TEST(GradientDraw, TopByteOfAPlainColourHasNoEffect) {
    Canvas canvas(4, 4);
    TCoolGradient g;
    g.SetStoredString(Text("V", {{0, 0x7F0000FF}, {1000, 0x7F0000FF}}));
    g.Draw(canvas->Handle(), 0, 0, 4, 4);
    EXPECT_EQ(canvas.At(2, 2), plat::MakePixel(255, 0, 0));
}

TEST(GradientDraw, PositionBeyondThousandPaintsPastTheFarEdgeAsClippingAllows) {
    Canvas canvas(10, 30);
    TCoolGradient g;
    g.SetStoredString(Text("V", {{0, kB}, {2000, kB}}));
    g.Draw(canvas->Handle(), 0, 5, 10, 15);  // extent 10: the segment reaches row 25
    EXPECT_EQ(canvas.At(5, 4), kSentinel);
    EXPECT_EQ(canvas.At(5, 5), Rgb(kB));
    EXPECT_EQ(canvas.At(5, 24), Rgb(kB));
    EXPECT_EQ(canvas.At(5, 25), kSentinel);
}

// ---- The calls ----------------------------------------------------------------------------------

TEST(GradientCalls, OneFillPerSegmentWithExactVertices) {
    plat::Surface surface(400, 400);
    test::RecordingDC dc(surface);
    TCoolGradient g;
    g.SetStoredString("V•4•0•16644076•500•15523270•501•14930604•1000•15984337•");
    g.Draw(&dc, 2, 3, 12, 13);

    ASSERT_EQ(dc.Gradients.size(), 3u);
    const int32_t ys[] = {3, 8, 8, 13};  // offsets 0, 5, 5, 10: 500 and 501 both give 5
    const TColor colours[] = {16644076, 15523270, 14930604, 15984337};
    for (size_t i = 0; i < 3; ++i) {
        const auto& fill = dc.Gradients[i];
        EXPECT_EQ(fill.Mode, GRADIENT_FILL_RECT_V);
        ASSERT_EQ(fill.Vertices.size(), 2u);
        ASSERT_EQ(fill.Rects.size(), 1u);
        EXPECT_EQ(fill.Rects[0].UpperLeft, 0u);
        EXPECT_EQ(fill.Rects[0].LowerRight, 1u);
        for (size_t k = 0; k < 2; ++k) {
            const TRIVERTEX& v = fill.Vertices[k];
            const auto c = static_cast<uint32_t>(colours[i + k]);
            EXPECT_EQ(v.x, k == 0 ? 2 : 12);
            EXPECT_EQ(v.y, ys[i + k]);
            EXPECT_EQ(v.Red, GetRValue(c) << 8);
            EXPECT_EQ(v.Green, GetGValue(c) << 8);
            EXPECT_EQ(v.Blue, GetBValue(c) << 8);
            EXPECT_EQ(v.Alpha, 0);
        }
    }
}

TEST(GradientCalls, OffsetsAreUnsigned32BitArithmetic) {
    plat::Surface surface(10, 10);
    test::RecordingDC dc(surface);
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

TEST(GradientCalls, NoSegmentForCountBelowTwo) {
    plat::Surface surface(10, 10);
    test::RecordingDC dc(surface);
    TCoolGradient g;
    g.SetStoredString("V•1•0•5•");
    g.Draw(&dc, 0, 0, 10, 10);
    EXPECT_TRUE(dc.Gradients.empty());
}

}  // namespace
