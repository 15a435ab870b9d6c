#pragma once
// Faces (internal to the shaping module): one font file opened at a pixel size for outlines and
// shaping, its rasterised glyphs, and the vertical design that sizes a font.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/graphics/FontMatching.h"
#include "platform/graphics/shaping/ShapingLibrary.h"

namespace orbel {

namespace plat::text {

// One opened font file at the font's pixel size.
struct Face {
    std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceDeleter> Ft;
    std::unique_ptr<hb_font_t, HbFontDeleter> Hb;
    FT_Pos EmboldenAdvance = 0;  // extra advance of synthetic bold, 1/64 pixel
    bool Embolden = false;
    FaceInfo Info;  // its file, serial and key in the glyph store

    bool Has(uint32_t cp) const { return FT_Get_Char_Index(Ft.get(), cp) != 0; }
};

// Opens a matched file at the em size sizeFor gives for it (which may look at its design); the
// face takes the engine's next serial. Nothing when the file cannot be opened as a font.
std::unique_ptr<Face> OpenFace(ShapingLibrary& lib, const MatchResult& match,
                               const std::function<int32_t(FT_Face)>& sizeFor);

// The coverage of glyph id of a face placed at phase/kSubpixelPhases of a pixel.
GlyphImage Rasterise(const Face& face, uint32_t id, int32_t phase);

// A face's vertical design in em; the estimates when there is no face.
DesignMetrics DesignMetricsOf(FT_Face face);

}  // namespace plat::text

}  // namespace orbel
