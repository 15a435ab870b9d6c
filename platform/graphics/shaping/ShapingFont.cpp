// A font as the shaping module opens it: its matched face at the font's pixel size, and its
// glyphs rasterised.
#include "platform/graphics/shaping/ShapingFont.h"

namespace orbel {

namespace plat::text {

std::unique_ptr<ShapingFont> ShapingFont::Open(ShapingLibrary& lib, const TFontSpec& font, const MatchResult& match,
                                               int32_t em, uint64_t serial, OpenedFont& sized) {
    // The size and the line's metrics follow the matched face's design, unless the engine
    // already knows the em.
    auto size = [&](FT_Face face) {
        if (em > 0) return em;
        const DesignMetrics design = DesignMetricsOf(face);
        sized.Sized = true;
        sized.Em = EmFor(font.Height, design);
        sized.Metrics = LineMetricsFor(font.Height, sized.Em, design);
        return sized.Em;
    };
    std::unique_ptr<Face> face = OpenFace(lib, match, size);
    if (!face) return nullptr;
    face->Info.Serial = serial;
    std::unique_ptr<ShapingFont> out(new ShapingFont);
    out->Lib = &lib;
    out->Wanted = font;
    out->Em = em > 0 ? em : sized.Em;
    out->AsciiAdvance.fill(-1);
    const std::string_view lang = CharsetLanguage(font.Charset);
    if (!lang.empty()) out->Language = hb_language_from_string(lang.data(), static_cast<int>(lang.size()));
    out->Faces.push_back(std::move(face));
    return out;
}

GlyphImage ShapingFont::Rasterise(uint16_t face, uint32_t id, int32_t phase) {
    if (face >= Faces.size()) return {};
    return text::Rasterise(*Faces[face], id, phase);
}

}  // namespace plat::text

}  // namespace orbel
