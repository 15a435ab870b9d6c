#pragma once
// The seam between the text engine and its shaping part (internal to platform_graphics). The
// shaping part is a module of its own (orbel-text.so, platform/graphics/shaping): fontconfig,
// FreeType, HarfBuzz and FriBidi are mapped only when it is loaded, which is when a font, line or
// glyph is asked for that the glyph store did not keep. A start that finds everything there
// maps none of them. Program and module come from one build; kTextModuleVersion, raised whenever
// this header changes, refuses a module of another interface.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/FontMatchCache.h"
#include "platform/graphics/GlyphStore.h"
#include "platform/graphics/TextEngine.h"

namespace orbel {

namespace plat::text {

inline constexpr int kTextModuleVersion = 1;
inline constexpr const char* kTextModuleName = "orbel-text.so";
inline constexpr const char* kCreateShaperSymbol = "orbel_create_text_shaper";

// What a match gave (the font file, the face in it, the synthesis fontconfig asks for), and
// whether it came from the matches kept between runs.
struct MatchResult : CachedMatch {
    bool FromCache = false;
};

// One face of a font as the shaping part opened it: 0 the matched face, then fallbacks.
struct FaceInfo {
    std::string File;
    uint64_t Serial = 0;  // never reused in a run: the glyph cache's key
    StoredFace Stored;    // how the glyph store knows it
};

// A font's faces, opened: lines laid out in them and glyphs rasterised from them.
class ShapedFont {
public:
    virtual ~ShapedFont() = default;
    virtual size_t FaceCount() const = 0;
    virtual const FaceInfo& FaceAt(size_t face) const = 0;
    // A line of at most kMaxExactLineBytes laid out whole.
    virtual LineLayout LayOut(std::string_view text) = 0;
    // A longer line: its advance by nominal advances, and the part of it that can reach the
    // pixel columns [from, to).
    virtual int64_t MeasureLong(std::string_view text) = 0;
    virtual LineLayout LayOutWindow(std::string_view text, int64_t from, int64_t to) = 0;
    virtual GlyphImage Rasterise(uint16_t face, uint32_t id, int32_t phase) = 0;
};

// A font as it was opened. Font is null when the matched file does not open as a font; Sized
// says whether the em and metrics came from its design before that.
struct OpenedFont {
    std::unique_ptr<ShapedFont> Font;
    bool Sized = false;
    int32_t Em = 0;
    LineMetrics Metrics;
};

// The shaping part: fontconfig's matching, and fonts opened for shaping and rasterising.
class Shaper {
public:
    virtual ~Shaper() = default;
    // The text libraries as loaded: the module's file, each library's file with its stamp, and
    // their versions. What was kept between runs holds only while this does (TextLibrary.h).
    virtual std::string Libraries() = 0;
    // What fontconfig matches for the families asked for (in order) and the font's style and
    // language; nothing when fontconfig cannot be read or matches no file. keep says whether the
    // match may be kept between runs.
    virtual std::optional<CachedMatch> Match(std::span<const std::string_view> families, const TFontSpec& font,
                                             bool* keep) = 0;
    // What fontconfig's configuration was read from, for the stamps of the matches it makes.
    virtual const std::vector<FileStamp>& Dependencies() = 0;
    // Opens a match at em (0: the em the font's Height asks of the face's design); the matched
    // face gets serial.
    virtual OpenedFont Open(const TFontSpec& font, const MatchResult& match, int32_t em, uint64_t serial) = 0;
    // Another library of the process uses fontconfig too: it is left as it is at the end.
    virtual void ShareFontconfig() = 0;
};

// The module's entry point. nextSerial is the engine's counter of face serials, which the
// module's fallback faces take theirs from. Null when the version differs, and then why says so.
using CreateShaperFn = Shaper* (*)(int version, uint64_t* nextSerial, std::string* why);

}  // namespace plat::text

}  // namespace orbel
