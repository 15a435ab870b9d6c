// Sections: substitutes and languages; fontconfig matching; the font (face, metrics, shaping,
// glyphs); the engine and its caches.
#include "platform/graphics/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <strings.h>

#include "platform/graphics/Font.h"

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

// ---- shared library state --------------------------------------------------------------------

struct FtLibraryDeleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FcConfigDeleter {
    void operator()(FcConfig* cfg) const { FcConfigDestroy(cfg); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FtFaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
struct HbFontDeleter {
    void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
struct HbBufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

struct Library {
    std::unique_ptr<std::remove_pointer_t<FT_Library>, FtLibraryDeleter> Ft;
    std::unique_ptr<FcConfig, FcConfigDeleter> Config;
    std::unique_ptr<hb_buffer_t, HbBufferDeleter> Buffer;  // reused by every shaping call

    Library() {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) == 0) Ft.reset(lib);
        Config.reset(FcInitLoadConfigAndFonts());
        Buffer.reset(hb_buffer_create());
    }
};

// ---- fontconfig matching ---------------------------------------------------------------------

namespace {

struct MatchResult {
    std::string File;
    int Index = 0;
    bool Embolden = false;
    std::optional<FT_Matrix> Matrix;
};

PatternPtr MatchFamilies(FcConfig* cfg, std::span<const std::string_view> families, const TFontSpec& font) {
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
    FcResult result = FcResultNoMatch;
    return PatternPtr(FcFontMatch(cfg, pat.get(), &result));
}

// The face for font attributes: the named family when it is installed, else its substitutes
// in order, else whatever fontconfig considers closest.
MatchResult MatchSpec(FcConfig* cfg, const TFontSpec& font) {
    MatchResult out;
    if (!cfg) return out;
    // One match for the name and its substitutes in order: the named family wins when it is
    // installed, else the first substitute that is. (A match costs more than anything else here.)
    std::vector<std::string_view> families;
    if (!font.Name.empty()) families.push_back(font.Name);
    for (std::string_view sub : SubstituteFamilies(font.Name)) families.push_back(sub);
    PatternPtr match = MatchFamilies(cfg, families, font);
    if (!match) return out;

    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return out;
    out.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &out.Index);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden) == FcResultMatch) out.Embolden = embolden;
    FcMatrix* m = nullptr;
    if (FcPatternGetMatrix(match.get(), FC_MATRIX, 0, &m) == FcResultMatch && m) {
        auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); };
        out.Matrix = FT_Matrix{fixed(m->xx), fixed(m->xy), fixed(m->yx), fixed(m->yy)};
    }
    return out;
}

}  // namespace

// ---- the font ------------------------------------------------------------------------------

struct Font::Impl {
    std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceDeleter> Face;
    std::unique_ptr<hb_font_t, HbFontDeleter> Hb;
    hb_buffer_t* Buffer = nullptr;  // the library's
    hb_language_t Language = HB_LANGUAGE_INVALID;
    FT_Pos EmboldenAdvance = 0;     // extra advance of synthetic bold, 1/64 pixel
    bool Embolden = false;

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, ShapedRun, StringHash, std::equal_to<>> Runs;
    std::unordered_map<uint32_t, GlyphImage> Glyphs;  // key: glyph id * phases + phase

    ShapedRun ShapeText(std::string_view text);
    GlyphImage Rasterise(uint32_t id, int32_t phase);
};

namespace {

// Shaped runs kept per font before the cache starts over; a user interface draws a few dozen.
constexpr size_t kMaxRuns = 512;
// Em sizes outside this range are clamped; larger glyphs are of no use on a control.
constexpr int32_t kMinEm = 1;
constexpr int32_t kMaxEm = 1024;
constexpr int32_t kDefaultEm = 11;  // Height 0 asks for the default size

struct DesignMetrics {
    double Ascent = 0.8;  // in em
    double Descent = 0.2;
    double UnderlineCentre = -0.1;  // below the baseline when negative
    double StrikeCentre = 0.25;
};

DesignMetrics DesignMetricsOf(FT_Face face) {
    DesignMetrics d;
    if (!face || face->units_per_EM == 0) return d;
    const double upem = face->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The cell is the one the original platform uses (the "Win" metrics), so that no glyph of
    // the face reaches out of it; faces without them use the horizontal header.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        d.Ascent = os2->usWinAscent / upem;
        d.Descent = os2->usWinDescent / upem;
    } else if (face->ascender - face->descender > 0) {
        d.Ascent = face->ascender / upem;
        d.Descent = -face->descender / upem;
    }
    if (face->underline_thickness > 0) d.UnderlineCentre = face->underline_position / upem;
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0)
        d.StrikeCentre = (os2->yStrikeoutPosition + os2->yStrikeoutSize / 2.0) / upem;
    return d;
}

int32_t EmFor(int32_t height, const DesignMetrics& d) {
    double em = kDefaultEm;
    if (height < 0) em = -static_cast<double>(height);
    if (height > 0) em = height / (d.Ascent + d.Descent);
    return std::clamp(static_cast<int32_t>(std::lround(em)), kMinEm, kMaxEm);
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

}  // namespace

Font::Font(Library& lib, const TFontSpec& font) : FImpl(std::make_unique<Impl>()), FStyle(font.Style) {
    MatchResult match = MatchSpec(lib.Config.get(), font);
    FFile = match.File;
    FT_Face face = nullptr;
    if (lib.Ft && !match.File.empty() && FT_New_Face(lib.Ft.get(), match.File.c_str(), match.Index, &face) == 0)
        FImpl->Face.reset(face);

    const DesignMetrics design = DesignMetricsOf(face);
    const int32_t em = EmFor(font.Height, design);
    FMetrics = LineMetricsFor(font.Height, em, design);
    if (!face) return;
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(em), static_cast<FT_UInt>(em)) != 0) {
        FImpl->Face.reset();
        return;
    }
    if (match.Matrix) FT_Set_Transform(face, &*match.Matrix, nullptr);
    FImpl->Embolden = match.Embolden;
    // The same strength FreeType's synthetic bold applies to the outline and the advance.
    if (match.Embolden) FImpl->EmboldenAdvance = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;

    FImpl->Hb.reset(hb_ft_font_create_referenced(face));
    // Advances stay unhinted: glyphs are placed at sub-pixel positions.
    hb_ft_font_set_load_flags(FImpl->Hb.get(), FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    FImpl->Buffer = lib.Buffer.get();
    std::string_view lang = CharsetLanguage(font.Charset);
    if (!lang.empty()) FImpl->Language = hb_language_from_string(lang.data(), static_cast<int>(lang.size()));
}

Font::~Font() = default;

const ShapedRun& Font::Shape(std::string_view text) {
    auto it = FImpl->Runs.find(text);
    if (it != FImpl->Runs.end()) return it->second;
    if (FImpl->Runs.size() >= kMaxRuns) FImpl->Runs.clear();
    return FImpl->Runs.emplace(std::string(text), FImpl->ShapeText(text)).first->second;
}

ShapedRun Font::Impl::ShapeText(std::string_view text) {
    ShapedRun run;
    if (!Hb || !Buffer || text.empty()) return run;
    hb_buffer_t* buf = Buffer;
    hb_buffer_clear_contents(buf);
    hb_buffer_set_flags(buf, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
    const int len = static_cast<int>(text.size());
    hb_buffer_add_utf8(buf, text.data(), len, 0, len);
    if (Language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buf, Language);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(Hb.get(), buf, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    run.Glyphs.reserve(count);
    int32_t pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        const int32_t advance = pos[i].x_advance + static_cast<int32_t>(EmboldenAdvance);
        run.Glyphs.push_back({info[i].codepoint, pen + pos[i].x_offset, pos[i].y_offset, advance, info[i].cluster});
        pen += advance;
    }
    run.Advance = std::max(0, pen);
    return run;
}

const GlyphImage& Font::Glyph(uint32_t id, int32_t phase) {
    const uint32_t key = id * kSubpixelPhases + static_cast<uint32_t>(phase);
    auto it = FImpl->Glyphs.find(key);
    if (it != FImpl->Glyphs.end()) return it->second;
    return FImpl->Glyphs.emplace(key, FImpl->Rasterise(id, phase)).first->second;
}

GlyphImage Font::Impl::Rasterise(uint32_t id, int32_t phase) {
    GlyphImage image;
    FT_Face face = Face.get();
    // Light hinting snaps horizontal features to rows only, which keeps small text crisp
    // without changing widths, so sub-pixel placement stays exact.
    if (!face || FT_Load_Glyph(face, id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return image;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return image;
    if (Embolden) FT_GlyphSlot_Embolden(slot);
    FT_Outline_Translate(&slot->outline, phase * 64 / kSubpixelPhases, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return image;

    const FT_Bitmap& bm = slot->bitmap;
    image.Left = slot->bitmap_left;
    image.Top = slot->bitmap_top;
    image.Width = static_cast<int32_t>(bm.width);
    image.Height = static_cast<int32_t>(bm.rows);
    image.Coverage.resize(size_t(image.Width) * size_t(image.Height));
    for (int32_t y = 0; y < image.Height; ++y) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        uint8_t* dst = image.Coverage.data() + size_t(y) * size_t(image.Width);
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(dst, src, size_t(image.Width));
        } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int32_t x = 0; x < image.Width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return image;
}

// ---- the engine ------------------------------------------------------------------------------

namespace {
// Distinct specifications kept before the cache starts over.
constexpr size_t kMaxFonts = 64;
}  // namespace

TextEngine& TextEngine::Instance() {
    static TextEngine engine;
    return engine;
}

TextEngine::TextEngine() : FLibrary(std::make_unique<Library>()) {}

TextEngine::~TextEngine() {
    FLastSpec = nullptr;
    FLastFont = nullptr;
    FFonts.clear();  // faces go before the library that made them
    FLibrary.reset();
    FcFini();
}

size_t TextEngine::SpecHash::operator()(const TFontSpec& s) const noexcept {
    size_t h = std::hash<std::string>{}(s.Name);
    h ^= (static_cast<size_t>(static_cast<uint32_t>(s.Height)) << 16) ^ (size_t(s.Style) << 8) ^ s.Charset;
    return h;
}

Font& TextEngine::FontFor(const TFontSpec& font) {
    if (FLastSpec && *FLastSpec == font) return *FLastFont;
    auto it = FFonts.find(font);
    if (it == FFonts.end()) {
        if (FFonts.size() >= kMaxFonts) {
            FLastSpec = nullptr;
            FLastFont = nullptr;
            FFonts.clear();
        }
        it = FFonts.emplace(font, std::make_unique<Font>(*FLibrary, font)).first;
    }
    FLastSpec = &it->first;
    FLastFont = it->second.get();
    return *FLastFont;
}

}  // namespace plat::text
