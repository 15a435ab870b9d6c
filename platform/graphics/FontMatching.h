#pragma once
// Font matching and sizing (internal to platform_graphics): font attributes to the font file
// fontconfig picks, through the cache of earlier runs' matches (FontMatchCache) when it holds,
// and the em and line metrics a face's design gives a font.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Gdi.h"
#include "platform/graphics/TextModule.h"

namespace orbel {

namespace plat::text {

struct Library;

// The families asked for: the font's name, then its substitutes in order.
std::vector<std::string_view> FamiliesOf(const TFontSpec& font);

// The face for font attributes: the named family when it is installed, else its substitutes
// in order, else whatever fontconfig considers closest. The cache answers first unless told not
// to; a match fontconfig makes is added to it. An empty File when nothing matched.
MatchResult MatchSpec(Library& lib, const TFontSpec& font, bool useCache);

// How the glyph store knows the face a match opens at an em size: what its pixels depend on
// besides the text libraries (the file as it is now, the face in it, the synthesis, the size).
StoredFace StoredFaceOf(const MatchResult& match, int32_t em);

// Em sizes outside this range are clamped. A glyph at the largest size is about a megabyte of
// coverage; only glyphs that can reach the clip are rasterised, so the size costs no more
// than the pixels it covers.
inline constexpr int32_t kMinEm = 1;
inline constexpr int32_t kMaxEm = 1024;
inline constexpr int32_t kDefaultEm = 11;  // Height 0 asks for the default size

// A face's vertical design in em; these estimates stand in when there is no face.
struct DesignMetrics {
    double Ascent = 0.8;  // in em
    double Descent = 0.2;
    double UnderlineCentre = -0.1;  // below the baseline when negative
    double StrikeCentre = 0.25;
};
// The em size in pixels for a font's Height (negative: the em, positive: the cell, 0: default).
int32_t EmFor(int32_t height, const DesignMetrics& d);
LineMetrics LineMetricsFor(int32_t height, int32_t em, const DesignMetrics& d);

}  // namespace plat::text

}  // namespace orbel
