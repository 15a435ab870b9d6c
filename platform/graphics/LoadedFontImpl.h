#pragma once
// The inside of a loaded font (internal to platform_graphics), shared by the files that hold its
// parts: LoadedFont.cpp (the font and its caches), FontFallback.cpp (the face of each
// character), LineShaping.cpp (laying out a line) and LongLines.cpp (lines too long to lay out
// whole).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/FontFace.h"
#include "platform/graphics/FontLibrary.h"
#include "platform/graphics/FontMatching.h"
#include "platform/graphics/TextEngine.h"

namespace orbel {

namespace plat::text {

// Laid-out lines kept per font before the cache starts over; a user interface draws a few
// dozen. The glyph bound keeps long lines from filling it.
inline constexpr size_t kMaxLayouts = 512;
inline constexpr size_t kMaxLayoutGlyphs = 1u << 16;
// Characters whose fallback or advance is remembered before those caches start over.
inline constexpr size_t kMaxCharsRemembered = 1u << 16;

// A line's characters and what its runs are cut by, one entry per character in logical order.
struct LineChars {
    std::vector<uint32_t> Cps;
    std::vector<uint32_t> Offsets;  // byte offset of each character in the line
    std::vector<uint16_t> Faces;    // index into the font's faces
    std::vector<hb_script_t> Scripts;
    std::vector<uint8_t> Levels;    // bidirectional embedding levels
    bool Bidi = false;              // some character can make the line other than left to right
};

// Characters [Start, End) of a line, of one level, script and face.
struct Run {
    size_t Start = 0;
    size_t End = 0;
};

struct LoadedFont::Impl {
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

    // A font the glyph store kept from an earlier run gives its metrics, lines and glyphs from
    // there: its matched face opens only when something the store lacks is asked for.
    int32_t Kept = -1;       // the font's index in the store; -1: not kept
    bool Deferred = false;   // the matched face is known but not opened yet
    MatchResult DeferredMatch;
    uint64_t DeferredSerial = 0;
    StoredFace DeferredStored;
    // Opens the matched face if it was deferred; false when it does not open.
    bool OpenDeferred();

    // FontFallback.cpp
    uint16_t FallbackFor(uint32_t cp);
    uint16_t FaceFor(uint32_t cp, int32_t previous, hb_unicode_funcs_t* uf);
    void ChooseFaces(LineChars& line);

    // LineShaping.cpp
    LineLayout LayOut(std::string_view text);
    void ShapeRun(const LineChars& line, const Run& run, LineLayout& out);

    // LongLines.cpp
    int32_t NominalAdvance(uint32_t cp);
    int32_t NextAdvance(std::string_view text, size_t& i);
    int64_t MeasureLong(std::string_view text);
    void LayOutWindow(std::string_view text, int64_t from, int64_t to);
};

}  // namespace plat::text

}  // namespace orbel
