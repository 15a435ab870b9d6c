// Sections: substitutes and languages; shared library state and the glyph cache; fontconfig
// matching; faces; characters (decoding, scripts, directions); the font (metrics, fallback
// faces, laying out lines, long lines, glyphs); the engine and its caches.
#include "platform/graphics/TextEngine.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/ProgramObjects.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <fribidi.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/FontMatchCache.h"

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

// ---- shared library state and the glyph cache ------------------------------------------------

struct FtLibraryDeleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FcConfigDeleter {
    void operator()(FcConfig* cfg) const { FcConfigDestroy(cfg); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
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
using FontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

namespace {

// Coverage bytes the glyph cache keeps before it drops the glyphs used longest ago. A control's
// caption needs a few kilobytes; one glyph at the largest size needs about a megabyte.
constexpr size_t kGlyphCacheBytes = 16u << 20;
constexpr size_t kGlyphCacheEntries = 1u << 16;

struct GlyphKey {
    uint64_t Face = 0;  // the face's serial number, never reused
    uint32_t Id = 0;
    int32_t Phase = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const noexcept {
        return static_cast<size_t>((k.Face * 0x9E3779B97F4A7C15ull) ^ (uint64_t(k.Id) * kSubpixelPhases + uint64_t(k.Phase)));
    }
};

// Rasterised glyphs of every face, bounded by their bytes. A lookup stamps the entry with a
// counter; when the bound is passed, the least recently used entries go in one sweep, down to
// half the bound, so that the sweep's cost is spread over many insertions.
class GlyphCache {
public:
    const GlyphImage* Find(const GlyphKey& key) {
        auto it = FEntries.find(key);
        if (it == FEntries.end()) return nullptr;
        it->second.LastUse = ++FTick;
        return &it->second.Image;
    }

    const GlyphImage& Add(const GlyphKey& key, GlyphImage image) {
        const size_t cost = CostOf(image);
        if (FBytes + cost > kGlyphCacheBytes || FEntries.size() >= kGlyphCacheEntries) Evict(cost);
        FBytes += cost;
        Entry& e = FEntries[key];
        e.Image = std::move(image);
        e.LastUse = ++FTick;
        return e.Image;
    }

    size_t Bytes() const { return FBytes; }

private:
    struct Entry {
        GlyphImage Image;
        uint64_t LastUse = 0;
    };

    static size_t CostOf(const GlyphImage& g) { return g.Coverage.size() + sizeof(Entry) + 2 * sizeof(void*); }

    void Evict(size_t incoming) {
        std::vector<std::pair<uint64_t, GlyphKey>> byAge;
        byAge.reserve(FEntries.size());
        for (const auto& [key, e] : FEntries) byAge.emplace_back(e.LastUse, key);
        std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [age, key] : byAge) {
            if (FBytes + incoming <= kGlyphCacheBytes / 2 && FEntries.size() < kGlyphCacheEntries / 2) break;
            auto it = FEntries.find(key);
            FBytes -= CostOf(it->second.Image);
            FEntries.erase(it);
        }
    }

    std::unordered_map<GlyphKey, Entry, GlyphKeyHash> FEntries;
    size_t FBytes = 0;
    uint64_t FTick = 0;
};

}  // namespace

// fontconfig reads its configuration files with a plain open: a FIFO or a device given as one
// (FONTCONFIG_FILE, or a user's file in the places it always reads) would stop the program for
// good. Such a file is named with what it is; empty when every one is a regular file or absent.
std::string BlockingConfigFile() {
    std::vector<std::string> files;
    if (const char* file = std::getenv("FONTCONFIG_FILE"); file && file[0] == '/') files.emplace_back(file);
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') files.push_back(std::string(configHome) + "/fontconfig/fonts.conf");
    else if (home && home[0] == '/') files.push_back(std::string(home) + "/.config/fontconfig/fonts.conf");
    if (home && home[0] == '/') files.push_back(std::string(home) + "/.fonts.conf");
    for (const std::string& file : files) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            RegularFile refused = RegularFile::Open(file, RegularFile::Access::Read);
            return file + " is " + refused.Error();
        }
    }
    return {};
}

struct Library {
    std::unique_ptr<std::remove_pointer_t<FT_Library>, FtLibraryDeleter> Ft;
    std::unique_ptr<hb_buffer_t, HbBufferDeleter> Buffer;  // reused by every shaping call
    GlyphCache Glyphs;
    uint64_t NextFaceSerial = 1;
    // Matches of earlier runs; while they hold, fontconfig's configuration is never read.
    FontMatchCache Matches{FontMatchCachePath(), static_cast<uint32_t>(FcGetVersion())};

    Library() {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) == 0) Ft.reset(lib);
        Buffer.reset(hb_buffer_create());
    }
    ~Library() {
        FSortedSets.clear();  // before the configuration they belong to
    }

    // fontconfig's configuration and fonts, read on first use; null when they cannot be read.
    FcConfig* Fontconfig() {
        if (!FConfigRead) {
            FConfigRead = true;
            if (const std::string refused = BlockingConfigFile(); !refused.empty())
                WriteErrorLine("orbel: fontconfig's configuration " + refused + "; fonts are not read");
            else
                FConfig.reset(FcInitLoadConfigAndFonts());
        }
        return FConfig.get();
    }
    // What the configuration was read from, for the stamps of the matches it makes.
    const std::vector<FileStamp>& Dependencies() {
        if (FDependencies.empty() && Fontconfig()) FDependencies = FontconfigDependencies(Fontconfig());
        return FDependencies;
    }

    // The fonts fontconfig sorts for pattern, best first, each adding characters the ones before
    // it lack; made once per pattern, when a font first needs a fallback.
    FcFontSet* SortedFor(FcPattern* pattern) {
        FcConfig* cfg = Fontconfig();
        if (!cfg || !pattern) return nullptr;
        FcChar8* text = FcNameUnparse(pattern);
        std::string key = text ? reinterpret_cast<const char*>(text) : "";
        FcStrFree(text);
        auto it = FSortedSets.find(key);
        if (it != FSortedSets.end()) return it->second.get();
        FcResult result = FcResultNoMatch;
        FontSetPtr set(FcFontSort(cfg, pattern, FcTrue, nullptr, &result));
        return FSortedSets.emplace(std::move(key), std::move(set)).first->second.get();
    }

    // Text without a font is not drawn; the person running the program hears of it once.
    void ReportNoFont() {
        if (FNoFontReported) return;
        FNoFontReported = true;
        WriteErrorLine("orbel: no usable font was found, so text is not drawn (fontconfig lists no font file "
                       "that can be opened; install a font package such as fonts-dejavu-core)");
    }

private:
    bool FNoFontReported = false;
    std::unique_ptr<FcConfig, FcConfigDeleter> FConfig;
    bool FConfigRead = false;
    std::vector<FileStamp> FDependencies;
    // fontconfig's sorted lists, by the pattern they were made for (its text form).
    std::unordered_map<std::string, FontSetPtr> FSortedSets;
};

// ---- fontconfig matching ---------------------------------------------------------------------

namespace {

struct MatchResult {
    std::string File;
    int Index = 0;
    bool Embolden = false;
    std::optional<FT_Matrix> Matrix;
    bool FromCache = false;
};

// The families asked for: the font's name, then its substitutes in order.
std::vector<std::string_view> FamiliesOf(const TFontSpec& font) {
    std::vector<std::string_view> families;
    if (!font.Name.empty()) families.push_back(font.Name);
    for (std::string_view sub : SubstituteFamilies(font.Name)) families.push_back(sub);
    return families;
}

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

// The pattern for font attributes, completed by the configuration, ready to be matched.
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

// A fallback font as fontconfig prepared it (file, index, synthetic bold and slant).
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

MatchResult FromCached(const CachedMatch& c) {
    MatchResult out{c.File, c.Index, c.Embolden, std::nullopt, true};
    if (c.Matrix) out.Matrix = FT_Matrix{(*c.Matrix)[0], (*c.Matrix)[1], (*c.Matrix)[2], (*c.Matrix)[3]};
    return out;
}

// The face for font attributes: the named family when it is installed, else its substitutes
// in order, else whatever fontconfig considers closest. The cache answers first unless told not
// to; a match fontconfig makes is added to it.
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

}  // namespace

// ---- faces -----------------------------------------------------------------------------------

namespace {

// Em sizes outside this range are clamped. A glyph at the largest size is about a megabyte of
// coverage; only glyphs that can reach the clip are rasterised, so the size costs no more
// than the pixels it covers.
constexpr int32_t kMinEm = 1;
constexpr int32_t kMaxEm = 1024;
constexpr int32_t kDefaultEm = 11;  // Height 0 asks for the default size

// One opened font file at the font's pixel size.
struct Face {
    std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceDeleter> Ft;
    std::unique_ptr<hb_font_t, HbFontDeleter> Hb;
    std::string File;
    uint64_t Serial = 0;
    FT_Pos EmboldenAdvance = 0;  // extra advance of synthetic bold, 1/64 pixel
    bool Embolden = false;

    bool Has(uint32_t cp) const { return FT_Get_Char_Index(Ft.get(), cp) != 0; }
};

// The face in a font file, only when the file is a regular one: a FIFO or a device named by a
// cache or a configuration would otherwise block the open or feed endless bytes. The opened file
// is mapped, and the mapping goes with the face: FreeType closes the stream last, when the face
// is done or the open fails.
FT_Face OpenFontFile(FT_Library lib, const std::string& path, int index) {
    RegularFile file = RegularFile::Open(path, RegularFile::Access::Read);
    if (!file.IsOpen() || file.Size() == 0) return nullptr;
    void* at = ::mmap(nullptr, file.Size(), PROT_READ, MAP_PRIVATE, file.Fd(), 0);
    if (at == MAP_FAILED) return nullptr;
    auto* stream = new FT_StreamRec{};
    stream->base = static_cast<unsigned char*>(at);
    stream->size = static_cast<unsigned long>(file.Size());
    stream->close = [](FT_Stream s) {
        ::munmap(s->base, s->size);
        delete s;
    };
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face ft = nullptr;
    if (FT_Open_Face(lib, &args, index, &ft) != 0) return nullptr;
    return ft;
}

// Opens a matched file at the em size sizeFor gives for it (which may look at its design).
template <class SizeFor>
std::unique_ptr<Face> OpenFace(Library& lib, const MatchResult& match, SizeFor&& sizeFor) {
    FT_Face ft = nullptr;
    if (!lib.Ft || match.File.empty() || !(ft = OpenFontFile(lib.Ft.get(), match.File, match.Index)))
        return nullptr;
    auto face = std::make_unique<Face>();
    face->Ft.reset(ft);
    const int32_t em = sizeFor(ft);
    if (FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(em), static_cast<FT_UInt>(em)) != 0) return nullptr;
    if (match.Matrix) FT_Set_Transform(ft, const_cast<FT_Matrix*>(&*match.Matrix), nullptr);
    face->Embolden = match.Embolden;
    // The same strength FreeType's synthetic bold applies to the outline and the advance.
    if (match.Embolden) face->EmboldenAdvance = FT_MulFix(ft->units_per_EM, ft->size->metrics.y_scale) / 24;
    face->Hb.reset(hb_ft_font_create_referenced(ft));
    // Advances stay unhinted: glyphs are placed at sub-pixel positions.
    hb_ft_font_set_load_flags(face->Hb.get(), FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    face->File = match.File;
    face->Serial = lib.NextFaceSerial++;
    return face;
}

GlyphImage Rasterise(const Face& f, uint32_t id, int32_t phase) {
    GlyphImage image;
    FT_Face face = f.Ft.get();
    // Light hinting snaps horizontal features to rows only, which keeps small text crisp
    // without changing widths, so sub-pixel placement stays exact.
    if (!face || FT_Load_Glyph(face, id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return image;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return image;
    if (f.Embolden) FT_GlyphSlot_Embolden(slot);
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

}  // namespace

// ---- characters ------------------------------------------------------------------------------

namespace {

// The next code point of UTF-8 text at i, advancing i; a malformed sequence gives U+FFFD and
// moves one byte on, as the shaper reads it.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    uint32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07, min = 0x10000;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const uint8_t b = byte(i + size_t(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += size_t(len);
    return cp;
}

// Characters that show nothing by themselves (joiners, direction marks, variation selectors):
// they stay in the face of the character before them.
bool IsDefaultIgnorable(uint32_t cp) {
    if (cp < 0xAD) return false;
    return cp == 0xAD || cp == 0x34F || cp == 0x61C || (cp >= 0x115F && cp <= 0x1160) || (cp >= 0x17B4 && cp <= 0x17B5) ||
           (cp >= 0x180B && cp <= 0x180F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF ||
           cp == 0xFFA0 || (cp >= 0xFFF0 && cp <= 0xFFF8) || (cp >= 0x1BCA0 && cp <= 0x1BCA3) ||
           (cp >= 0x1D173 && cp <= 0x1D17A) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

bool IsMark(hb_unicode_funcs_t* uf, uint32_t cp) {
    if (cp < 0x300) return false;
    const hb_unicode_general_category_t gc = hb_unicode_general_category(uf, cp);
    return gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || gc == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Whether a character can make a line other than plain left to right (right-to-left letters,
// Arabic numbers, embeddings, overrides and isolates).
bool NeedsBidi(uint32_t cp) {
    if (cp < 0x590) return false;
    const FriBidiCharType t = fribidi_get_bidi_type(cp);
    return FRIBIDI_IS_RTL(t) || FRIBIDI_IS_ARABIC(t) || FRIBIDI_IS_EXPLICIT(t) || FRIBIDI_IS_ISOLATE(t);
}

bool IsRealScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN && s != HB_SCRIPT_INVALID;
}

// The script of each character: common and inherited characters (spaces, digits, punctuation,
// marks) take the script of the character before them, and those at the start the first
// real script after them.
void ResolveScripts(hb_unicode_funcs_t* uf, std::span<const uint32_t> cps, std::vector<hb_script_t>& out) {
    out.resize(cps.size());
    hb_script_t last = HB_SCRIPT_INVALID;
    size_t firstReal = cps.size();
    for (size_t i = 0; i < cps.size(); ++i) {
        const hb_script_t s = hb_unicode_script(uf, cps[i]);
        if (IsRealScript(s)) {
            last = s;
            if (firstReal == cps.size()) firstReal = i;
        }
        out[i] = last;
    }
    const hb_script_t lead = firstReal < cps.size() ? out[firstReal] : HB_SCRIPT_COMMON;
    for (size_t i = 0; i < std::min(firstReal, cps.size()); ++i) out[i] = lead;
}

// The embedding level of each character in a left-to-right paragraph. Whitespace at the end
// of the line goes back to the paragraph's level.
void ResolveLevels(std::span<const uint32_t> cps, std::vector<uint8_t>& out) {
    const auto n = static_cast<FriBidiStrIndex>(cps.size());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    std::vector<FriBidiLevel> levels(cps.size());
    fribidi_get_bidi_types(cps.data(), n, types.data());
    fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
    FriBidiParType dir = FRIBIDI_PAR_LTR;
    out.assign(cps.size(), 0);
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &dir, levels.data()) == 0) return;
    for (size_t i = 0; i < cps.size(); ++i) out[i] = static_cast<uint8_t>(levels[i]);
    for (size_t i = cps.size(); i-- > 0;) {
        if (!FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[i]) && !FRIBIDI_IS_ISOLATE(types[i])) break;
        out[i] = 0;
    }
}

}  // namespace

// ---- the font ------------------------------------------------------------------------------

struct Font::Impl {
    Library* Lib = nullptr;
    std::vector<std::unique_ptr<Face>> Faces;  // 0: the matched face, then fallbacks as opened
    TFontSpec Wanted;                          // the attributes asked for
    PatternPtr Pattern;                        // made for the first fallback; its fonts are sorted for it
    int32_t Em = kDefaultEm;
    hb_language_t Language = HB_LANGUAGE_INVALID;

    // Fallbacks: the sorted list (made on first need), which of its fonts were opened as which
    // face (0: not yet, -1: unusable), and the face found for each character.
    FcFontSet* Sorted = nullptr;
    bool SortedMade = false;
    std::vector<int32_t> Opened;
    std::unordered_map<uint32_t, uint16_t> FallbackOf;  // 0: no font has it

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, LineLayout, StringHash, std::equal_to<>> Layouts;
    size_t LayoutGlyphs = 0;  // glyphs held by Layouts
    LineLayout Window;        // the last part laid out of a long line
    std::array<int32_t, 128> AsciiAdvance{};
    std::unordered_map<uint32_t, int32_t> Advances;  // nominal advances of other characters

    Face* Primary() const { return Faces.empty() ? nullptr : Faces[0].get(); }
    uint16_t FallbackFor(uint32_t cp);
    uint16_t FaceFor(uint32_t cp, int32_t previous, hb_unicode_funcs_t* uf);
    LineLayout LayOut(std::string_view text);
    void ShapeRun(std::span<const uint32_t> cps, size_t start, size_t end, uint16_t face, bool rtl, hb_script_t script,
                  std::span<const uint32_t> offsets, LineLayout& out);
    int32_t NominalAdvance(uint32_t cp);
    int32_t NextAdvance(std::string_view text, size_t& i);
    int64_t MeasureLong(std::string_view text);
    void LayOutWindow(std::string_view text, int64_t from, int64_t to);
};

namespace {

// Laid-out lines kept per font before the cache starts over; a user interface draws a few
// dozen. The glyph bound keeps long lines from filling it.
constexpr size_t kMaxLayouts = 512;
constexpr size_t kMaxLayoutGlyphs = 1u << 16;
// Characters whose fallback or advance is remembered before those caches start over.
constexpr size_t kMaxCharsRemembered = 1u << 16;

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

}  // namespace

int32_t PixelWidth(int64_t advance) {
    constexpr int64_t kMax = INT32_MAX / 4;
    return static_cast<int32_t>(std::clamp<int64_t>((std::min(advance, INT64_MAX / 2) + 63) / 64, 0, kMax));
}

int32_t LineLayout::Width() const { return PixelWidth(Advance); }

Font::Font(Library& lib, const TFontSpec& font) : FImpl(std::make_unique<Impl>()), FStyle(font.Style) {
    FImpl->Lib = &lib;
    FImpl->Wanted = font;
    MatchResult match = MatchSpec(lib, font, true);
    // The size and the line's metrics follow the matched face's design; without a face they
    // are estimated.
    bool sized = false;
    auto size = [&](FT_Face face) {
        sized = true;
        const DesignMetrics design = DesignMetricsOf(face);
        FImpl->Em = FEm = EmFor(font.Height, design);
        FMetrics = LineMetricsFor(font.Height, FEm, design);
        return FEm;
    };
    std::unique_ptr<Face> face = OpenFace(lib, match, size);
    // A remembered face that no longer opens is matched afresh.
    if (!face && match.FromCache) {
        match = MatchSpec(lib, font, false);
        face = OpenFace(lib, match, size);
    }
    FFile = match.File;
    if (face) FImpl->Faces.push_back(std::move(face));
    else if (!sized) size(nullptr);
    if (FImpl->Faces.empty()) lib.ReportNoFont();
    FImpl->AsciiAdvance.fill(-1);
    std::string_view lang = CharsetLanguage(font.Charset);
    if (!lang.empty()) FImpl->Language = hb_language_from_string(lang.data(), static_cast<int>(lang.size()));
}

Font::~Font() = default;

const std::string& Font::FaceFile(uint16_t face) const {
    static const std::string kNone;
    return face < FImpl->Faces.size() ? FImpl->Faces[face]->File : kNone;
}

// The face of the sorted list's next font that has the character, opened on first use.
uint16_t Font::Impl::FallbackFor(uint32_t cp) {
    if (auto it = FallbackOf.find(cp); it != FallbackOf.end()) return it->second;
    if (!SortedMade) {
        SortedMade = true;
        // fontconfig is read only now: a line its first face covers never needs it.
        if (FcConfig* cfg = Lib->Fontconfig()) Pattern = PatternFor(cfg, FamiliesOf(Wanted), Wanted);
        Sorted = Lib->SortedFor(Pattern.get());
        if (Sorted) Opened.assign(static_cast<size_t>(Sorted->nfont), 0);
    }
    uint16_t found = 0;
    for (int i = 0; Sorted && i < Sorted->nfont && found == 0; ++i) {
        if (Opened[size_t(i)] < 0) continue;
        FcPattern* candidate = Sorted->fonts[i];
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, cp))
            continue;
        if (Opened[size_t(i)] == 0) {
            // Colour and bitmap fonts are skipped: glyphs are drawn as grey outlines.
            FcBool colour = FcFalse, scalable = FcTrue;
            FcPatternGetBool(candidate, FC_COLOR, 0, &colour);
            FcPatternGetBool(candidate, FC_SCALABLE, 0, &scalable);
            std::unique_ptr<Face> face;
            if (!colour && scalable && Faces.size() < UINT16_MAX) {
                PatternPtr prepared(FcFontRenderPrepare(Lib->Fontconfig(), Pattern.get(), candidate));
                face = OpenFace(*Lib, ResultOf(prepared.get()), [this](FT_Face) { return Em; });
            }
            if (!face || (!Faces.empty() && face->File == Faces[0]->File)) {
                Opened[size_t(i)] = -1;
                continue;
            }
            Opened[size_t(i)] = static_cast<int32_t>(Faces.size());
            Faces.push_back(std::move(face));
        }
        const auto index = static_cast<uint16_t>(Opened[size_t(i)]);
        if (Faces[index]->Has(cp)) found = index;
    }
    if (FallbackOf.size() >= kMaxCharsRemembered) FallbackOf.clear();
    FallbackOf.emplace(cp, found);
    return found;
}

// The face a character is drawn with: marks and invisible characters stay with the character
// before them where that face can, others take the matched face, else a fallback; a character
// no font has is drawn as the matched face's missing glyph.
uint16_t Font::Impl::FaceFor(uint32_t cp, int32_t previous, hb_unicode_funcs_t* uf) {
    if (previous >= 0 && (IsDefaultIgnorable(cp) || (IsMark(uf, cp) && Faces[size_t(previous)]->Has(cp))))
        return static_cast<uint16_t>(previous);
    if (Faces[0]->Has(cp) || IsDefaultIgnorable(cp)) return 0;
    return FallbackFor(cp);
}

LineLayout Font::Impl::LayOut(std::string_view text) {
    LineLayout out;
    if (!Primary() || text.empty()) return out;
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    std::vector<uint32_t> cps, offsets;
    cps.reserve(text.size());
    offsets.reserve(text.size());
    bool bidi = false;
    for (size_t i = 0; i < text.size();) {
        offsets.push_back(static_cast<uint32_t>(i));
        cps.push_back(DecodeUtf8(text, i));
        bidi = bidi || NeedsBidi(cps.back());
    }
    std::vector<uint16_t> faces(cps.size());
    bool oneFace = true;
    for (size_t i = 0; i < cps.size(); ++i) {
        faces[i] = FaceFor(cps[i], i ? faces[i - 1] : -1, uf);
        oneFace = oneFace && faces[i] == 0;
    }
    std::vector<hb_script_t> scripts;
    ResolveScripts(uf, cps, scripts);
    const bool oneScript = std::all_of(scripts.begin(), scripts.end(), [&](hb_script_t s) { return s == scripts[0]; });

    std::vector<uint8_t> levels;
    if (bidi) ResolveLevels(cps, levels);
    else levels.assign(cps.size(), 0);

    // Runs of one level, script and face, in logical order.
    struct Run {
        size_t Start, End;
    };
    std::vector<Run> runs;
    if (!bidi && oneFace && oneScript) {
        runs.push_back({0, cps.size()});
    } else {
        size_t start = 0;
        for (size_t i = 1; i <= cps.size(); ++i)
            if (i == cps.size() || levels[i] != levels[start] || scripts[i] != scripts[start] || faces[i] != faces[start]) {
                runs.push_back({start, i});
                start = i;
            }
    }
    // Visual order: from the highest level down to the lowest odd one, every sequence of runs
    // at that level or above is reversed.
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (bidi) {
        uint8_t maxLevel = 0, minOdd = UINT8_MAX;
        for (const Run& r : runs) {
            maxLevel = std::max(maxLevel, levels[r.Start]);
            if (levels[r.Start] & 1) minOdd = std::min(minOdd, levels[r.Start]);
        }
        for (int level = maxLevel; level >= minOdd && level > 0; --level)
            for (size_t i = 0; i < order.size();) {
                if (levels[runs[order[i]].Start] < level) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < order.size() && levels[runs[order[j]].Start] >= level) ++j;
                std::reverse(order.begin() + static_cast<ptrdiff_t>(i), order.begin() + static_cast<ptrdiff_t>(j));
                i = j;
            }
    }
    for (size_t index : order) {
        const Run& r = runs[index];
        ShapeRun(cps, r.Start, r.End, faces[r.Start], levels[r.Start] & 1, scripts[r.Start], offsets, out);
    }
    return out;
}

// Shapes cps[start, end) with the whole line as context and appends its glyphs, in visual
// order, at the end of out. Clusters become byte offsets of the line.
void Font::Impl::ShapeRun(std::span<const uint32_t> cps, size_t start, size_t end, uint16_t faceIndex, bool rtl,
                          hb_script_t script, std::span<const uint32_t> offsets, LineLayout& out) {
    const Face& face = *Faces[faceIndex];
    hb_buffer_t* buf = Lib->Buffer.get();
    hb_buffer_clear_contents(buf);
    unsigned flags = HB_BUFFER_FLAG_DEFAULT;
    if (start == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (end == cps.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buf, static_cast<hb_buffer_flags_t>(flags));
    hb_buffer_add_utf32(buf, cps.data(), static_cast<int>(cps.size()), static_cast<unsigned>(start),
                        static_cast<int>(end - start));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (IsRealScript(script)) hb_buffer_set_script(buf, script);
    if (Language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buf, Language);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(face.Hb.get(), buf, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    out.Glyphs.reserve(out.Glyphs.size() + count);
    for (unsigned i = 0; i < count; ++i) {
        const int32_t advance = pos[i].x_advance + static_cast<int32_t>(face.EmboldenAdvance);
        out.Glyphs.push_back({.X = out.Advance + pos[i].x_offset,
                              .Id = info[i].codepoint,
                              .Y = pos[i].y_offset,
                              .Advance = advance,
                              .Offset = pos[i].x_offset,
                              .Cluster = offsets[info[i].cluster],
                              .Face = faceIndex});
        out.Advance += advance;
    }
}

int64_t Font::Measure(std::string_view text) {
    if (text.size() > kMaxExactLineBytes) return FImpl->MeasureLong(text);
    return Layout(text).Advance;
}

const LineLayout& Font::Layout(std::string_view text, int64_t visibleFrom, int64_t visibleTo) {
    Impl& d = *FImpl;
    if (text.size() > kMaxExactLineBytes) {
        d.LayOutWindow(text, visibleFrom, visibleTo);
        return d.Window;
    }
    auto it = d.Layouts.find(text);
    if (it != d.Layouts.end()) return it->second;
    LineLayout layout = d.LayOut(text);
    if (d.Layouts.size() >= kMaxLayouts || d.LayoutGlyphs + layout.Glyphs.size() > kMaxLayoutGlyphs) {
        d.Layouts.clear();
        d.LayoutGlyphs = 0;
    }
    d.LayoutGlyphs += layout.Glyphs.size();
    return d.Layouts.emplace(std::string(text), std::move(layout)).first->second;
}

// ---- long lines ------------------------------------------------------------------------------
// A line too long to lay out whole is measured by the nominal advance of each character (no
// kerning or joining, which cannot matter at that length), and only the characters whose
// advance can reach the visible columns, with an em of room on both sides for ink beyond the
// advance, are laid out, in logical order of the line.

int32_t Font::Impl::NominalAdvance(uint32_t cp) {
    if (cp < 128 && AsciiAdvance[cp] >= 0) return AsciiAdvance[cp];
    if (cp >= 128)
        if (auto it = Advances.find(cp); it != Advances.end()) return it->second;
    int32_t advance = 0;
    if (!IsDefaultIgnorable(cp)) {
        const uint16_t index = Faces[0]->Has(cp) ? 0 : FallbackFor(cp);
        const Face& face = *Faces[index];
        const FT_UInt glyph = FT_Get_Char_Index(face.Ft.get(), cp);
        advance = hb_font_get_glyph_h_advance(face.Hb.get(), glyph) + static_cast<int32_t>(face.EmboldenAdvance);
        advance = std::max(0, advance);
    }
    if (cp < 128) {
        AsciiAdvance[cp] = advance;
    } else {
        if (Advances.size() >= kMaxCharsRemembered) Advances.clear();
        Advances.emplace(cp, advance);
    }
    return advance;
}

// The advance of the character at i, moving i past it.
inline int32_t Font::Impl::NextAdvance(std::string_view text, size_t& i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 128 && AsciiAdvance[b] >= 0) {
        ++i;
        return AsciiAdvance[b];
    }
    return NominalAdvance(DecodeUtf8(text, i));
}

int64_t Font::Impl::MeasureLong(std::string_view text) {
    if (!Primary()) return 0;
    int64_t pen = 0;
    for (size_t i = 0; i < text.size();) pen += NextAdvance(text, i);
    return pen;
}

void Font::Impl::LayOutWindow(std::string_view text, int64_t from, int64_t to) {
    Window = {};
    if (!Primary()) return;
    const int64_t margin = int64_t(Em) + 1;
    const int64_t lo = (std::max(from, INT64_MIN / 256) - margin) * 64;
    const int64_t hi = (std::min(to, INT64_MAX / 256) + margin) * 64;
    size_t first = text.size(), last = text.size();
    int64_t pen = 0, firstPen = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const int32_t advance = NextAdvance(text, i);
        if (first == text.size() && pen + advance > lo) {
            first = at;
            firstPen = pen;
        }
        if (pen >= hi) {
            last = at;
            break;
        }
        pen += advance;
    }
    Window.Advance = pen;
    if (first >= last) return;
    // A window of zero-width characters is cut where a line would be laid out whole.
    if (last - first > kMaxExactLineBytes) {
        last = first + kMaxExactLineBytes;
        while (last > first && (static_cast<uint8_t>(text[last]) & 0xC0) == 0x80) --last;
    }
    LineLayout part = LayOut(text.substr(first, last - first));
    Window.Glyphs = std::move(part.Glyphs);
    for (PlacedGlyph& g : Window.Glyphs) {
        g.X += firstPen;
        g.Cluster += static_cast<uint32_t>(first);
    }
}

// ---- glyphs ----------------------------------------------------------------------------------

const GlyphImage& Font::Glyph(uint16_t faceIndex, uint32_t id, int32_t phase) {
    const Face& face = *FImpl->Faces[faceIndex];
    const GlyphKey key{face.Serial, id, phase};
    GlyphCache& cache = FImpl->Lib->Glyphs;
    if (const GlyphImage* image = cache.Find(key)) return *image;
    return cache.Add(key, Rasterise(face, id, phase));
}

// ---- the engine ------------------------------------------------------------------------------

namespace {
// Distinct specifications kept before the cache starts over.
constexpr size_t kMaxFonts = 64;
std::atomic<bool> gFontconfigShared{false};
}  // namespace

void TextEngine::ShareFontconfig() { gFontconfigShared = true; }

TextEngine& TextEngine::Instance() {
    static TextEngine& engine = ProgramObjects::Instance().Adopt(std::unique_ptr<TextEngine>(new TextEngine));
    return engine;
}

TextEngine::TextEngine() : FLibrary(std::make_unique<Library>()) {}

TextEngine::~TextEngine() {
    FLastSpec = nullptr;
    FLastFont = nullptr;
    FFonts.clear();  // faces go before the library that made them
    FLibrary.reset();
    if (!gFontconfigShared) FcFini();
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

std::vector<LaidGlyph> LayOutLine(const TFontSpec& font, std::string_view text) {
    TextEngine& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    Font& f = engine.FontFor(font);
    std::vector<LaidGlyph> out;
    for (const PlacedGlyph& g : f.Layout(text).Glyphs) out.push_back({g.Id, f.FaceFile(g.Face), g.X, g.Advance, g.Cluster});
    return out;
}

}  // namespace plat::text

}  // namespace orbel
