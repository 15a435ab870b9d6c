#pragma once
// fontconfig's side of matching (internal to the shaping module): the pattern made of font
// attributes, the file it matches, and a fallback font as fontconfig prepared it.
#include <optional>
#include <span>
#include <string_view>

#include "platform/graphics/Gdi.h"
#include "platform/graphics/TextModule.h"
#include "platform/graphics/shaping/ShapingLibrary.h"

namespace orbel {

namespace plat::text {

// The pattern for font attributes, completed by the configuration, ready to be matched.
PatternPtr PatternFor(FcConfig* cfg, std::span<const std::string_view> families, const TFontSpec& font);

// A fallback font as fontconfig prepared it (file, index, synthetic bold and slant).
MatchResult ResultOf(FcPattern* match);

// The file fontconfig matches for the families (in order) and the font's style and language;
// nothing when fontconfig cannot be read or matches no file. keep says whether the match may be
// kept between runs (only the small factors a synthetic slant or condensing uses are kept).
std::optional<CachedMatch> MatchFont(ShapingLibrary& lib, std::span<const std::string_view> families,
                                     const TFontSpec& font, bool* keep);

}  // namespace plat::text

}  // namespace orbel
