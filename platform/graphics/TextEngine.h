#pragma once
// The text engine behind DrawTextA (internal to platform_graphics): a font given by its attributes is
// matched with fontconfig, opened with FreeType at its pixel size, shaped with HarfBuzz and
// rasterised to grayscale coverage. Three caches keep repeated drawing cheap:
//   font attributes -> font        (TextEngine)
//   font + text   -> shaped run       (Font, bounded)
//   font + glyph + sub-pixel phase -> coverage bitmap (Font)
// Everything is freed when the engine is destroyed at program exit.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Gdi.h"

namespace plat::text {

struct Library;  // FreeType, fontconfig and the shaping buffer, shared by every font

// Pixels are split in this many horizontal positions when glyphs are placed; each position
// has its own cached bitmap.
inline constexpr int32_t kSubpixelPhases = 4;

// Vertical metrics of a font in whole pixels. Rows are counted from the top of the line cell.
struct LineMetrics {
    int32_t Ascent = 0;       // cell top to baseline
    int32_t Descent = 0;      // baseline to cell bottom
    int32_t Height = 0;       // Ascent + Descent
    int32_t UnderlineRow = 0; // row of the one-pixel underline
    int32_t StrikeRow = 0;    // row of the one-pixel strike-out line
};

// One glyph of a shaped run; positions and advances in 1/64 pixel from the run's start.
struct ShapedGlyph {
    uint32_t Id = 0;
    int32_t X = 0;
    int32_t Y = 0;         // upwards
    int32_t Advance = 0;
    uint32_t Cluster = 0;  // byte offset of the glyph's first character in the shaped text
};

struct ShapedRun {
    std::vector<ShapedGlyph> Glyphs;
    int32_t Advance = 0;  // 1/64 pixel
    // The run's width in whole pixels (the advance rounded up).
    int32_t Width() const { return (Advance + 63) / 64; }
};

// A rasterised glyph: coverage 0..255, Width x Height, rows top first. Left and Top place its
// top-left pixel relative to the pen position on the baseline (Top counts upwards).
struct GlyphImage {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Coverage;
};

class Font {
public:
    // Matches and opens the font; a font without a usable face shapes nothing but keeps
    // estimated metrics, so layout still works.
    Font(Library& lib, const TFontSpec& font);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const LineMetrics& Metrics() const { return FMetrics; }
    const std::string& File() const { return FFile; }
    uint8_t Style() const { return FStyle; }
    // The run of glyphs for text (already free of prefixes and control characters).
    const ShapedRun& Shape(std::string_view text);
    // The coverage of a glyph placed at phase/kSubpixelPhases of a pixel.
    const GlyphImage& Glyph(uint32_t id, int32_t phase);

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    LineMetrics FMetrics;
    std::string FFile;
    uint8_t FStyle = 0;
};

// The process-wide engine. Callers hold Lock() while they use a Font or what it returned.
class TextEngine {
public:
    static TextEngine& Instance();
    ~TextEngine();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock(FMutex); }
    Font& FontFor(const TFontSpec& font);

private:
    TextEngine();
    struct SpecHash {
        size_t operator()(const TFontSpec& s) const noexcept;
    };

    std::mutex FMutex;
    std::unique_ptr<Library> FLibrary;
    std::unordered_map<TFontSpec, std::unique_ptr<Font>, SpecHash> FFonts;
    const TFontSpec* FLastSpec = nullptr;  // key of the last font found, for the common repeat
    Font* FLastFont = nullptr;
};

// The families tried, in order, for a face name that is not installed on this system; empty
// when the name has no substitutes.
std::vector<std::string_view> SubstituteFamilies(std::string_view name);
// The fontconfig language for a character set; empty for the default and ANSI sets.
std::string_view CharsetLanguage(uint8_t charset);

}  // namespace plat::text
