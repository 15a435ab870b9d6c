// Sections: substitutes and languages; matching; sizing.
#include "platform/graphics/FontMatching.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLibrary.h"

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

// ---- matching ----------------------------------------------------------------------------------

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

MatchResult FromCached(const CachedMatch& c, bool fromCache) { return MatchResult{c, fromCache}; }

}  // namespace

std::vector<std::string_view> FamiliesOf(const TFontSpec& font) {
    std::vector<std::string_view> families;
    if (!font.Name.empty()) families.push_back(font.Name);
    for (std::string_view sub : SubstituteFamilies(font.Name)) families.push_back(sub);
    return families;
}

MatchResult MatchSpec(Library& lib, const TFontSpec& font, bool useCache) {
    // One match for the name and its substitutes in order: the named family wins when it is
    // installed, else the first substitute that is. (A match costs more than anything else here.)
    const std::vector<std::string_view> families = FamiliesOf(font);
    std::string key = MatchKey(families, font);
    if (useCache)
        if (const CachedMatch* hit = lib.Matches.Find(key)) return FromCached(*hit, true);
    Shaper* shaper = lib.Shaping();
    if (!shaper) return {};
    bool keep = false;
    std::optional<CachedMatch> found = shaper->Match(families, font, &keep);
    if (!found) return {};
    MatchResult out = FromCached(*found, false);
    if (keep) lib.Matches.Add(std::move(key), std::move(*found), shaper->Dependencies());
    return out;
}

StoredFace StoredFaceOf(const MatchResult& match, int32_t em) {
    StoredFace stored;
    stored.Stamp = FileStamp::Of(FileStamp::Role::Font, match.File);
    stored.Key = match.File + '\n' + std::to_string(match.Index) + ' ' + std::to_string(em) +
                 (match.Embolden ? " bold" : "");
    if (match.Matrix)
        for (int32_t v : *match.Matrix) stored.Key += ' ' + std::to_string(v);
    return stored;
}

// ---- sizing ------------------------------------------------------------------------------------

int32_t EmFor(int32_t height, const DesignMetrics& d) {
    double em = kDefaultEm;
    if (height < 0) em = -static_cast<double>(height);
    if (height > 0) em = height / (d.Ascent + d.Descent);
    return std::clamp(static_cast<int32_t>(std::lround(std::min(em, 1e6))), kMinEm, kMaxEm);
}

LineMetrics LineMetricsFor(int32_t height, int32_t em, const DesignMetrics& d) {
    LineMetrics m;
    const double cell = height > 0 ? height : em * (d.Ascent + d.Descent);
    m.Ascent = static_cast<int32_t>(std::lround(cell * d.Ascent / (d.Ascent + d.Descent)));
    m.Height = std::max<int32_t>(1, static_cast<int32_t>(std::lround(cell)));
    m.Ascent = std::clamp(m.Ascent, 0, m.Height);
    m.Descent = m.Height - m.Ascent;
    // The underline keeps at least one clear row under the baseline when the cell has room.
    const int32_t below = std::max<int32_t>(1, static_cast<int32_t>(std::lround(-d.UnderlineCentre * em)));
    m.UnderlineRow = std::min(m.Ascent + below, m.Height - 1);
    const int32_t above = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(d.StrikeCentre * em)));
    m.StrikeRow = std::max(0, m.Ascent - above);
    return m;
}

}  // namespace plat::text

}  // namespace orbel
