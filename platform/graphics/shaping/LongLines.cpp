// Lines too long to lay out whole. Such a line is measured by the nominal advance of each
// character (no kerning or joining, which cannot matter at that length), and only the
// characters whose advance can reach the visible columns, with an em of room on both sides for
// ink beyond the advance, are laid out, in logical order of the line.
#include <algorithm>
#include <climits>

#include "platform/core/Utf8.h"
#include "platform/graphics/shaping/ShapingFont.h"
#include "platform/graphics/shaping/TextRuns.h"

namespace orbel {

namespace plat::text {

int32_t ShapingFont::NominalAdvance(uint32_t cp) {
    if (cp < 128 && AsciiAdvance[cp] >= 0) return AsciiAdvance[cp];
    if (cp >= 128)
        if (auto it = Advances.find(cp); it != Advances.end()) return it->second;
    int32_t advance = 0;
    if (!IsDefaultIgnorable(cp)) {
        const uint16_t index = Faces[0]->Has(cp) ? 0 : FallbackFor(cp);
        const Face& face = *Faces[index];
        const FT_UInt glyph = FT_Get_Char_Index(face.Ft.get(), cp);
        advance = hb_font_get_glyph_h_advance(face.Hb.get(), glyph) + static_cast<int32_t>(face.EmboldenAdvance);
        advance = std::max(0, advance);
    }
    if (cp < 128) {
        AsciiAdvance[cp] = advance;
    } else {
        if (Advances.size() >= kMaxCharsRemembered) Advances.clear();
        Advances.emplace(cp, advance);
    }
    return advance;
}

// The advance of the character at i, moving i past it.
int32_t ShapingFont::NextAdvance(std::string_view text, size_t& i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 128 && AsciiAdvance[b] >= 0) {
        ++i;
        return AsciiAdvance[b];
    }
    return NominalAdvance(utf8::DecodeOrReplace(text, i));
}

int64_t ShapingFont::MeasureLong(std::string_view text) {
    int64_t pen = 0;
    for (size_t i = 0; i < text.size();) pen += NextAdvance(text, i);
    return pen;
}

LineLayout ShapingFont::LayOutWindow(std::string_view text, int64_t from, int64_t to) {
    LineLayout window;
    const int64_t margin = int64_t(Em) + 1;
    const int64_t lo = (std::max(from, INT64_MIN / 256) - margin) * 64;
    const int64_t hi = (std::min(to, INT64_MAX / 256) + margin) * 64;
    size_t first = text.size(), last = text.size();
    int64_t pen = 0, firstPen = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const int32_t advance = NextAdvance(text, i);
        if (first == text.size() && pen + advance > lo) {
            first = at;
            firstPen = pen;
        }
        if (pen >= hi) {
            last = at;
            break;
        }
        pen += advance;
    }
    window.Advance = pen;
    if (first >= last) return window;
    // A window of zero-width characters is cut where a line would be laid out whole.
    if (last - first > kMaxExactLineBytes) {
        last = first + kMaxExactLineBytes;
        while (last > first && (static_cast<uint8_t>(text[last]) & 0xC0) == 0x80) --last;
    }
    LineLayout part = LayOut(text.substr(first, last - first));
    window.Glyphs = std::move(part.Glyphs);
    for (PlacedGlyph& g : window.Glyphs) {
        g.X += firstPen;
        g.Cluster += static_cast<uint32_t>(first);
    }
    return window;
}

}  // namespace plat::text

}  // namespace orbel
