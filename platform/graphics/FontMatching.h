#pragma once
// Font matching (internal to platform_graphics): font attributes to the font file fontconfig
// picks, through the cache of earlier runs' matches (FontMatchCache) when it holds.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/FontLibrary.h"
#include "platform/graphics/Gdi.h"

namespace orbel {

namespace plat::text {

// What a match gave: the font file, the face in it, and the synthesis fontconfig asks for.
struct MatchResult {
    std::string File;
    int Index = 0;
    bool Embolden = false;
    std::optional<FT_Matrix> Matrix;
    bool FromCache = false;
};

// The families asked for: the font's name, then its substitutes in order.
std::vector<std::string_view> FamiliesOf(const TFontSpec& font);

// The pattern for font attributes, completed by the configuration, ready to be matched.
PatternPtr PatternFor(FcConfig* cfg, std::span<const std::string_view> families, const TFontSpec& font);

// A fallback font as fontconfig prepared it (file, index, synthetic bold and slant).
MatchResult ResultOf(FcPattern* match);

// The face for font attributes: the named family when it is installed, else its substitutes
// in order, else whatever fontconfig considers closest. The cache answers first unless told not
// to; a match fontconfig makes is added to it.
MatchResult MatchSpec(Library& lib, const TFontSpec& font, bool useCache);

}  // namespace plat::text

}  // namespace orbel
