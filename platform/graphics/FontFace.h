#pragma once
// Faces (internal to platform_graphics): one font file opened at a pixel size for outlines and
// shaping, its rasterised glyphs, and the line metrics its design gives a font.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/graphics/FontLibrary.h"
#include "platform/graphics/FontMatching.h"
#include "platform/graphics/GlyphStore.h"
#include "platform/graphics/TextEngine.h"

namespace orbel {

namespace plat::text {

// Em sizes outside this range are clamped. A glyph at the largest size is about a megabyte of
// coverage; only glyphs that can reach the clip are rasterised, so the size costs no more
// than the pixels it covers.
inline constexpr int32_t kMinEm = 1;
inline constexpr int32_t kMaxEm = 1024;
inline constexpr int32_t kDefaultEm = 11;  // Height 0 asks for the default size

// One opened font file at the font's pixel size.
struct Face {
    std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceDeleter> Ft;
    std::unique_ptr<hb_font_t, HbFontDeleter> Hb;
    std::string File;
    uint64_t Serial = 0;
    FT_Pos EmboldenAdvance = 0;  // extra advance of synthetic bold, 1/64 pixel
    bool Embolden = false;
    StoredFace Stored;  // how the glyph store knows it

    bool Has(uint32_t cp) const { return FT_Get_Char_Index(Ft.get(), cp) != 0; }
};

// Opens a matched file at the em size sizeFor gives for it (which may look at its design);
// nothing when the file cannot be opened as a font.
std::unique_ptr<Face> OpenFace(Library& lib, const MatchResult& match, const std::function<int32_t(FT_Face)>& sizeFor);

// How the glyph store knows the face a match opens at an em size: what its pixels depend on
// besides the text libraries (the file as it is now, the face in it, the synthesis, the size).
StoredFace StoredFaceOf(const MatchResult& match, int32_t em);

// The coverage of glyph id of a face placed at phase/kSubpixelPhases of a pixel.
GlyphImage Rasterise(const Face& face, uint32_t id, int32_t phase);

// A face's vertical design in em; estimated when there is no face.
struct DesignMetrics {
    double Ascent = 0.8;  // in em
    double Descent = 0.2;
    double UnderlineCentre = -0.1;  // below the baseline when negative
    double StrikeCentre = 0.25;
};
DesignMetrics DesignMetricsOf(FT_Face face);
// The em size in pixels for a font's Height (negative: the em, positive: the cell, 0: default).
int32_t EmFor(int32_t height, const DesignMetrics& d);
LineMetrics LineMetricsFor(int32_t height, int32_t em, const DesignMetrics& d);

}  // namespace plat::text

}  // namespace orbel
