// Where DrawTextA puts text: alignment, clipping, the device context's origin and clip, lines,
// and the rectangle DT_CALCRECT computes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "TextTestSupport.h"

namespace {

using orbel_test::InkBounds;
using orbel_test::Page;
using orbel_test::SameShifted;

// Text is drawn on a fresh Page, then its surface is read back, either as the bounds of its ink or
// pixel by pixel against a second page. Expected positions come from the metrics and extents of
// the page's own font, so no glyph size is written into the tests. Checks that the ink is not
// empty stand beside many comparisons, because two blank pages would also match. The calculation
// cases go the other way: they expect a changed rectangle and no ink at all.
constexpr UINT kCaption = DT_SINGLELINE | DT_CENTER | DT_VCENTER;

// Rounds half of v down, also below zero, where plain division rounds towards zero: -3 gives -((3
// + 1) / 2) = -2, not -1. A negative v arises when the line is taller than its rectangle.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

struct PlacementCase {
    const char* Name;
    UINT Format;
    TRect Rect;
};
// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// the struct's bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.Name; }

class Placement : public testing::TestWithParam<PlacementCase> {};

// "OrbelBox1" has no descenders: its ink ends on the baseline, which lies Ascent rows below
// the top of its line cell; the cell is placed by the line height, the ink by the advance.
TEST_P(Placement, InkSitsWhereTheFormatPutsTheLine) {
    const PlacementCase& c = GetParam();
    Page page;
    const plat::FontMetrics m = plat::GetFontMetrics(page.DC.Font);
    page.Draw("OrbelBox1", c.Rect, c.Format);
    const TRect ink = InkBounds(page.Surface);
    ASSERT_FALSE(ink.IsEmpty());

    // Without DT_SINGLELINE the cell stays at the top of the rectangle, whatever vertical flag is
    // set.
    int32_t cellTop = c.Rect.Top;
    // Vertical placement applies to a single line only.
    if (c.Format & DT_SINGLELINE) {
        if (c.Format & DT_VCENTER) cellTop = c.Rect.Top + FloorHalf(c.Rect.Height() - m.Height);
        if (c.Format & DT_BOTTOM) cellTop = c.Rect.Bottom - m.Height;
    }
    EXPECT_GE(ink.Top, cellTop);
    // Together with the next check this leaves one row of tolerance around the baseline.
    EXPECT_GE(ink.Bottom, cellTop + m.Ascent);
    EXPECT_LE(ink.Bottom, cellTop + m.Ascent + 1);

    const int32_t leftMargin = ink.Left - c.Rect.Left;
    const int32_t rightMargin = c.Rect.Right - ink.Right;
    // The horizontal flags are checked for multi-line formats too. The 2 pixels allow for the gap
    // between a glyph's ink and its advance.
    if (c.Format & DT_CENTER) {
        EXPECT_LE(std::abs(leftMargin - rightMargin), 2) << leftMargin << " " << rightMargin;
    } else if (c.Format & DT_RIGHT) {
        EXPECT_GE(rightMargin, 0);
        EXPECT_LE(rightMargin, 2);
    } else {
        EXPECT_GE(leftMargin, 0);
        EXPECT_LE(leftMargin, 2);
    }
}

// The second case changes the caption's size from 86 by 19 to 87 by 21 and starts below row 0, so
// other roundings are met. The last has no DT_SINGLELINE: its cell is expected at Top = 4, yet
// centred across. The names become part of the test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, Placement,
    testing::Values(PlacementCase{"caption", kCaption, {14, 0, 100, 19}},
                    PlacementCase{"captionOddHeight", kCaption, {14, 3, 101, 24}},
                    PlacementCase{"topLeft", DT_SINGLELINE | DT_LEFT, {10, 4, 150, 36}},
                    PlacementCase{"topRight", DT_SINGLELINE | DT_RIGHT, {10, 4, 150, 36}},
                    PlacementCase{"bottomLeft", DT_SINGLELINE | DT_BOTTOM, {10, 4, 150, 36}},
                    PlacementCase{"bottomRight", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, {10, 4, 150, 36}},
                    PlacementCase{"middleRight", DT_SINGLELINE | DT_VCENTER | DT_RIGHT, {10, 4, 150, 36}},
                    PlacementCase{"multiLineIgnoresVCenter", DT_VCENTER | DT_CENTER, {10, 4, 150, 36}}),
    [](const testing::TestParamInfo<PlacementCase>& p) { return std::string(p.param.Name); });

// Both 14..100 and 4..110 have their middle at 57, so widening must not move a pixel. The extra 18
// rows must move the text by 9 for any line height: with a height of 20, FloorHalf gives 8 - (-1)
// = 9, where rounding towards zero would give 8.
TEST(Centring, MovesExactlyWithTheRectangle) {
    Page base, wider, taller;
    const plat::FontMetrics m = plat::GetFontMetrics(base.DC.Font);
    base.Draw("OrbelBox1", {14, 0, 100, 19}, kCaption);
    wider.Draw("OrbelBox1", {4, 0, 110, 19}, kCaption);  // 10 px more on each side
    taller.Draw("OrbelBox1", {14, 0, 100, 37}, kCaption);
    EXPECT_TRUE(SameShifted(base.Surface, wider.Surface, 0, 0));
    EXPECT_TRUE(SameShifted(base.Surface, taller.Surface, 0, FloorHalf(37 - m.Height) - FloorHalf(19 - m.Height)));
}

TEST(Clipping, NoInkOutsideTheRectangle) {
    const TRect r{40, 10, 100, 29};
    for (UINT format : {DT_SINGLELINE | DT_LEFT, kCaption, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM}) {
        // A new page for each format keeps ink of the previous one out of the bounds.
        Page page;
        page.Draw("A caption that is much too wide for its box", r, format);
        const TRect ink = InkBounds(page.Surface);
        ASSERT_FALSE(ink.IsEmpty()) << format;
        EXPECT_EQ(ink.Intersect(r), ink) << format;
    }
}

TEST(Clipping, WideCentredTextIsCutOnBothSides) {
    const TRect r{40, 10, 100, 29};
    const char* text = "A caption too wide";
    Page clipped, free;
    clipped.Draw(text, r, kCaption);
    free.Draw(text, r, kCaption | DT_NOCLIP);
    const TRect inkFree = InkBounds(free.Surface);
    // The unclipped text must stick out by more than 10 pixels on both sides, or the comparison
    // below would say nothing about cutting.
    EXPECT_LT(inkFree.Left, r.Left - 10);
    EXPECT_GT(inkFree.Right, r.Right + 10);
    EXPECT_LE(std::abs((r.Left - inkFree.Left) - (inkFree.Right - r.Right)), 2);
    // Inside the rectangle the two pictures are the same.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            // Outside the rectangle the pages differ on purpose, as only the free one has ink
            // there.
            if (!r.Contains({x, y})) continue;
            ASSERT_EQ(clipped.Surface.At(x, y), free.Surface.At(x, y)) << x << "," << y;
        }
}

TEST(DeviceContext, OriginMovesTheText) {
    Page plain, moved;
    moved.DC.Origin = {30, 9};
    plain.Draw("OrbelBox1", {0, 0, 86, 19}, kCaption);
    moved.Draw("OrbelBox1", {0, 0, 86, 19}, kCaption);
    EXPECT_FALSE(InkBounds(plain.Surface).IsEmpty());
    EXPECT_TRUE(SameShifted(plain.Surface, moved.Surface, 30, 9));
}

TEST(DeviceContext, ClipLimitsTheText) {
    // The clip is expected to hold in surface pixels: its right edge stays at x = 50 although
    // Origin shifts the text by 5.
    const TRect clip{0, 0, 50, 40};
    Page plain, clipped;
    clipped.DC.SetClip(clip);
    clipped.DC.Origin = {5, 0};
    plain.DC.Origin = {5, 0};
    plain.Draw("OrbelBox1", {14, 0, 100, 19}, kCaption);
    clipped.Draw("OrbelBox1", {14, 0, 100, 19}, kCaption);
    EXPECT_GT(InkBounds(plain.Surface).Right, clip.Right);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            const plat::Pixel expected = clip.Contains({x, y}) ? plain.Surface.At(x, y) : orbel_test::kPaper;
            ASSERT_EQ(clipped.Surface.At(x, y), expected) << x << "," << y;
        }
}

TEST(Lines, SingleLineNeverBreaks) {
    Page page;
    const plat::FontMetrics m = plat::GetFontMetrics(page.DC.Font);
    // The text mixes all three line ends. Each must vanish without a break or a gap, so the ink is
    // about as wide as four joined words.
    const int height = page.Draw("Box\r\nBox\nBox\rBox", {4, 4, 156, 36}, DT_SINGLELINE | DT_LEFT);
    EXPECT_EQ(height, m.Height);
    const TRect ink = InkBounds(page.Surface);
    EXPECT_LE(ink.Height(), m.Height);
    EXPECT_NEAR(ink.Width(), plat::GetTextExtent(page.DC.Font, "BoxBoxBoxBox").Width, 2);
}

TEST(Lines, BreakAtLineEndsWithoutSingleLine) {
    for (const char* text : {"Box\nBox", "Box\r\nBox", "Box\rBox"}) {
        Page one, two;
        const plat::FontMetrics m = plat::GetFontMetrics(one.DC.Font);
        one.Draw("Box", {4, 2, 156, 38}, DT_LEFT);
        EXPECT_EQ(two.Draw(text, {4, 2, 156, 38}, DT_LEFT), 2 * m.Height) << text;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 160; ++x) {
                // Folds the second line onto the reference page: with a line height of 16, row 18
                // is compared with row 2, where the single line starts.
                const int32_t lineOfY = y < 2 + m.Height ? 0 : 1;
                const int32_t sy = y - lineOfY * m.Height;
                const plat::Pixel expected = sy >= 0 ? one.Surface.At(x, sy) : orbel_test::kPaper;
                ASSERT_EQ(two.Surface.At(x, y), expected) << text << " " << x << "," << y;
            }
    }
}

// The count 9 is the length of "OrbelBox1", so the rest of the longer text must leave no trace,
// not even in the centring.
TEST(Length, CountsBytesOrRunsToTheZero) {
    Page counted, terminated;
    TRect r1{14, 0, 100, 19}, r2{14, 0, 100, 19};
    DrawTextA(&counted.DC, "OrbelBox1 and more", 9, &r1, kCaption);
    DrawTextA(&terminated.DC, "OrbelBox1", -1, &r2, kCaption);
    EXPECT_FALSE(InkBounds(counted.Surface).IsEmpty());
    EXPECT_TRUE(SameShifted(terminated.Surface, counted.Surface, 0, 0));
}

struct CalcCase {
    const char* Text;
    UINT Format;
    const char* WidestLine;  // measured as it is shown
    int Lines;
};
// These cases get no names of their own, so the text and format printed here tell which one
// failed.
void PrintTo(const CalcCase& c, std::ostream* os) { *os << '"' << c.Text << '"' << " format " << c.Format; }

class CalcRect : public testing::TestWithParam<CalcCase> {};

TEST_P(CalcRect, SizesTheRectangleAndDrawsNothing) {
    const CalcCase& c = GetParam();
    Page page;
    page.DC.BkMode = OPAQUE;
    const plat::FontMetrics m = plat::GetFontMetrics(page.DC.Font);
    // The start size of 2 by 1 is too small for the text, so Right and Bottom must be computed,
    // while Left and Top stay, also for the centred format.
    TRect r{10, 5, 12, 6};
    const int height = DrawTextA(&page.DC, c.Text, -1, &r, c.Format | DT_CALCRECT);
    const TRect expected{10, 5, 10 + plat::GetTextExtent(page.DC.Font, c.WidestLine).Width, 5 + c.Lines * m.Height};
    EXPECT_EQ(r, expected);
    EXPECT_EQ(height, c.Lines * m.Height);
    EXPECT_TRUE(InkBounds(page.Surface).IsEmpty());
}

// WidestLine holds the text after prefix handling: "A&&B" is measured as "A&B", while DT_NOPREFIX
// keeps the "&". Empty text still takes one line height, and "\r\n" counts as one break, which
// makes three lines of the mixed text.
INSTANTIATE_TEST_SUITE_P(
    Texts, CalcRect,
    testing::Values(CalcCase{"OrbelBox1", DT_SINGLELINE, "OrbelBox1", 1},
                    CalcCase{"OrbelBox1", kCaption, "OrbelBox1", 1},
                    CalcCase{"&Box", DT_SINGLELINE, "Box", 1},
                    CalcCase{"&Box", DT_SINGLELINE | DT_NOPREFIX, "&Box", 1},
                    CalcCase{"A&&B", DT_SINGLELINE, "A&B", 1},
                    CalcCase{"", DT_SINGLELINE, "", 1},
                    CalcCase{"Box\nA", DT_SINGLELINE, "BoxA", 1},
                    CalcCase{"Box\nOrbelBox1\r\nA", DT_LEFT, "OrbelBox1", 3},
                    CalcCase{"\xD0\x9A\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB1\xD0\xBA\xD0\xB0", DT_SINGLELINE,
                             "\xD0\x9A\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB1\xD0\xBA\xD0\xB0", 1}));

}  // namespace
