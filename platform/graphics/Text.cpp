// Sections: preparing a line (control characters, prefixes); painting onto the surface;
// placing lines; DrawTextA; measuring.
#include "platform/graphics/Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextEngine.h"

using plat::text::Font;
using plat::text::GlyphImage;
using plat::text::LineMetrics;
using plat::text::ShapedRun;
using plat::text::TextEngine;

namespace {

// Draws text into a device context's surface, or measures it, with a font taken from the shared
// text engine. DrawTextA splits the text into lines; each passes through PrepareLine, is shaped by
// the font, placed by the format flags and painted as background, glyphs, then underlines. The
// Paint struct carries the clip and colours along and gathers the painted area, which is reported
// to the device context once at the end. Font positions are in 1/64 pixel, and division rounds
// down so that negative coordinates behave like positive ones. Engine and font are used under the
// engine's lock.
constexpr int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// ---- preparing a line ------------------------------------------------------------------------

// A line as it is shown: control characters dropped and prefixes resolved.
struct DisplayLine {
    // May point into Storage, so a copied or moved DisplayLine would still refer to the old
    // object's buffer; pass it by reference.
    std::string_view Text;             // the caller's text when nothing had to change
    std::string Storage;
    std::vector<uint32_t> Underlined;  // byte offsets in Text of characters a prefix underlines
};

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Text stays valid while raw lives and until out is prepared again. With prefixes, "&Cut && x"
// becomes "Cut & x" with offset 0 underlined: a doubled "&" shows one and underlines nothing.
void PrepareLine(std::string_view raw, bool prefixes, DisplayLine& out) {
    out.Underlined.clear();
    const bool plain = std::none_of(raw.begin(), raw.end(), [&](char c) { return IsControl(c) || (prefixes && c == '&'); });
    if (plain) {
        out.Text = raw;
        return;
    }
    out.Storage.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (IsControl(c)) continue;
        if (prefixes && c == '&') {
            if (++i == raw.size()) break;  // a final "&" shows nothing
            // The offset is taken before the character is appended, so it is the place the
            // character will have in Storage, not its place in raw.
            if (raw[i] != '&' && !IsControl(raw[i])) out.Underlined.push_back(static_cast<uint32_t>(out.Storage.size()));
            if (IsControl(raw[i])) continue;
        }
        out.Storage += raw[i];
    }
    out.Text = out.Storage;
}

// Calls f(line) for each line of text; one line when single.
template <class F>
void ForEachLine(std::string_view text, bool single, F&& f) {
    if (single) {
        f(text);
        return;
    }
    // CR, LF and CR LF each end one line. "a\r\nb\n" gives "a", "b" and a last empty line, and an
    // empty text still gives one call.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        f(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    f(text.substr(start));
}

// ---- painting onto the surface ---------------------------------------------------------------

struct Paint {
    plat::Surface* Target;
    TRect Clip;          // surface coordinates
    plat::Pixel Color;   // text colour, alpha 0
    uint32_t Rgb;        // the same as 0x00BBGGRR
    bool Opaque;
    plat::Pixel Back;    // background colour, alpha 0
    TRect Touched;       // what was painted so far, surface coordinates
};

// Rows are written without bounds checks, so p.Clip must lie inside the surface.
void FillSpan(Paint& p, const TRect& r, plat::Pixel color) {
    const TRect c = r.Intersect(p.Clip);
    p.Touched = p.Touched.Union(c);
    for (int32_t y = c.Top; y < c.Bottom; ++y) std::fill_n(p.Target->Row(y) + c.Left, c.Width(), color);
}

// dst + (colour - dst) * coverage / 255 per channel, in exact integer arithmetic.
inline uint32_t BlendChannel(uint32_t dst, uint32_t src, int32_t a) {
    // Signed, because the difference is negative when the text is darker than the surface. The
    // division truncates towards zero, so the result stays between dst and src: 200 towards 100 at
    // coverage 128 gives 200 - 50 = 150.
    const int32_t d = static_cast<int32_t>(dst);
    return static_cast<uint32_t>(d + (static_cast<int32_t>(src) - d) * a / 255);
}

void BlendGlyph(Paint& p, const GlyphImage& g, int32_t left, int32_t top) {
    const TRect c = TRect{left, top, left + g.Width, top + g.Height}.Intersect(p.Clip);
    p.Touched = p.Touched.Union(c);
    const uint32_t r = p.Rgb & 0xFF, gr = (p.Rgb >> 8) & 0xFF, b = (p.Rgb >> 16) & 0xFF;
    for (int32_t y = c.Top; y < c.Bottom; ++y) {
        // Coverage has g.Width bytes a row; the offsets skip the rows and columns cut off by the
        // clip.
        const uint8_t* cov = g.Coverage.data() + size_t(y - top) * size_t(g.Width) + (c.Left - left);
        plat::Pixel* dst = p.Target->Row(y) + c.Left;
        for (int32_t x = 0; x < c.Width(); ++x) {
            const int32_t a = cov[x];
            if (a == 0) continue;
            // Full coverage needs no blending. The stored pixel has alpha 0, just as MakePixel
            // gives for the partly covered ones below.
            if (a == 255) {
                dst[x] = p.Color;
                continue;
            }
            const plat::Pixel d = dst[x];
            dst[x] = plat::MakePixel(static_cast<uint8_t>(BlendChannel(plat::PixelR(d), r, a)),
                                     static_cast<uint8_t>(BlendChannel(plat::PixelG(d), gr, a)),
                                     static_cast<uint8_t>(BlendChannel(plat::PixelB(d), b, a)));
        }
    }
}

// The pixel columns [first, last) under the characters a prefix underlines: every glyph whose
// cluster holds the character (a ligature underlines as a whole).
std::pair<int32_t, int32_t> ClusterSpan(const ShapedRun& run, uint32_t offset, size_t textSize) {
    // Narrows [first, end) to the cluster around offset: the nearest cluster start at or before it
    // and the nearest one after it. If a ligature of three bytes has cluster 0 and the next glyph
    // cluster 3, offset 1 gives [0, 3).
    uint32_t first = 0;
    uint32_t end = static_cast<uint32_t>(textSize);
    for (const auto& g : run.Glyphs) {
        if (g.Cluster <= offset) first = std::max(first, g.Cluster);
        if (g.Cluster > offset) end = std::min(end, g.Cluster);
    }
    int32_t lo = INT32_MAX, hi = INT32_MIN, pen = 0;
    for (const auto& g : run.Glyphs) {
        if (g.Cluster >= first && g.Cluster < end) {
            lo = std::min(lo, pen);
            hi = std::max(hi, pen + g.Advance);
        }
        pen += g.Advance;
    }
    // No glyph fell in the cluster; the empty span makes the caller draw nothing.
    if (lo > hi) return {0, 0};
    // Rounds both edges to the nearest pixel and keeps at least one column, so a very narrow
    // character still gets a mark. An extent of 100 to 420 gives columns [2, 7).
    return {FloorDiv(lo + 32, 64), std::max(FloorDiv(hi + 32, 64), FloorDiv(lo + 32, 64) + 1)};
}

// Paints one shaped line with its cell's top-left corner at (x, top), surface coordinates.
void PaintLine(Paint& p, Font& font, const DisplayLine& line, const ShapedRun& run, int32_t x, int32_t top) {
    const LineMetrics& m = font.Metrics();
    if (p.Opaque) FillSpan(p, {x, top, x + run.Width(), top + m.Height}, p.Back);
    constexpr int32_t step = 64 / plat::text::kSubpixelPhases;
    const int32_t baseline = top + m.Ascent;
    for (const auto& g : run.Glyphs) {
        // Rounds the pen to the nearest subpixel phase; px is then the whole pixel and the
        // remainder the phase, never negative because of the floor. If there were 4 phases, step
        // would be 16, and x = 10 with g.X = 30 would give q = 42, px = 10, phase 2.
        const int32_t q = FloorDiv(x * 64 + g.X + step / 2, step);
        const int32_t px = FloorDiv(q, plat::text::kSubpixelPhases);
        const GlyphImage& image = font.Glyph(g.Id, q - px * plat::text::kSubpixelPhases);
        if (image.Coverage.empty()) continue;
        // Surface rows grow downwards while g.Y and image.Top count upwards from the baseline,
        // hence the subtractions.
        BlendGlyph(p, image, px + image.Left, baseline - FloorDiv(g.Y + 32, 64) - image.Top);
    }
    if (font.Style() & fsUnderline) FillSpan(p, {x, top + m.UnderlineRow, x + run.Width(), top + m.UnderlineRow + 1}, p.Color);
    if (font.Style() & fsStrikeOut) FillSpan(p, {x, top + m.StrikeRow, x + run.Width(), top + m.StrikeRow + 1}, p.Color);
    for (uint32_t offset : line.Underlined) {
        const auto [first, last] = ClusterSpan(run, offset, line.Text.size());
        if (first < last) FillSpan(p, {x + first, top + m.UnderlineRow, x + last, top + m.UnderlineRow + 1}, p.Color);
    }
}

// ---- placing lines ---------------------------------------------------------------------------

int32_t LineLeft(const TRect& r, int32_t width, UINT format) {
    // Centring wins when both flags are set. A line wider than the rectangle sticks out on both
    // sides: width 103 in 100 starts 2 pixels to the left.
    if (format & DT_CENTER) return r.Left + FloorDiv(r.Width() - width, 2);
    if (format & DT_RIGHT) return r.Right - width;
    return r.Left;
}

int32_t TextTop(const TRect& r, int32_t height, UINT format) {
    // The vertical flags count only together with DT_SINGLELINE; text of several lines starts at
    // the top.
    if (!(format & DT_SINGLELINE)) return r.Top;
    if (format & DT_VCENTER) return r.Top + FloorDiv(r.Height() - height, 2);
    if (format & DT_BOTTOM) return r.Bottom - height;
    return r.Top;
}

// Uses the same walk as painting, so the height computed from it matches the lines drawn.
int CountLines(std::string_view text, bool single) {
    int n = 0;
    ForEachLine(text, single, [&](std::string_view) { ++n; });
    return n;
}

// Moves only Right and Bottom; Left and Top stay as the caller set them. The width is that of the
// widest line after control characters and prefixes are resolved.
void CalcRect(Font& font, std::string_view text, TRect* rect, UINT format) {
    int32_t width = 0;
    int lines = 0;
    // Shared by the lines so that its buffers are reused; each line must be shaped before the next
    // is prepared.
    DisplayLine line;
    ForEachLine(text, format & DT_SINGLELINE, [&](std::string_view raw) {
        PrepareLine(raw, !(format & DT_NOPREFIX), line);
        width = std::max(width, font.Shape(line.Text).Width());
        ++lines;
    });
    rect->Right = rect->Left + width;
    rect->Bottom = rect->Top + lines * font.Metrics().Height;
}

}  // namespace

// ---- DrawTextA -------------------------------------------------------------------------------

int DrawTextA(HDC dc, const char* text, int len, TRect* rect, UINT format) {
    if (!dc || !rect) return 0;
    std::string_view all;
    // A negative len means the text ends at its NUL; otherwise exactly len bytes are taken.
    if (text) all = len < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(len));

    // An empty text draws nothing: no font needs to be found for it.
    if (all.empty() && !(format & DT_CALCRECT)) return 0;

    TextEngine& engine = TextEngine::Instance();
    // Held until the function returns, since the font and the shaped runs are used by reference
    // down to the last line.
    auto lock = engine.Lock();
    Font& font = engine.FontFor(dc->Font);
    const int32_t lineHeight = font.Metrics().Height;
    const bool single = format & DT_SINGLELINE;
    if (format & DT_CALCRECT) {
        CalcRect(font, all, rect, format);
        return rect->Height();
    }

    const int lines = CountLines(all, single);
    // Half the integer range leaves room to add the origin without overflow. DT_NOCLIP lifts only
    // the caller's rectangle; the device context's own clip still applies below.
    const TRect logicalClip = (format & DT_NOCLIP) ? TRect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2} : *rect;
    const TRect clip = logicalClip.Offset(dc->Origin.X, dc->Origin.Y).Intersect(dc->Clip());
    const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(dc->TextColor));
    Paint paint{&dc->Surface(), clip, plat::ColorToPixel(rgb), rgb, dc->BkMode == OPAQUE,
                plat::ColorToPixel(static_cast<uint32_t>(ColorToRGB(dc->BkColor))), {}};

    int32_t top = TextTop(*rect, lines * lineHeight, format);
    DisplayLine line;
    ForEachLine(all, single, [&](std::string_view raw) {
        PrepareLine(raw, !(format & DT_NOPREFIX), line);
        const ShapedRun& run = font.Shape(line.Text);
        const int32_t left = LineLeft(*rect, run.Width(), format);
        // A line without glyphs paints no background either, but top still moves on below it.
        if (!clip.IsEmpty() && !run.Glyphs.empty())
            PaintLine(paint, font, line, run, left + dc->Origin.X, top + dc->Origin.Y);
        top += lineHeight;
    });
    // Touched is in surface coordinates, so the origin is taken off again before reporting.
    if (!paint.Touched.IsEmpty()) dc->Invalidated(paint.Touched.Offset(-dc->Origin.X, -dc->Origin.Y));
    // The full height of the text, whether or not parts of it were clipped.
    return lines * lineHeight;
}

// ---- measuring -------------------------------------------------------------------------------

namespace plat {

FontMetrics GetFontMetrics(const TFontSpec& font) {
    TextEngine& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    const LineMetrics& m = engine.FontFor(font).Metrics();
    return {m.Ascent, m.Descent, m.Height};
}

FontMetrics GetFontMetrics(HDC dc) { return dc ? GetFontMetrics(dc->Font) : FontMetrics{}; }

TextExtent GetTextExtent(const TFontSpec& font, std::string_view text) {
    TextEngine& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    Font& f = engine.FontFor(font);
    DisplayLine line;
    // Prefixes are off, so "&" is measured as an ordinary character. Line breaks are dropped as
    // control characters, which makes the text one line.
    PrepareLine(text, false, line);
    return {f.Shape(line.Text).Width(), f.Metrics().Height};
}

TextExtent GetTextExtent(HDC dc, std::string_view text) {
    return dc ? GetTextExtent(dc->Font, text) : TextExtent{};
}

std::string MatchedFontFile(const TFontSpec& font) {
    TextEngine& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    return engine.FontFor(font).File();
}

}  // namespace plat
