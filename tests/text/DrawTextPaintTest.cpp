// What DrawTextA paints: prefixes and underlines, background modes, colours and blending,
// empty texts, bold faces.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TextTestSupport.h"

namespace {

using orbel_test::InkAmount;
using orbel_test::InkBounds;
using orbel_test::Page;
using orbel_test::SameShifted;

// The corner lies away from 0,0, so a position expected as kBox.Left plus a text width also checks
// that drawing starts from the rectangle and not from the corner of the surface.
constexpr TRect kBox{10, 5, 150, 35};
constexpr UINT kLine = DT_SINGLELINE | DT_LEFT;
// AddedLine compares whole pixels with this value, so its callers have to draw in black. A pixel
// that is only partly covered by ink does not match.
constexpr plat::Pixel kInk = plat::MakePixel(0, 0, 0);

// The advance width as the text engine measures it. It can differ from the width of the ink, which
// is why the tests that compare it with pixels allow one pixel of slack.
int32_t Width(const TFontSpec& font, const char* text) { return plat::GetTextExtent(font, text).Width; }

// The pixels where two pictures differ.
std::vector<TPoint> Differences(const plat::Surface& a, const plat::Surface& b) {
    // The scan goes row by row and from left to right, so the first point is in the topmost
    // differing row and the last in the lowest; AddedLine depends on that order. The bounds are
    // those of the first picture, so the second must be at least as large.
    std::vector<TPoint> out;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y)) out.push_back({x, y});
    return out;
}

// A one-pixel line drawn on top of otherwise equal pictures: the differences form one run of
// one row, fully in the ink colour. Returns the run as a rectangle (empty when it is not one).
TRect AddedLine(const plat::Surface& without, const plat::Surface& with) {
    const std::vector<TPoint> diff = Differences(without, with);
    // Equal pictures give the empty rectangle too, so a caller that expects a line must assert
    // that the result is not empty before using it.
    if (diff.empty()) return {};
    // Right and bottom are exclusive: differences from (10,20) to (16,20) give {10,20,17,21}. The
    // first and last points are the ends of the run only if all points share one row, which the
    // next loop checks.
    TRect run{diff.front().X, diff.front().Y, diff.back().X + 1, diff.front().Y + 1};
    for (const TPoint& p : diff)
        if (p.Y != run.Top) return {};
    // This walks every pixel between the ends, not just the differing ones. Where a glyph already
    // had black ink under the line there is no difference, and the run still counts as unbroken
    // because the pixel is black in the second picture.
    for (int32_t x = run.Left; x < run.Right; ++x)
        if (with.At(x, run.Top) != kInk) return {};
    return run;
}

// ---- prefixes ----

struct HiddenCase {
    const char* Text;   // drawn with prefixes
    const char* Shown;  // drawn as it is
};
// GoogleTest finds this by argument-dependent lookup and names a failing case by its text instead
// of by the bytes of the struct.
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

class PrefixHides : public testing::TestWithParam<HiddenCase> {};

TEST_P(PrefixHides, DrawsTheSameAsTheShownText) {
    Page prefixed, shown;
    prefixed.Draw(GetParam().Text, kBox, kLine);
    // DT_NOPREFIX makes the reference literal, so an ampersand in Shown is drawn as a character
    // and the prefix rules apply to one of the two pages alone.
    shown.Draw(GetParam().Shown, kBox, kLine | DT_NOPREFIX);
    // Without this, two blank pages would count as a match.
    EXPECT_FALSE(InkBounds(shown.Surface).IsEmpty());
    EXPECT_TRUE(SameShifted(shown.Surface, prefixed.Surface, 0, 0));
}

// A doubled ampersand shows one, so four show two. A prefix with nothing after it vanishes, and so
// do a tab and a line break under these single-line flags, leaving no gap in "Box".
INSTANTIATE_TEST_SUITE_P(Texts, PrefixHides,
                         testing::Values(HiddenCase{"&&", "&"}, HiddenCase{"A&&B", "A&B"},
                                         HiddenCase{"&&&&", "&&"}, HiddenCase{"Box&", "Box"},
                                         HiddenCase{"B\tox", "Box"}, HiddenCase{"Box\n", "Box"}));

TEST(Prefix, NoPrefixShowsTheAmpersand) {
    Page prefixed, plain;
    prefixed.Draw("&Box", kBox, kLine | DT_NOPREFIX);
    plain.Draw("Box", kBox, kLine);
    // More than three extra pixels of ink can only come from a drawn ampersand; a prefix taken as
    // an underline would leave the width about that of "Box".
    EXPECT_GT(InkBounds(prefixed.Surface).Width(), InkBounds(plain.Surface).Width() + 3);
}

struct UnderlineCase {
    const char* Text;    // with one prefix
    const char* Shown;   // the same without it
    const char* Before;  // the text left of the underlined character
    const char* Under;   // the underlined character
};
void PrintTo(const UnderlineCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

class PrefixUnderlines : public testing::TestWithParam<UnderlineCase> {};

TEST_P(PrefixUnderlines, OneRowUnderTheCharacterOnly) {
    const UnderlineCase& c = GetParam();
    Page prefixed, shown;
    // Both pages keep the default font, so the metrics and widths taken from one hold for the
    // other.
    const plat::FontMetrics m = plat::GetFontMetrics(shown.DC.Font);
    prefixed.Draw(c.Text, kBox, kLine);
    shown.Draw(c.Shown, kBox, kLine | DT_NOPREFIX);
    const TRect line = AddedLine(shown.Surface, prefixed.Surface);
    ASSERT_FALSE(line.IsEmpty()) << "no single underline row";
    // Together these two bounds put the line on the baseline row or below it, yet inside the
    // font's height: with an ascent of 14 and a height of 19, rows 19 to 23 pass.
    EXPECT_GT(line.Top, kBox.Top + m.Ascent - 1);
    EXPECT_LT(line.Top, kBox.Top + m.Height);
    // The line starts where the text before the character ends. For "&&&Box" the first two
    // ampersands show one and the third marks the B, so the start is kBox.Left plus the width of
    // "&".
    EXPECT_NEAR(line.Left, kBox.Left + Width(shown.DC.Font, c.Before), 1);
    EXPECT_NEAR(line.Width(), Width(shown.DC.Font, c.Under), 1);
}

// The first, middle and last characters are marked in turn. The case with \xC3\x84 is one
// character of two UTF-8 bytes, and the line has to span the whole character, not a single byte.
INSTANTIATE_TEST_SUITE_P(Texts, PrefixUnderlines,
                         testing::Values(UnderlineCase{"&Box", "Box", "", "B"},
                                         UnderlineCase{"B&ox", "Box", "B", "o"},
                                         UnderlineCase{"Bo&x", "Box", "Bo", "x"},
                                         UnderlineCase{"&&&Box", "&Box", "&", "B"},
                                         UnderlineCase{"&\xC3\x84x", "\xC3\x84x", "", "\xC3\x84"},
                                         UnderlineCase{"M&Wx", "MWx", "M", "W"}));

// ---- underline and strike-out styles ----

TEST(FontStyle, UnderlineAndStrikeOutAreOneRowAcrossTheAdvance) {
    // The casts give both list elements the same type, which the deduction of the loop's
    // initializer list needs.
    for (uint8_t style : {uint8_t(fsUnderline), uint8_t(fsStrikeOut)}) {
        Page plain, styled;
        styled.DC.Font.Style = style;
        const plat::FontMetrics m = plat::GetFontMetrics(plain.DC.Font);
        plain.Draw("Box", kBox, kLine);
        styled.Draw("Box", kBox, kLine);
        const TRect line = AddedLine(plain.Surface, styled.Surface);
        ASSERT_FALSE(line.IsEmpty()) << int(style);
        EXPECT_EQ(line.Left, kBox.Left);
        // The line follows the advance rather than the ink, so it starts exactly at the box and
        // may fall at most one pixel short of the text width.
        EXPECT_GE(line.Right, kBox.Left + Width(plain.DC.Font, "Box") - 1);
        const int32_t baseline = kBox.Top + m.Ascent;
        const TRect ink = InkBounds(plain.Surface);
        if (style == fsUnderline) {
            EXPECT_GE(line.Top, baseline);
            EXPECT_LT(line.Top, kBox.Top + m.Height);
        } else {
            // A strike-out must cross the letters: below their top row of ink and at least two
            // rows above the baseline row.
            EXPECT_GT(line.Top, ink.Top);
            EXPECT_LT(line.Top, baseline - 1);
        }
    }
}

// ---- background modes ----

plat::Pixel Pattern(int32_t x, int32_t y) {
    // The casts wrap on purpose, as in 159 * 7 = 1113, which becomes 89. Neighbouring pixels
    // differ, so a shifted or smeared background shows up. Alpha is 0, the value that drawn pixels
    // get, so a change counted later is one of colour.
    return plat::MakePixel(uint8_t(x * 7), uint8_t(y * 5 + 40), uint8_t((x + y) * 3), 0);
}

TEST(BackgroundMode, TransparentTouchesOnlyCoveredPixels) {
    Page white, patterned;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 160; ++x) patterned.Surface.Set(x, y, Pattern(x, y));
    white.Draw("OrbelBox1", {14, 0, 100, 19}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    patterned.Draw("OrbelBox1", {14, 0, 100, 19}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    int changed = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            // The white page serves as the mask: a pixel that left the paper colour there was
            // covered by ink, and the same pixel on the patterned page may change.
            if (white.Surface.At(x, y) != orbel_test::kPaper) {
                // Changes are counted, not demanded pixel by pixel, since faint ink can round
                // away: 40 blended towards 0 at coverage 1 is still 40.
                changed += patterned.Surface.At(x, y) != Pattern(x, y);
                continue;
            }
            ASSERT_EQ(patterned.Surface.At(x, y), Pattern(x, y)) << x << "," << y;
        }
    EXPECT_GT(changed, 20);
}

TEST(BackgroundMode, OpaqueFillsTheCellFirst) {
    const plat::Pixel red = plat::MakePixel(255, 0, 0);
    Page filled, inked;
    for (Page* page : {&filled, &inked}) {
        page->DC.BkMode = OPAQUE;
        page->DC.BkColor = RGB(255, 0, 0);
    }
    filled.DC.TextColor = RGB(255, 0, 0);  // text in the background colour: only the cell shows
    filled.Draw("OrbelBox1", kBox, kLine);
    inked.Draw("OrbelBox1", kBox, kLine);

    const plat::FontMetrics m = plat::GetFontMetrics(filled.DC.Font);
    // The fill covers the text's advance width times the font height, not the whole of kBox, so
    // the rest of the box must stay paper as well.
    const TRect cell{kBox.Left, kBox.Top, kBox.Left + Width(filled.DC.Font, "OrbelBox1"), kBox.Top + m.Height};
    int blended = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            if (!cell.Contains({x, y})) {
                ASSERT_EQ(filled.Surface.At(x, y), orbel_test::kPaper) << x << "," << y;
                ASSERT_EQ(inked.Surface.At(x, y), orbel_test::kPaper) << x << "," << y;
                continue;
            }
            ASSERT_EQ(filled.Surface.At(x, y), red) << x << "," << y;
            // Black ink over red: only the red channel varies.
            const plat::Pixel p = inked.Surface.At(x, y);
            // The mask keeps all but bits 16 to 23, so the top byte must be 0 here along with
            // green and blue.
            ASSERT_EQ(p & 0xFF00FFFFu, 0u) << x << "," << y;
            blended += p != red;
        }
    EXPECT_GT(blended, 20);
}

// ---- colours ----

// White ink on black writes each pixel's coverage; the same text on grey in another colour
// must then follow dst + (colour - dst) * coverage / 255 exactly, with alpha 0 where written.
TEST(Colour, CoverageBlendsWithExactIntegerArithmetic) {
    // With white over black the blend reduces to 0 + 255 * a / 255 = a, so the pixel value is the
    // coverage itself.
    Page coverage(160, 40, plat::MakePixel(0, 0, 0));
    coverage.DC.TextColor = clWhite;
    // The alpha of 0x80 marks untouched pixels: it must survive where coverage is 0 and become 0
    // where ink was written.
    const plat::Pixel grey = plat::MakePixel(100, 100, 100, 0x80);
    Page coloured(160, 40, grey);
    coloured.DC.TextColor = clHighlight;  // a system colour, resolved through the table
    for (Page* page : {&coverage, &coloured}) page->Draw("OrbelBox1 W&x", kBox, kLine);

    const uint32_t rgb = GetSysColor(COLOR_HIGHLIGHT);
    // Integer division truncates towards zero, which matters when the colour is darker than the
    // background: from 100 to 0 at coverage 128, -12800 / 255 is -50 and the result 50, where
    // rounding down would give 49.
    auto blend = [](int d, int c, int a) { return d + (c - d) * a / 255; };
    int full = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            const int a = plat::PixelR(coverage.Surface.At(x, y));
            const plat::Pixel expected =
                a == 0 ? grey
                       : plat::MakePixel(uint8_t(blend(100, GetRValue(rgb), a)), uint8_t(blend(100, GetGValue(rgb), a)),
                                         uint8_t(blend(100, GetBValue(rgb), a)), 0);
            ASSERT_EQ(coloured.Surface.At(x, y), expected) << x << "," << y << " coverage " << a;
            full += a == 255;
        }
    EXPECT_GE(full, Width(coverage.DC.Font, "x") - 1);  // the underline alone is fully covered
}

// ---- nothing to draw ----

TEST(Empty, DrawsNothing) {
    struct Case {
        const char* Text;
        int Len;
        UINT Format;
    };
    for (const Case& c : {Case{"", -1, kLine}, Case{"Box", 0, kLine}, Case{nullptr, -1, kLine}, Case{"&", -1, kLine},
                          Case{"\r\n", -1, kLine}, Case{"", -1, DT_CENTER | DT_VCENTER | DT_SINGLELINE}}) {
        Page page;
        // An opaque red background makes even a stray cell fill visible, so the test covers more
        // than missing glyphs.
        page.DC.BkMode = OPAQUE;
        page.DC.BkColor = RGB(255, 0, 0);
        TRect r = kBox;
        // The call bypasses Page so that the length can be given: "Box" with length 0 is empty
        // although its terminator comes later. The rectangle is a copy because DrawTextA gets a
        // pointer to it, and it must come back unchanged.
        DrawTextA(&page.DC, c.Text, c.Len, &r, c.Format);
        // A null text is replaced in the message because streaming a null char pointer is not
        // allowed.
        EXPECT_TRUE(InkBounds(page.Surface).IsEmpty()) << (c.Text ? c.Text : "(null)");
        EXPECT_EQ(r, kBox);
    }
}

TEST(Empty, NoContextOrRectangleIsHarmless) {
    Page page;
    TRect r = kBox;
    EXPECT_EQ(DrawTextA(nullptr, "Box", -1, &r, kLine), 0);
    EXPECT_EQ(DrawTextA(&page.DC, "Box", -1, nullptr, kLine), 0);
    EXPECT_TRUE(InkBounds(page.Surface).IsEmpty());
}

// ---- faces ----

TEST(Bold, HasMoreInkThanRegular) {
    for (const char* name : {"Segoe UI", "MS Sans Serif", "Tahoma"}) {
        Page regular, bold;
        regular.DC.Font.Name = bold.DC.Font.Name = name;
        bold.DC.Font.Style = fsBold;
        regular.Draw("OrbelBox1", kBox, kLine);
        bold.Draw("OrbelBox1", kBox, kLine);
        // Bold needs over a fifth more ink, worked out in integers: if the regular face has 1000,
        // the bold one must exceed 1200.
        EXPECT_GT(InkAmount(bold.Surface) * 10, InkAmount(regular.Surface) * 12) << name;
    }
}

TEST(Faces, CyrillicAndGreekGetRealGlyphs) {
    // A face without the characters would draw the same empty box for each of them.
    for (uint8_t charset : {RUSSIAN_CHARSET, GREEK_CHARSET}) {
        const char* text = charset == RUSSIAN_CHARSET ? "\xD0\x96" : "\xCE\xA9";  // Zhe, Omega
        const char* other = charset == RUSSIAN_CHARSET ? "\xD0\x98" : "\xCE\xA3";  // I, Sigma
        Page a, b;
        a.DC.Font.Charset = b.DC.Font.Charset = charset;
        a.Draw(text, kBox, kLine);
        b.Draw(other, kBox, kLine);
        // The comparison below would also pass if this page were blank and the other were not.
        EXPECT_FALSE(InkBounds(a.Surface).IsEmpty());
        EXPECT_FALSE(Differences(a.Surface, b.Surface).empty()) << int(charset);
    }
}

// ---- presenting ----

class InvalidationLog : public TDeviceContext {
public:
    using TDeviceContext::TDeviceContext;
    // Replaces the device context's hook and keeps each reported rectangle in the order of the
    // calls.
    void Invalidated(const TRect& r) override { Rects.push_back(r); }
    std::vector<TRect> Rects;
};

TEST(Present, ReportsTheDrawnAreaInLogicalCoordinates) {
    plat::Surface surface(160, 40, orbel_test::kPaper);
    InvalidationLog dc(surface);
    dc.Origin = {20, 3};
    dc.BkMode = TRANSPARENT;
    // In logical coordinates; with the origin at (20,3) it covers surface pixels 20 to 105 across
    // and 3 to 21 down.
    TRect r{0, 0, 86, 19};
    DrawTextA(&dc, "OrbelBox1", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ASSERT_EQ(dc.Rects.size(), 1u);
    // InkBounds works in surface pixels, so the origin is taken off again: ink starting at (30,6)
    // is at (10,3) for the caller.
    const TRect ink = InkBounds(surface).Offset(-20, -3);
    // A union that adds nothing means the report contains all the ink; the intersection below
    // means it does not reach outside the rectangle passed in.
    EXPECT_EQ(dc.Rects[0].Union(ink), dc.Rects[0]);
    EXPECT_EQ(dc.Rects[0].Intersect(r), dc.Rects[0]);
}

}  // namespace
