// Sections: substitutes and languages; fontconfig matching.
#include "platform/graphics/FontMatching.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextEngine.h"

namespace orbel {

namespace plat::text {

// ---- substitutes and languages ---------------------------------------------------------------

namespace {

struct Substitute {
    std::string_view Name;
    std::array<std::string_view, 3> Families;
};

// Face names of the original platform's user interface, mapped to sans families that Debian
// ships (fonts-noto-core, fonts-dejavu-core, fonts-liberation), best look first.
constexpr Substitute kSubstitutes[] = {
    {"Segoe UI", {"Noto Sans", "DejaVu Sans", "Liberation Sans"}},
    {"Tahoma", {"DejaVu Sans", "Noto Sans", "Liberation Sans"}},
    {"MS Shell Dlg 2", {"DejaVu Sans", "Noto Sans", "Liberation Sans"}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Noto Sans"}},
    {"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans", "Noto Sans"}},
    {"MS Shell Dlg", {"Liberation Sans", "DejaVu Sans", "Noto Sans"}},
};

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::vector<std::string_view> SubstituteFamilies(std::string_view name) {
    for (const Substitute& s : kSubstitutes)
        if (SameName(s.Name, name)) return {s.Families.begin(), s.Families.end()};
    return {};
}

std::string_view CharsetLanguage(uint8_t charset) {
    switch (charset) {
        case SHIFTJIS_CHARSET: return "ja";
        case HANGEUL_CHARSET: return "ko";
        case 130: return "ko";  // JOHAB
        case GB2312_CHARSET: return "zh-cn";
        case CHINESEBIG5_CHARSET: return "zh-tw";
        case GREEK_CHARSET: return "el";
        case TURKISH_CHARSET: return "tr";
        case 163: return "vi";  // VIETNAMESE
        case HEBREW_CHARSET: return "he";
        case ARABIC_CHARSET: return "ar";
        case BALTIC_CHARSET: return "lt";
        case RUSSIAN_CHARSET: return "ru";
        case THAI_CHARSET: return "th";
        case EASTEUROPE_CHARSET: return "pl";
        default: return {};  // ANSI, DEFAULT, SYMBOL, OEM, ...
    }
}

// ---- fontconfig matching ---------------------------------------------------------------------

namespace {

// The query behind a match, as the cache's key. The first part changes whenever the way a
// query is built changes, so that matches of an older build are not reused.
std::string MatchKey(std::span<const std::string_view> families, const TFontSpec& font) {
    std::string key = "q1";
    key += (font.Style & fsBold) ? " bold" : " regular";
    key += (font.Style & fsItalic) ? " italic" : " roman";
    key += " lang=";
    key += CharsetLanguage(font.Charset);
    for (std::string_view family : families) {
        key += '\n';
        key += family;
    }
    return key;
}

MatchResult FromCached(const CachedMatch& c) {
    MatchResult out{c.File, c.Index, c.Embolden, std::nullopt, true};
    if (c.Matrix) out.Matrix = FT_Matrix{(*c.Matrix)[0], (*c.Matrix)[1], (*c.Matrix)[2], (*c.Matrix)[3]};
    return out;
}

}  // namespace

std::vector<std::string_view> FamiliesOf(const TFontSpec& font) {
    std::vector<std::string_view> families;
    if (!font.Name.empty()) families.push_back(font.Name);
    for (std::string_view sub : SubstituteFamilies(font.Name)) families.push_back(sub);
    return families;
}

PatternPtr PatternFor(FcConfig* cfg, std::span<const std::string_view> families, const TFontSpec& font) {
    PatternPtr pat(FcPatternCreate());
    for (std::string_view family : families) {
        std::string f(family);
        FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
    }
    FcPatternAddInteger(pat.get(), FC_WEIGHT, (font.Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat.get(), FC_SLANT, (font.Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only outlines are rendered; a bitmap face of the same family must not win.
    FcPatternAddBool(pat.get(), FC_SCALABLE, FcTrue);
    std::string lang(CharsetLanguage(font.Charset));
    if (!lang.empty()) FcPatternAddString(pat.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcConfigSubstitute(cfg, pat.get(), FcMatchPattern);
    FcDefaultSubstitute(pat.get());
    return pat;
}

MatchResult ResultOf(FcPattern* match) {
    MatchResult out;
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return out;
    out.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &out.Index);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) out.Embolden = embolden;
    FcMatrix* m = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &m) == FcResultMatch && m) {
        auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); };
        out.Matrix = FT_Matrix{fixed(m->xx), fixed(m->xy), fixed(m->yx), fixed(m->yy)};
    }
    return out;
}

MatchResult MatchSpec(Library& lib, const TFontSpec& font, bool useCache) {
    MatchResult out;
    // One match for the name and its substitutes in order: the named family wins when it is
    // installed, else the first substitute that is. (A match costs more than anything else here.)
    const std::vector<std::string_view> families = FamiliesOf(font);
    std::string key = MatchKey(families, font);
    if (useCache)
        if (const CachedMatch* hit = lib.Matches.Find(key)) return FromCached(*hit);

    FcConfig* cfg = lib.Fontconfig();
    if (!cfg) return out;
    PatternPtr pattern = PatternFor(cfg, families, font);
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(cfg, pattern.get(), &result));
    if (!match) return out;

    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return out;
    CachedMatch found;
    found.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.Index);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden) == FcResultMatch) found.Embolden = embolden;
    bool keep = true;
    FcMatrix* m = nullptr;
    if (FcPatternGetMatrix(match.get(), FC_MATRIX, 0, &m) == FcResultMatch && m) {
        // In FreeType's 16.16 fixed point; the cache keeps only the small factors a synthetic
        // slant or condensing uses.
        std::array<int32_t, 4> fixed{};
        const double values[] = {m->xx, m->xy, m->yx, m->yy};
        for (size_t i = 0; i < 4; ++i) {
            keep = keep && std::abs(values[i]) <= 16.0;
            fixed[i] = static_cast<int32_t>(std::lround(std::clamp(values[i], -32767.0, 32767.0) * 65536.0));
        }
        found.Matrix = fixed;
    }
    out = FromCached(found);
    out.FromCache = false;
    if (keep) lib.Matches.Add(std::move(key), std::move(found), lib.Dependencies());
    return out;
}

}  // namespace plat::text

}  // namespace orbel
