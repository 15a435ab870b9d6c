#pragma once
// A font as the shaping module opens it (internal to the module): its faces, laid out and
// rasterised. Its parts live in ShapingFont.cpp (opening, rasterising), FontFallback.cpp (the face
// of each character), LineShaping.cpp (laying out a line) and LongLines.cpp (lines too long to
// lay out whole).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/TextModule.h"
#include "platform/graphics/shaping/FontFace.h"
#include "platform/graphics/shaping/ShapingLibrary.h"

namespace orbel {

namespace plat::text {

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

class ShapingFont final : public ShapedFont {
public:
    // The font's matched face opened at em (0: the em its Height asks of the face's design), with
    // serial (see Shaper::Open).
    static OpenedFont Open(ShapingLibrary& lib, const TFontSpec& font, const MatchResult& match, int32_t em,
                           uint64_t serial);

    size_t FaceCount() const override { return Faces.size(); }
    const FaceInfo& FaceAt(size_t face) const override { return Faces[face]->Info; }
    LineLayout LayOut(std::string_view text) override;
    int64_t MeasureLong(std::string_view text) override;
    LineLayout LayOutWindow(std::string_view text, int64_t from, int64_t to) override;
    GlyphImage Rasterise(uint16_t face, uint32_t id, int32_t phase) override;

private:
    ShapingFont() = default;

    ShapingLibrary* Lib = nullptr;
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

    std::array<int32_t, 128> AsciiAdvance{};
    std::unordered_map<uint32_t, int32_t> Advances;  // nominal advances of other characters

    // FontFallback.cpp
    uint16_t FallbackFor(uint32_t cp);
    uint16_t FaceFor(uint32_t cp, int32_t previous, hb_unicode_funcs_t* uf);
    void ChooseFaces(LineChars& line);

    // LineShaping.cpp
    void ShapeRun(const LineChars& line, const Run& run, LineLayout& out);

    // LongLines.cpp
    int32_t NominalAdvance(uint32_t cp);
    int32_t NextAdvance(std::string_view text, size_t& i);
};

}  // namespace plat::text

}  // namespace orbel
