// The colour style: change relay and the framed, gradient-filled rectangle it paints.
#include <gtest/gtest.h>

#include <vector>

#include "Orbel/Orbel.h"
#include "PaintFixture.h"
#include "support/RecordingDC.h"
#include "platform/core/Exceptions.h"

using namespace orbel;

using namespace orbel_test;

namespace {

// Exercises TColorsStyle from two sides. The relay tests hook a ChangeLog to OnChange and compare
// the recorded senders, for colours written directly and for text written to the style's gradient.
// The drawing tests call DrawToCanvas on small surfaces where untouched pixels still show a
// sentinel colour, and StyleCalls reads the drawing calls from a recording device instead. The
// rectangle handed to DrawToCanvas is both input and result: it comes back shrunk to the
// gradient's area, so a second draw needs it set again.
struct ChangeLog : TObject {
    std::vector<TObject*> senders;
    void Changed(TObject* Sender) { senders.push_back(Sender); }
};

class StyleRelay : public ::testing::Test {
protected:
    // The handler holds the address of log, so log is declared before style: members are destroyed
    // in reverse order, and style is gone before the object it notifies.
    StyleRelay() { style.OnChange = TNotifyEvent(&log, &ChangeLog::Changed); }
    ChangeLog log;
    TColorsStyle style;
};

TEST_F(StyleRelay, StartsWithNoneFramesAndDefaultGradient) {
    EXPECT_EQ(style.OuterColor(), clNone);
    EXPECT_EQ(style.InnerColor(), clNone);
    ASSERT_NE(style.Gradient(), nullptr);
    EXPECT_EQ(style.Gradient()->Count(), 2u);
    EXPECT_TRUE(log.senders.empty());
}

TEST_F(StyleRelay, EveryFrameColourWriteNotifiesOnceEvenUnchanged) {
    // clNone is already the outer colour here, so this write changes nothing and must still be
    // reported, as must the second 123.
    style.SetOuterColor(clNone);
    style.SetInnerColor(123);
    style.SetInnerColor(123);
    EXPECT_EQ(log.senders, (std::vector<TObject*>{&style, &style, &style}));
}

TEST_F(StyleRelay, GradientTextNotifiesTwiceWithTheStyleAsSender) {
    // The change starts in the gradient, yet the sender must be the style, so a listener sees one
    // source for frame and gradient changes alike.
    style.Gradient()->SetStoredString("V•0•");
    EXPECT_EQ(log.senders, (std::vector<TObject*>{&style, &style}));
}

TEST_F(StyleRelay, FailedGradientTextDoesNotNotify) {
    // The text stops after the 0, where the one in StyleRings goes on with a colour. The error
    // must come before any notification, so listeners do not react to a write that failed.
    EXPECT_THROW(style.Gradient()->SetStoredString("V•2•0•"), ERangeError);
    EXPECT_TRUE(log.senders.empty());
}

TEST_F(StyleRelay, WithoutHandlerNothingFails) {
    // An empty handler has to be tolerated on both paths, the direct colour write and the change
    // relayed from the gradient.
    style.OnChange = nullptr;
    EXPECT_NO_THROW(style.SetOuterColor(1));
    EXPECT_NO_THROW(style.Gradient()->SetStoredString("H•0•"));
}

// ---- DrawToCanvas ------------------------------------------------------------------------------

constexpr TColor kOuter = RGB(200, 10, 10);
constexpr TColor kInner = RGB(10, 200, 10);
constexpr TColor kFill = RGB(10, 10, 200);

// Ring 0 of a 14 x 14 box has 4 * 13 = 52 pixels, and 48 without its corners. The fill starts 1
// pixel in even when no outer frame is drawn, and 2 in when there is an inner frame.
struct RingCase {
    const char* name;
    bool inner, outer, skipCorners;
    int outerRingPainted;   // pixels of ring 0 in the outer colour (of 52)
    bool ring1IsInner;      // ring 1 is the inner frame, else the gradient
    int fillInset;          // where the gradient starts
};

class StyleRings : public ::testing::TestWithParam<RingCase> {};

// A 14 x 14 box at (3, 3) on a 20 x 20 surface: ring 0 of the box, the frames and the gradient
// are checked pixel by pixel, and the ring around the box must stay untouched.
TEST_P(StyleRings, PaintsExactlyTheRingsItShould) {
    const RingCase& c = GetParam();
    Canvas canvas(20, 20);
    TColorsStyle style;
    style.SetOuterColor(kOuter);
    style.SetInnerColor(kInner);
    // Both stops have the same colour, so the gradient comes out flat and its pixels can be
    // compared with one value.
    style.Gradient()->SetStoredString("V•2•0•" + std::to_string(kFill) + "•1000•" + std::to_string(kFill) + "•");

    const TRect box{3, 3, 17, 17};
    TRect r = box;
    style.DrawToCanvas(canvas.bitmap.Canvas(), r, c.inner, c.outer, c.skipCorners);

    // With an inset of 2 the box 3..17 becomes 5..15, with an inset of 1 it becomes 4..16.
    const TRect expectedBack{box.Left + c.fillInset, box.Top + c.fillInset, box.Right - c.fillInset,
                             box.Bottom - c.fillInset};
    EXPECT_EQ(r, expectedBack);
    // This ring belongs to a 16 x 16 square, 4 * 15 = 60 pixels, and catches a frame or fill that
    // runs one pixel over.
    EXPECT_EQ(canvas.CountRing({2, 2, 18, 18}, 0, kSentinel), 60) << "the ring around the box was touched";
    EXPECT_EQ(canvas.CountRing(box, 0, Rgb(kOuter)), c.outerRingPainted);
    EXPECT_EQ(canvas.CountRing(box, 0, kSentinel), 52 - c.outerRingPainted) << "ring 0 is the outer frame or untouched";
    // Without an inner frame ring 1 needs no check of its own: the inset is then 1 and the loop
    // below covers it.
    if (c.ring1IsInner) {
        EXPECT_EQ(canvas.CountRing(box, 1, Rgb(kInner)), 44);
    }
    for (int y = expectedBack.Top; y < expectedBack.Bottom; ++y)
        for (int x = expectedBack.Left; x < expectedBack.Right; ++x) ASSERT_EQ(canvas.At(x, y), Rgb(kFill)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, StyleRings,
    ::testing::Values(RingCase{"Both", true, true, false, 52, true, 2},
                      RingCase{"BothSkipCorners", true, true, true, 48, true, 2},
                      RingCase{"InnerOnly", true, false, false, 0, true, 2},
                      RingCase{"InnerOnlySkipCornersChangesNothing", true, false, true, 0, true, 2},
                      RingCase{"OuterOnly", false, true, false, 52, false, 1},
                      RingCase{"Neither", false, false, false, 0, false, 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(StyleDraw, SkipCornersLeavesExactlyTheFourCornersAndParksThePen) {
    Canvas canvas(14, 14);
    TColorsStyle style;
    style.SetOuterColor(kOuter);
    TRect r{0, 0, 14, 14};
    style.DrawToCanvas(canvas.bitmap.Canvas(), r, false, true, true);
    for (auto [x, y] : {std::pair{0, 0}, {13, 0}, {13, 13}, {0, 13}}) EXPECT_EQ(canvas.At(x, y), kSentinel) << x << "," << y;
    // A cornerless outer frame is drawn with the pen, which keeps the outer colour and ends at the
    // box's top left corner.
    EXPECT_EQ(canvas->Pen->Color, kOuter);
    EXPECT_EQ(canvas.bitmap.Canvas()->Handle()->PenPos, (TPoint{0, 0}));
}

TEST(StyleDraw, CanvasKeepsTheColoursLastSet) {
    Canvas canvas(14, 14);
    TColorsStyle style;
    style.SetOuterColor(kOuter);
    style.SetInnerColor(kInner);
    TRect r{0, 0, 14, 14};
    style.DrawToCanvas(canvas.bitmap.Canvas(), r, true, true, false);
    // The inner frame is drawn after the outer one, so its colour is the one left in the brush.
    EXPECT_EQ(canvas->Brush->Color, kInner);
    r = {0, 0, 14, 14};
    style.DrawToCanvas(canvas.bitmap.Canvas(), r, false, true, false);
    EXPECT_EQ(canvas->Brush->Color, kOuter);
}

// The calls themselves: the inner frame and one gradient fill over the box left inside the frames.
// Where the lines of a cornerless outer frame go is checked in pixels by StyleRings above.
TEST(StyleCalls, FramesAndGradientFill) {
    plat::Surface surface(20, 20);
    orbel_test::RecordingDC dc(surface);
    TCanvas canvas(&dc);
    TColorsStyle style;
    style.SetOuterColor(kOuter);
    style.SetInnerColor(kInner);

    TRect r{0, 0, 14, 14};
    style.DrawToCanvas(&canvas, r, true, true, true);
    using orbel_test::Call;
    // Only the inner frame appears as a FrameRect, because the cornerless outer frame is made of
    // lines.
    ASSERT_EQ(dc.Frames.size(), 1u);
    EXPECT_EQ(dc.Frames[0].Rect, (TRect{1, 1, 13, 13}));
    EXPECT_EQ(dc.Frames[0].Color, kInner);
    ASSERT_EQ(dc.Gradients.size(), 1u);
    EXPECT_EQ(dc.Gradients[0].Vertices[0].x, 2);
    EXPECT_EQ(dc.Gradients[0].Vertices[1].x, 12);

    // Without this the records of the first draw would stay in front, and Frames[0] would still be
    // the inner frame.
    dc.ClearRecords();
    r = {0, 0, 14, 14};
    style.DrawToCanvas(&canvas, r, false, true, false);
    EXPECT_EQ(dc.Kinds(), (std::vector<Call>{Call::FrameRect, Call::GradientFill}));
    EXPECT_EQ(dc.Frames[0].Rect, (TRect{0, 0, 14, 14}));
    EXPECT_EQ(dc.Frames[0].Color, kOuter);
}

}  // namespace
