/*
 * Turns a font request into a fontconfig pattern, and a matched pattern into a file, face index,
 * bold flag and fixed-point matrix. MatchFont takes the whole path: configuration, pattern,
 * fontconfig's choice, then Found to read the result. ResultOf gives the same reading to a pattern
 * prepared elsewhere, as the fallback search does for each font it opens.
 */
#include "platform/graphics/shaping/FontQuery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextEngine.h"

namespace orbel {

namespace plat::text {

namespace {

// A fontconfig matrix in FreeType's 16.16 fixed point; small says whether every factor is one
// a synthetic slant or condensing uses.
std::array<int32_t, 4> Fixed(const FcMatrix& m, bool* small) {
    std::array<int32_t, 4> fixed{};
    const double values[] = {m.xx, m.xy, m.yx, m.yy};
    *small = true;
    for (size_t i = 0; i < 4; ++i) {
        *small = *small && std::abs(values[i]) <= 16.0;
        // 0.2 becomes 13107. The clamp keeps the product within int32_t: 32767 * 65536 is
        // 2147418112, just below the limit.
        fixed[i] = static_cast<int32_t>(std::lround(std::clamp(values[i], -32767.0, 32767.0) * 65536.0));
    }
    return fixed;
}

// The file, face, synthetic bold and matrix of a match; nothing when it names no file.
std::optional<CachedMatch> Found(FcPattern* match, bool* small) {
    *small = true;
    // The string belongs to the pattern, so it is copied into found before the caller releases the
    // match.
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    CachedMatch found;
    found.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &found.Index);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) found.Embolden = embolden;
    FcMatrix* m = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &m) == FcResultMatch && m) found.Matrix = Fixed(*m, small);
    return found;
}

}  // namespace

PatternPtr PatternFor(FcConfig* cfg, std::span<const std::string_view> families, const TFontSpec& font) {
    PatternPtr pat(FcPatternCreate());
    for (std::string_view family : families) {
        // A string_view need not end in a zero byte, which fontconfig expects; it keeps its own
        // copy of the string.
        std::string f(family);
        FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
    }
    FcPatternAddInteger(pat.get(), FC_WEIGHT, (font.Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat.get(), FC_SLANT, (font.Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only outlines are rendered; a bitmap face of the same family must not win.
    FcPatternAddBool(pat.get(), FC_SCALABLE, FcTrue);
    std::string lang(CharsetLanguage(font.Charset));
    if (!lang.empty()) FcPatternAddString(pat.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    // The configuration's rules go first, so the defaults fill in only what they left unset;
    // FcFontMatch needs both done.
    FcConfigSubstitute(cfg, pat.get(), FcMatchPattern);
    FcDefaultSubstitute(pat.get());
    return pat;
}

MatchResult ResultOf(FcPattern* match) {
    bool small = true;
    const std::optional<CachedMatch> found = Found(match, &small);
    if (!found) return {};
    return MatchResult{*found, false};
}

std::optional<CachedMatch> MatchFont(ShapingLibrary& lib, std::span<const std::string_view> families,
                                     const TFontSpec& font, bool* keep) {
    *keep = false;
    // Without a configuration keep stays false; otherwise Found overwrites it, with false only for
    // a matrix factor beyond 16 in size.
    FcConfig* cfg = lib.Fontconfig();
    if (!cfg) return std::nullopt;
    PatternPtr pattern = PatternFor(cfg, families, font);
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(cfg, pattern.get(), &result));
    return Found(match.get(), keep);
}

}  // namespace plat::text

}  // namespace orbel
