// A font as the shaping module opens it: its matched face at the font's pixel size, and its
// glyphs rasterised.
#include "platform/graphics/shaping/ShapingFont.h"

namespace orbel {

namespace plat::text {

OpenedFont ShapingFont::Open(ShapingLibrary& lib, const TFontSpec& font, const MatchResult& match, int32_t em,
                             uint64_t serial) {
    OpenedFont opened;
    // The size and the line's metrics follow the matched face's design, unless the engine
    // already knows the em.
    auto size = [&](FT_Face face) {
        if (em > 0) return em;
        const DesignMetrics design = DesignMetricsOf(face);
        opened.Sized = true;
        opened.Em = EmFor(font.Height, design);
        opened.Metrics = LineMetricsFor(font.Height, opened.Em, design);
        return opened.Em;
    };
    std::unique_ptr<Face> face = OpenFace(lib, match, size);
    if (!face) return opened;
    face->Info.Serial = serial;
    std::unique_ptr<ShapingFont> out(new ShapingFont);
    out->Lib = &lib;
    out->Wanted = font;
    out->Em = em > 0 ? em : opened.Em;
    out->AsciiAdvance.fill(-1);
    const std::string_view lang = CharsetLanguage(font.Charset);
    if (!lang.empty()) out->Language = hb_language_from_string(lang.data(), static_cast<int>(lang.size()));
    out->Faces.push_back(std::move(face));
    opened.Font = std::move(out);
    return opened;
}

GlyphImage ShapingFont::Rasterise(uint16_t face, uint32_t id, int32_t phase) {
    if (face >= Faces.size()) return {};
    return text::Rasterise(*Faces[face], id, phase);
}

}  // namespace plat::text

}  // namespace orbel
