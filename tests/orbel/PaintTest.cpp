// Painting the control: the box in the look of each state (PaintCanvas) with its glyph, and the
// whole control (Paint): the box, the background bands around it and the centred caption.
// Pixels are checked on the form's back buffer after filling it with a sentinel, so that every
// pixel a paint must cover and every pixel it must leave alone is seen.
//
// Sections: glyph data - fixture - bands and rings - states - glyphs - caption
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Orbel/Orbel.h"
#include "PaintFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "support/HeadlessApp.h"
#include "support/RecordingDC.h"

using namespace orbel;

namespace {

using plat::Pixel;
using orbel_test::kSentinel;
using orbel_test::Rgb;

// ---- Glyph data -------------------------------------------------------------------------------

// The glyphs as they must appear on screen: top row first, AARRGGBB premultiplied, 0 = empty.
using Glyph = std::array<std::array<uint32_t, 10>, 10>;

constexpr Glyph kCheckGlyph = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0x551C1C1C, 0x290C0C0C, 0},
    {0, 0, 0, 0, 0, 0, 0x260B0B0B, 0xE64D4D4D, 0x290C0C0C, 0},
    {0, 0, 0, 0, 0, 0, 0xB93E3E3E, 0x72262626, 0, 0},
    {0, 0, 0, 0, 0, 0x63212121, 0xC7434343, 0x08010101, 0, 0},
    {0, 0x260B0B0B, 0x260B0B0B, 0, 0x21090909, 0xE64D4D4D, 0x2E0E0E0E, 0, 0, 0},
    {0, 0x66222222, 0xC4424242, 0x07010101, 0xAC3A3A3A, 0x7D2A2A2A, 0, 0, 0, 0},
    {0, 0, 0xB93E3E3E, 0xA0363636, 0xCE454545, 0x0E020202, 0, 0, 0, 0},
    {0, 0, 0x240A0A0A, 0xF3515151, 0x43151515, 0, 0, 0, 0, 0},
    {0, 0, 0, 0x17050505, 0, 0, 0, 0, 0, 0},
}};

constexpr Glyph kRadioGlyph = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0x91586776, 0xAE52606E, 0xAE52606E, 0xAF52606E, 0xAD52606E, 0x91586776, 0, 0},
    {0, 0, 0xAE52606E, 0xCBBFC9D1, 0xCBC0CAD2, 0xCBB5C0CA, 0xCAA0AEBB, 0xAF52606E, 0, 0},
    {0, 0, 0xAF52606E, 0xCAB6C1CB, 0xCBB1BDC8, 0xCBA1AFBC, 0xCB8A9BAB, 0xAE52606E, 0, 0},
    {0, 0, 0xAF52606E, 0xCB9EADBA, 0xCB92A3B2, 0xCB8697A7, 0xCA788899, 0xAF52606E, 0, 0},
    {0, 0, 0xAE52606E, 0xCA8798A8, 0xCB7D8D9E, 0xCA708091, 0xCB667587, 0xAE52606E, 0, 0},
    {0, 0, 0x91586776, 0xAF52606E, 0xAE52606E, 0xAF52606E, 0xAE52606E, 0x91586776, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};

// The per-pixel blend of a premultiplied source over a destination, colour channels only: source
// + destination * (255 - source alpha) / 255, a sum above 255 held at 255.
Pixel BlendOver(uint32_t src, Pixel dst) {
    const uint32_t inv = 255 - (src >> 24);
    Pixel out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t v = ((src >> shift) & 0xFF) + ((dst >> shift) & 0xFF) * inv / 255;
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

TEST(Glyphs, ResourcesAreHeaderlessBitmapsOf442Bytes) {
    for (const char* name : {"CHECK", "RADIO"}) {
        SCOPED_TRACE(name);
        const plat::ResourceData data = plat::FindResource(name);
        ASSERT_EQ(data.size(), 442u);
        const auto u32 = [&](size_t at) {
            return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                   uint32_t(data[at + 3]) << 24;
        };
        EXPECT_EQ(u32(0), 40u);     // biSize
        EXPECT_EQ(u32(4), 10u);     // biWidth
        EXPECT_EQ(u32(8), 10u);     // biHeight: bottom row first
        EXPECT_EQ(data[12] | data[13] << 8, 1);   // biPlanes
        EXPECT_EQ(data[14] | data[15] << 8, 32);  // biBitCount
        EXPECT_EQ(u32(16), 0u);     // BI_RGB
        EXPECT_EQ(u32(20), 402u);   // biSizeImage
        EXPECT_EQ(u32(24), 2834u);
        EXPECT_EQ(u32(28), 2834u);
        EXPECT_EQ(u32(32), 0u);
        EXPECT_EQ(u32(36), 0u);
        EXPECT_EQ(data[440], 0);
        EXPECT_EQ(data[441], 0);
        // The first stored row is the bottom row on screen.
        const Glyph& g = std::string(name) == "CHECK" ? kCheckGlyph : kRadioGlyph;
        for (size_t col = 0; col < 10; ++col) EXPECT_EQ(u32(40 + col * 4), g[9][col]) << "column " << col;
    }
}

TEST(Glyphs, LoadByNameInAnyCaseToExactlyTheTableValues) {
    struct Case {
        const char* name;
        const Glyph* glyph;
    };
    for (const Case& c : {Case{"Check", &kCheckGlyph}, Case{"CHECK", &kCheckGlyph}, Case{"cHeCk", &kCheckGlyph},
                          Case{"Radio", &kRadioGlyph}, Case{"radio", &kRadioGlyph}}) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        bitmap.LoadFromResourceName(c.name);
        ASSERT_EQ(bitmap.Width(), 10);
        ASSERT_EQ(bitmap.Height(), 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(bitmap.Pixel(x, y), (*c.glyph)[size_t(y)][size_t(x)]) << x << "," << y;
    }
}

TEST(Glyphs, AMissingResourceRaisesAndKeepsTheImage) {
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    EXPECT_THROW(bitmap.LoadFromResourceName("NoSuchGlyph"), EResNotFound);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
}

// ---- Fixture ----------------------------------------------------------------------------------

struct Look {
    TColor outer, inner, fill;
};
// A plain colour per ring and style, all distinct and distinct from the background.
constexpr Look kNormal{RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
constexpr Look kHover{RGB(210, 10, 0), RGB(10, 210, 0), RGB(0, 10, 210)};
constexpr Look kDown{RGB(220, 20, 0), RGB(20, 220, 0), RGB(0, 20, 220)};
constexpr Look kDisabled{RGB(230, 30, 0), RGB(30, 230, 0), RGB(0, 30, 230)};
constexpr TColor kBackground = RGB(201, 202, 203);
constexpr int kLeft = 20, kTop = 15;  // the control's place on the form

void SetLook(TColorsStyle* style, const Look& look) {
    style->SetOuterColor(look.outer);
    style->SetInnerColor(look.inner);
    const std::string c = std::to_string(look.fill);
    style->Gradient()->SetStoredString("V•2•0•" + c + "•1000•" + c + "•");
}

class Painting : public ::testing::Test {
protected:
    Painting() {
        form = new TForm(&app.app);
        form->SetBounds(0, 0, 200, 70);
        form->SetColor(kBackground);
        o = new TOrbel(form);
        o->SetParent(form);
        o->SetBounds(kLeft, kTop, 100, 19);
        SetLook(o->NormalColors(), kNormal);
        SetLook(o->HoverColors(), kHover);
        SetLook(o->DownColors(), kDown);
        SetLook(o->DisabledColors(), kDisabled);
    }

    plat::Surface& Buffer() { return *plat::WS().BufferOf(form->Handle()); }
    // Fills the whole back buffer with the sentinel, then paints the control.
    void PaintOnSentinel() {
        for (Pixel& p : Buffer().Pixels()) p = kSentinel;
        o->Paint();
    }
    // A pixel of the control, in its own coordinates (it may lie outside the control).
    Pixel At(int x, int y) { return Buffer().At(kLeft + x, kTop + y) & 0xFFFFFFu; }

    // What the box must show at (x, y) of the control with its top at c: -1 when nothing
    // paints that pixel, so the sentinel must stay.
    static int64_t BoxPixel(int x, int y, int c, const Look& look, bool showRect, bool showInner) {
        const int ring = std::min({x, 13 - x, y - c, c + 13 - y});
        if (ring == 0) return showRect ? int64_t{Rgb(look.outer)} : -1;
        if (ring == 1 && showInner) return Rgb(look.inner);
        return Rgb(look.fill);
    }

    // Checks every pixel of the buffer: the box (with its rings), the background around it,
    // and the sentinel outside the control; with `ink`, the caption's pixels right of the box
    // are let through. Returns the number of differences.
    int CheckControl(int c, const Look& look, bool showRect = true, bool showInner = true, bool ink = false) {
        const int w = o->Width(), h = o->Height();
        int bad = 0;
        for (int y = -kTop; y < Buffer().Height() - kTop; ++y) {
            for (int x = -kLeft; x < Buffer().Width() - kLeft; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < w && y < h;
                int64_t want = kSentinel;
                if (inside && x < 14 && y >= c && y < c + 14) want = BoxPixel(x, y, c, look, showRect, showInner);
                else if (inside) want = Rgb(kBackground);
                if (want < 0) want = kSentinel;
                if (ink && inside && x >= 14) continue;
                if (At(x, y) != Pixel(want) && ++bad <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << At(x, y) << ", want "
                                  << want;
            }
        }
        return bad;
    }

    orbel_test::HeadlessApp app;
    TForm* form;
    TOrbel* o;
};

// ---- Bands and rings --------------------------------------------------------------------------

struct BandCase {
    int height;
    int c;  // the box's top
};

void PrintTo(const BandCase& b, std::ostream* os) { *os << "height " << b.height << ", box top " << b.c; }

class Bands : public Painting, public ::testing::WithParamInterface<BandCase> {};

// Rows above and below the box and the columns right of it are the background; the box is
// clipped to the control; nothing outside the control is touched.
TEST_P(Bands, BoxAndBackgroundCoverTheControlExactly) {
    const BandCase& b = GetParam();
    for (int width : {100, 14, 20}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        o->SetBounds(kLeft, kTop, width, b.height);
        PaintOnSentinel();
        EXPECT_EQ(CheckControl(b.c, kNormal), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Painting, Bands,
                         ::testing::Values(BandCase{19, 2}, BandCase{14, 0}, BandCase{13, 0}, BandCase{12, -1},
                                           BandCase{20, 3}, BandCase{15, 0}, BandCase{16, 1}, BandCase{17, 1},
                                           BandCase{11, -1}, BandCase{30, 8}),
                         [](const auto& test) { return "Height" + std::to_string(test.param.height); });

// Without the outer frame nothing paints ring 0 of the box; the inner frame stays one pixel
// in; without either frame the gradient starts at ring 1.
TEST_F(Painting, FramesOffLeaveRingZeroUntouched) {
    struct Case {
        bool showRect, showInner;
    };
    for (const Case& f : {Case{false, true}, Case{false, false}, Case{true, false}}) {
        for (int height : {19, 12}) {
            SCOPED_TRACE(testing::Message() << "ShowRect " << f.showRect << ", ShowInnerRect " << f.showInner
                                            << ", height " << height);
            o->SetShowRect(f.showRect);
            o->SetShowInnerRect(f.showInner);
            o->SetBounds(kLeft, kTop, 100, height);
            PaintOnSentinel();
            EXPECT_EQ(CheckControl((height - 14) / 2, kNormal, f.showRect, f.showInner), 0);
        }
    }
}

// PaintCanvas draws the outer frame as a whole ring (corners included), then the inner frame,
// then the gradient, and blends the glyph last.
TEST_F(Painting, PaintCanvasCallsFramesThenGradientThenOneBlend) {
    struct Case {
        bool showRect, showInner, checked;
        std::vector<TRect> frames;
    };
    const Case cases[] = {
        {true, true, true, {{0, 3, 14, 17}, {1, 4, 13, 16}}},
        {false, true, true, {{1, 4, 13, 16}}},
        {true, false, false, {{0, 3, 14, 17}}},
        {false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.showRect << c.showInner << c.checked);
        o->SetShowRect(c.showRect);
        o->SetShowInnerRect(c.showInner);
        o->SetChecked(c.checked);
        plat::Surface surface(20, 20);
        orbel_test::RecordingDC dc(surface);
        TCanvas canvas(&dc);
        o->PaintCanvas(&canvas, 3, 14, 14);

        ASSERT_EQ(dc.Frames.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(dc.Frames[i].Rect, c.frames[i]);
        if (c.showRect) {
            EXPECT_EQ(dc.Frames[0].Color, kNormal.outer);
        }
        EXPECT_TRUE(dc.Moves.empty());
        EXPECT_TRUE(dc.Lines.empty());
        EXPECT_TRUE(dc.Fills.empty());
        ASSERT_FALSE(dc.Gradients.empty());
        ASSERT_EQ(dc.Blends.size(), c.checked ? 1u : 0u);
        if (!c.checked) continue;
        EXPECT_EQ(dc.Sequence.back(), orbel_test::Call::AlphaBlend);
        const orbel_test::AlphaBlendCall& b = dc.Blends[0];
        EXPECT_EQ((std::array{b.X, b.Y, b.W, b.H}), (std::array{2, 5, 10, 10}));
        EXPECT_EQ((std::array{b.SX, b.SY, b.SW, b.SH}), (std::array{0, 0, 10, 10}));
        EXPECT_EQ(b.Blend.BlendOp, AC_SRC_OVER);
        EXPECT_EQ(b.Blend.BlendFlags, 0);
        EXPECT_EQ(b.Blend.SourceConstantAlpha, 255);
        EXPECT_EQ(b.Blend.AlphaFormat, AC_SRC_ALPHA);
    }
}

// ---- States -----------------------------------------------------------------------------------

TEST_F(Painting, EachStatePaintsItsStyleAndFocusedLooksHovered) {
    struct Case {
        CheckState state;
        const Look* look;
    };
    std::vector<Pixel> hovered, focused;
    for (const Case& c : {Case{stHover, &kHover}, Case{stDown, &kDown}, Case{stDisabled, &kDisabled},
                          Case{stFocused, &kHover}, Case{stNormal, &kNormal}}) {
        SCOPED_TRACE(int(c.state));
        o->SetState(c.state);
        ASSERT_EQ(o->State(), c.state);
        PaintOnSentinel();
        EXPECT_EQ(CheckControl(2, *c.look), 0);
        if (c.state == stHover) hovered.assign(Buffer().Pixels().begin(), Buffer().Pixels().end());
        if (c.state == stFocused) focused.assign(Buffer().Pixels().begin(), Buffer().Pixels().end());
    }
    EXPECT_TRUE(hovered == focused);
}

// ---- Glyphs -----------------------------------------------------------------------------------

struct GlyphCase {
    int size;    // the box is size x size
    int top;
    int gx, gy;  // where the glyph's top left lands
};

void PrintTo(const GlyphCase& g, std::ostream* os) {
    *os << "box " << g.size << " at top " << g.top << ", glyph at (" << g.gx << ", " << g.gy << ")";
}

class GlyphPlacement : public Painting, public ::testing::WithParamInterface<GlyphCase> {
protected:
    // The box painted by PaintCanvas on a bitmap prefilled with the sentinel.
    plat::Surface PaintBox(int surfaceSize) {
        orbel_test::Canvas canvas(surfaceSize, surfaceSize);
        o->PaintCanvas(canvas.bitmap.Canvas(), GetParam().top, GetParam().size, GetParam().size);
        return canvas.bitmap.Surface();
    }
};

// The checked box is the unchecked one with the glyph blended at ((w - 10) / 2, top +
// (h - 10) / 2), truncated toward zero; whatever falls outside the surface is clipped.
TEST_P(GlyphPlacement, GlyphIsBlendedOverTheUncheckedBoxAtItsPlace) {
    const GlyphCase& g = GetParam();
    const int surface = std::max(g.size + std::max(g.top, 0), 16);
    for (const bool radio : {false, true}) {
        SCOPED_TRACE(radio ? "radio" : "check");
        const Glyph& glyph = radio ? kRadioGlyph : kCheckGlyph;
        o->SetChecked(false);
        o->SetRadio(radio);
        const plat::Surface plain = PaintBox(surface);
        o->SetChecked(true);
        const plat::Surface checked = PaintBox(surface);
        int bad = 0;
        for (int y = 0; y < surface; ++y) {
            for (int x = 0; x < surface; ++x) {
                const int gx = x - g.gx, gy = y - g.gy;
                const Pixel under = plain.At(x, y) & 0xFFFFFFu;
                const bool onGlyph = gx >= 0 && gx < 10 && gy >= 0 && gy < 10;
                const Pixel want = onGlyph ? BlendOver(glyph[size_t(gy)][size_t(gx)], under) : under;
                if ((checked.At(x, y) & 0xFFFFFFu) != want && ++bad <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << checked.At(x, y) << " want " << want;
            }
        }
        EXPECT_EQ(bad, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Painting, GlyphPlacement,
                         ::testing::Values(GlyphCase{14, 0, 2, 2}, GlyphCase{14, 5, 2, 7}, GlyphCase{14, -3, 2, -1},
                                           GlyphCase{18, 0, 4, 4}, GlyphCase{20, 0, 5, 5}, GlyphCase{30, 0, 10, 10},
                                           GlyphCase{9, 0, 0, 0}, GlyphCase{8, 3, -1, 2}, GlyphCase{8, 0, -1, -1},
                                           GlyphCase{11, 0, 0, 0}),
                         [](const auto& test) {
                             const GlyphCase& g = test.param;
                             return "Size" + std::to_string(g.size) + "Top" + (g.top < 0 ? "Minus" : "") +
                                    std::to_string(std::abs(g.top));
                         });

// Three pixels of the radio glyph carry more blue than alpha: over white the sum passes 255 and
// holds there.
TEST_F(Painting, OverBrightRadioPixelsSaturateOverWhite) {
    SetLook(o->NormalColors(), {clWhite, clWhite, clWhite});
    o->SetRadio(true);
    o->SetChecked(true);
    PaintOnSentinel();
    const int c = 2;
    for (auto [col, row] : {std::pair{3, 3}, std::pair{4, 3}, std::pair{3, 4}}) {
        const Pixel p = At(2 + col, c + 2 + row);
        EXPECT_EQ(plat::PixelB(p), 255) << col << "," << row;
        EXPECT_EQ(p, BlendOver(kRadioGlyph[size_t(row)][size_t(col)], 0xFFFFFF));
    }
    // The rest of the glyph's rows are the plain formula, the box around it white.
    EXPECT_EQ(At(2 + 5, c + 2 + 5), BlendOver(kRadioGlyph[5][5], 0xFFFFFF));
    EXPECT_EQ(At(2 + 1, c + 2 + 1), 0xFFFFFFu);
}

TEST_F(Painting, AnUncheckedBoxIsTheSameWithRadioOnOrOff) {
    PaintOnSentinel();
    const std::vector<Pixel> check(Buffer().Pixels().begin(), Buffer().Pixels().end());
    EXPECT_EQ(CheckControl(2, kNormal), 0);  // no glyph
    o->SetRadio(true);
    PaintOnSentinel();
    EXPECT_TRUE(std::equal(check.begin(), check.end(), Buffer().Pixels().begin()));
}

// ---- Caption ----------------------------------------------------------------------------------

// The pixels of the caption's area (right of the box) that differ from the background.
struct Ink {
    struct Dot {
        int x, y;
        Pixel p;
        bool operator==(const Dot&) const = default;
    };
    std::vector<Dot> dots;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;  // inclusive bounds
    bool empty() const { return dots.empty(); }
    Ink Shifted(int dx, int dy) const {
        Ink out = *this;
        for (Dot& d : out.dots) {
            d.x += dx;
            d.y += dy;
        }
        return out;
    }
};

class CaptionPainting : public Painting {
protected:
    CaptionPainting() {
        o->Font()->SetName("Segoe UI");
        o->Font()->SetHeight(-11);
        o->Font()->SetColor(clBlack);
    }
    Ink PaintInk(const std::string& caption, int width = 100, int height = 19) {
        o->SetBounds(kLeft, kTop, width, height);
        o->SetCaption(caption);
        PaintOnSentinel();
        Ink ink;
        for (int y = 0; y < height; ++y) {
            for (int x = 14; x < width; ++x) {
                if (At(x, y) == Rgb(kBackground)) continue;
                ink.dots.push_back({x, y, At(x, y)});
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
        return ink;
    }
};

TEST_F(CaptionPainting, IsCentredRightOfTheBox) {
    const Ink ink = PaintInk("Hello");
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, (14 + 99) / 2.0, 2.0);
    EXPECT_GT(ink.top, 0);
    EXPECT_LT(ink.bottom, 18);
    EXPECT_EQ(CheckControl(2, kNormal, true, true, true), 0);  // the box and the outside untouched

    // Ten pixels wider moves the ink five to the right; four rows taller moves it two down.
    EXPECT_EQ(PaintInk("Hello", 110).dots, ink.Shifted(5, 0).dots);
    EXPECT_EQ(PaintInk("Hello", 100, 23).dots, ink.Shifted(0, 2).dots);
}

// Opt-in placements: the same ink, moved to four pixels right of the box or to the right edge; it
// stays put when the control widens on the other side. The box and the outside are untouched.
TEST_F(CaptionPainting, LeftAndRightJustifiedCaptionsMoveTheSameInk) {
    const Ink centred = PaintInk("Hello");
    ASSERT_FALSE(centred.empty());

    o->SetCaptionAlignment(taLeftJustify);
    const Ink left = PaintInk("Hello");
    EXPECT_GE(left.left, 14 + Orbel::CaptionGap);
    EXPECT_LE(left.left, 14 + Orbel::CaptionGap + 2);  // the first letter's side bearing
    EXPECT_EQ(left.dots, centred.Shifted(left.left - centred.left, 0).dots);
    EXPECT_EQ(CheckControl(2, kNormal, true, true, true), 0);
    EXPECT_EQ(PaintInk("Hello", 140).dots, left.dots);

    o->SetCaptionAlignment(taRightJustify);
    const Ink right = PaintInk("Hello");
    EXPECT_LE(right.right, 99);
    EXPECT_GE(right.right, 97);
    EXPECT_EQ(right.dots, centred.Shifted(right.left - centred.left, 0).dots);
    EXPECT_EQ(CheckControl(2, kNormal, true, true, true), 0);
    EXPECT_EQ(PaintInk("Hello", 140).dots, right.Shifted(40, 0).dots);

    o->SetCaptionAlignment(taCenter);
    EXPECT_EQ(PaintInk("Hello").dots, centred.dots);
    EXPECT_THROW(o->SetCaptionAlignment(static_cast<TAlignment>(3)), ERangeError);
    EXPECT_EQ(o->CaptionAlignment(), taCenter);
}

TEST_F(CaptionPainting, AWideCaptionIsCutOnBothSides) {
    const Ink ink = PaintInk(std::string(40, 'M'), 60);
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.left, 15);
    EXPECT_GE(ink.right, 58);
    // The box and everything outside the control are as without a caption.
    EXPECT_EQ(CheckControl(2, kNormal, true, true, true), 0);
}

TEST_F(CaptionPainting, AnEmptyCaptionLeavesTheBandsPlain) {
    ASSERT_FALSE(PaintInk("Hello").empty());
    EXPECT_TRUE(PaintInk("").empty());
    EXPECT_EQ(CheckControl(2, kNormal), 0);
}

TEST_F(CaptionPainting, AControlFourteenWideShowsNoCaption) {
    o->SetBounds(kLeft, kTop, 14, 19);
    o->SetCaption("Hello");
    PaintOnSentinel();
    EXPECT_EQ(CheckControl(2, kNormal), 0);
}

// "&&" shows one ampersand: the same ink as the text drawn with prefixes off.
TEST_F(CaptionPainting, ADoubledAmpersandShowsOne) {
    const Ink doubled = PaintInk("A&&B");
    TBitmap reference;
    reference.SetSize(100, 19);
    TCanvas* canvas = reference.Canvas();
    canvas->Brush->Color = kBackground;
    canvas->FillRect({0, 0, 100, 19});
    canvas->Font->Assign(o->Font());
    SetBkMode(canvas->Handle(), TRANSPARENT);
    TRect r{14, 0, 100, 19};
    DrawTextA(canvas->Handle(), "A&B", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    std::vector<Ink::Dot> want;
    for (int y = 0; y < 19; ++y)
        for (int x = 14; x < 100; ++x)
            if (const Pixel p = reference.Pixel(x, y) & 0xFFFFFFu; p != Rgb(kBackground)) want.push_back({x, y, p});
    EXPECT_EQ(doubled.dots, want);
    EXPECT_NE(doubled.dots, PaintInk("AB").dots);
}

// A single "&" is not shown and underlines the next character: the ink of "&A" is that of "A"
// plus a line below it.
TEST_F(CaptionPainting, ASingleAmpersandUnderlinesTheNextCharacter) {
    const Ink plain = PaintInk("A");
    const Ink prefixed = PaintInk("&A");
    ASSERT_FALSE(plain.empty());
    std::vector<Ink::Dot> above, below;
    for (const Ink::Dot& d : prefixed.dots) (d.y <= plain.bottom ? above : below).push_back(d);
    std::vector<Ink::Dot> plainAbove;
    for (const Ink::Dot& d : plain.dots)
        if (d.y <= plain.bottom) plainAbove.push_back(d);
    EXPECT_EQ(above, plainAbove);
    ASSERT_FALSE(below.empty());
    for (const Ink::Dot& d : below) {
        EXPECT_GE(d.x, plain.left - 1);
        EXPECT_LE(d.x, plain.right + 1);
    }
}

}  // namespace
