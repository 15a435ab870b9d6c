// Sections: preparing a line (control characters, prefixes); painting onto the surface;
// placing lines; DrawTextA; measuring.
#include "platform/graphics/TextDrawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextEngine.h"

namespace orbel {

using plat::text::LoadedFont;
using plat::text::GlyphImage;
using plat::text::LineLayout;
using plat::text::LineMetrics;
using plat::text::PlacedGlyph;
using plat::text::TextEngine;

namespace {

constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A coordinate computed in a wide type, brought back into the range rectangles use.
constexpr int32_t Narrow(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// ---- preparing a line ------------------------------------------------------------------------

// A line as it is shown: control characters dropped and prefixes resolved.
struct DisplayLine {
    std::string_view Text;             // the caller's text when nothing had to change
    std::string Storage;
    std::vector<uint32_t> Underlined;  // byte offsets in Text of characters a prefix underlines
};

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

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

void FillSpan(Paint& p, const TRect& r, plat::Pixel color) {
    const TRect c = r.Intersect(p.Clip);
    p.Touched = p.Touched.Union(c);
    for (int32_t y = c.Top; y < c.Bottom; ++y) std::fill_n(p.Target->Row(y) + c.Left, c.Width(), color);
}

// dst + (colour - dst) * coverage / 255 per channel, in exact integer arithmetic.
inline uint32_t BlendChannel(uint32_t dst, uint32_t src, int32_t a) {
    const int32_t d = static_cast<int32_t>(dst);
    return static_cast<uint32_t>(d + (static_cast<int32_t>(src) - d) * a / 255);
}

void BlendGlyph(Paint& p, const GlyphImage& g, int32_t left, int32_t top) {
    const TRect c = TRect{left, top, left + g.Width, top + g.Height}.Intersect(p.Clip);
    p.Touched = p.Touched.Union(c);
    const uint32_t r = p.Rgb & 0xFF, gr = (p.Rgb >> 8) & 0xFF, b = (p.Rgb >> 16) & 0xFF;
    for (int32_t y = c.Top; y < c.Bottom; ++y) {
        const uint8_t* cov = g.Coverage.data() + size_t(y - top) * size_t(g.Width) + (c.Left - left);
        plat::Pixel* dst = p.Target->Row(y) + c.Left;
        for (int32_t x = 0; x < c.Width(); ++x) {
            const int32_t a = cov[x];
            if (a == 0) continue;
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

// The pixel columns [first, last) under the character a prefix underlines: every glyph of the
// cluster that holds it (a ligature underlines as a whole), wherever the line's direction put
// them. Relative to the line's start.
std::pair<int64_t, int64_t> ClusterSpan(const LineLayout& line, uint32_t offset) {
    uint32_t cluster = 0;
    bool found = false;
    for (const PlacedGlyph& g : line.Glyphs)
        if (g.Cluster <= offset && (!found || g.Cluster > cluster)) cluster = g.Cluster, found = true;
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (const PlacedGlyph& g : line.Glyphs) {
        if (!found || g.Cluster != cluster) continue;
        const int64_t pen = g.X - g.Offset;
        lo = std::min(lo, pen);
        hi = std::max(hi, pen + g.Advance);
    }
    if (lo > hi) return {0, 0};
    return {FloorDiv(lo + 32, 64), std::max(FloorDiv(hi + 32, 64), FloorDiv(lo + 32, 64) + 1)};
}

// Paints one laid-out line with its cell's top-left corner at (x, top), surface coordinates.
// Only glyphs whose advance, widened by an em for ink beyond it, meets the clip are rasterised.
void PaintLine(Paint& p, LoadedFont& font, const DisplayLine& line, const LineLayout& layout, int64_t x, int32_t top) {
    const LineMetrics& m = font.Metrics();
    const int32_t right = Narrow(x + layout.Width());
    if (p.Opaque) FillSpan(p, {Narrow(x), top, right, top + m.Height}, p.Back);
    constexpr int32_t step = 64 / plat::text::kSubpixelPhases;
    const int32_t baseline = top + m.Ascent;
    const int64_t reachLeft = int64_t(p.Clip.Left) - font.Em() - 1, reachRight = int64_t(p.Clip.Right) + font.Em() + 1;
    for (const PlacedGlyph& g : layout.Glyphs) {
        const int64_t q = FloorDiv(x * 64 + g.X + step / 2, step);
        const int64_t px = FloorDiv(q, plat::text::kSubpixelPhases);
        if (px + FloorDiv(g.Advance, 64) + 1 < reachLeft || px > reachRight) continue;
        const GlyphImage& image = font.Glyph(g.Face, g.Id, static_cast<int32_t>(q - px * plat::text::kSubpixelPhases));
        if (image.Coverage.empty()) continue;
        BlendGlyph(p, image, static_cast<int32_t>(px) + image.Left,
                   baseline - static_cast<int32_t>(FloorDiv(g.Y + 32, 64)) - image.Top);
    }
    if (font.Style() & fsUnderline) FillSpan(p, {Narrow(x), top + m.UnderlineRow, right, top + m.UnderlineRow + 1}, p.Color);
    if (font.Style() & fsStrikeOut) FillSpan(p, {Narrow(x), top + m.StrikeRow, right, top + m.StrikeRow + 1}, p.Color);
    for (uint32_t offset : line.Underlined) {
        const auto [first, last] = ClusterSpan(layout, offset);
        if (first < last)
            FillSpan(p, {Narrow(x + first), top + m.UnderlineRow, Narrow(x + last), top + m.UnderlineRow + 1}, p.Color);
    }
}

// ---- placing lines ---------------------------------------------------------------------------

int64_t LineLeft(const TRect& r, int32_t width, UINT format) {
    const int64_t w = int64_t(r.Right) - r.Left;
    if (format & DT_CENTER) return r.Left + FloorDiv(w - width, 2);
    if (format & DT_RIGHT) return int64_t(r.Right) - width;
    return r.Left;
}

int64_t TextTop(const TRect& r, int64_t height, UINT format) {
    if (!(format & DT_SINGLELINE)) return r.Top;
    if (format & DT_VCENTER) return r.Top + FloorDiv(int64_t(r.Bottom) - r.Top - height, 2);
    if (format & DT_BOTTOM) return int64_t(r.Bottom) - height;
    return r.Top;
}

int CountLines(std::string_view text, bool single) {
    int n = 0;
    ForEachLine(text, single, [&](std::string_view) { ++n; });
    return n;
}

void CalcRect(LoadedFont& font, std::string_view text, TRect* rect, UINT format) {
    int32_t width = 0;
    int lines = 0;
    DisplayLine line;
    ForEachLine(text, format & DT_SINGLELINE, [&](std::string_view raw) {
        PrepareLine(raw, !(format & DT_NOPREFIX), line);
        width = std::max(width, plat::text::PixelWidth(font.Measure(line.Text)));
        ++lines;
    });
    rect->Right = Narrow(int64_t(rect->Left) + width);
    rect->Bottom = Narrow(rect->Top + int64_t(lines) * font.Metrics().Height);
}

}  // namespace

// ---- DrawTextA -------------------------------------------------------------------------------

int DrawTextA(HDC dc, const char* text, int len, TRect* rect, UINT format) {
    if (!dc || !rect) return 0;
    std::string_view all;
    if (text) all = len < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(len));

    // An empty text draws nothing: no font needs to be found for it.
    if (all.empty() && !(format & DT_CALCRECT)) return 0;

    TextEngine& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    LoadedFont& font = engine.FontFor(dc->Font);
    const int32_t lineHeight = font.Metrics().Height;
    const bool single = format & DT_SINGLELINE;
    if (format & DT_CALCRECT) {
        CalcRect(font, all, rect, format);
        return rect->Height();
    }

    const int lines = CountLines(all, single);
    const TRect logicalClip = (format & DT_NOCLIP) ? TRect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2} : *rect;
    const TRect clip = logicalClip.Offset(dc->Origin.X, dc->Origin.Y).Intersect(dc->Clip());
    const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(dc->TextColor));
    Paint paint{&dc->Surface(), clip, plat::ColorToPixel(rgb), rgb, dc->BkMode == OPAQUE,
                plat::ColorToPixel(static_cast<uint32_t>(ColorToRGB(dc->BkColor))), {}};

    const int64_t height = int64_t(lines) * lineHeight;
    int64_t top = TextTop(*rect, height, format);
    DisplayLine line;
    ForEachLine(all, single, [&](std::string_view raw) {
        // A line whose cell, widened by an em for ink beyond it, misses the clip is not laid out.
        const int64_t cellTop = top + dc->Origin.Y;
        const bool reaches = !clip.IsEmpty() && cellTop + lineHeight + font.Em() > clip.Top && cellTop - font.Em() < clip.Bottom;
        top += lineHeight;
        if (!reaches) return;
        PrepareLine(raw, !(format & DT_NOPREFIX), line);
        // A long line is measured first and laid out only where it meets the clip.
        const bool whole = line.Text.size() <= plat::text::kMaxExactLineBytes;
        const LineLayout* layout = whole ? &font.Layout(line.Text) : nullptr;
        const int32_t width = whole ? layout->Width() : plat::text::PixelWidth(font.Measure(line.Text));
        const int64_t left = LineLeft(*rect, width, format) + dc->Origin.X;
        if (!whole) layout = &font.Layout(line.Text, clip.Left - left, clip.Right - left);
        if (!layout->Glyphs.empty()) PaintLine(paint, font, line, *layout, left, static_cast<int32_t>(cellTop));
    });
    if (!paint.Touched.IsEmpty()) dc->Invalidated(paint.Touched.Offset(-dc->Origin.X, -dc->Origin.Y));
    return Narrow(height);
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
    LoadedFont& f = engine.FontFor(font);
    DisplayLine line;
    PrepareLine(text, false, line);
    return {plat::text::PixelWidth(f.Measure(line.Text)), f.Metrics().Height};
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

}  // namespace orbel
