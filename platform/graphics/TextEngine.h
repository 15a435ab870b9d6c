#pragma once
// The text engine behind DrawTextA (internal to platform_graphics): a font given by its attributes is
// matched with fontconfig, opened with FreeType at its pixel size, shaped with HarfBuzz and
// rasterised to grayscale coverage. Those libraries are mapped only with the shaping module
// (TextModule.h), loaded when something is asked for that earlier runs did not keep. A line is split into runs by direction (the bidirectional
// algorithm of FriBidi), script and font; characters the matched face lacks come from the next
// font of fontconfig's sorted list that has them, looked up only when such a character turns
// up. Caches keep repeated drawing cheap, each of them bounded:
//   font attributes -> font                              (TextEngine)
//   font + line     -> laid-out line                     (LoadedFont)
//   font + character -> fallback face                    (LoadedFont)
//   face + glyph + sub-pixel phase -> coverage bitmap   (GlyphCache, least recently used first out)
// Fonts (their em and metrics), short lines and small glyphs are also kept between runs
// (GlyphStore): a start that finds them there opens no font file, shapes nothing and rasterises
// nothing, and does not load the shaping module. Everything is freed when the engine is
// destroyed at program exit.
//
// Where each part lives:
//   TextEngine.cpp      the engine and its fonts          TextLibrary.*    what every font shares
//   FontMatching.*      attributes to a font file, sizes  FontMatchCache.* matches kept between runs
//   LoadedFont.cpp      a font, its metrics and caches    GlyphCache.*     rasterised glyphs
//   GlyphStore.*        what is kept between runs         CacheFiles.*     the cache files' folder
//   TextModule.h        the seam to the shaping module    VisualOrder.*    runs in visual order
//   TextDrawing.*       DrawTextA and measuring
// and in the shaping module (shaping/):
//   ShapingLibrary.*    FreeType, fontconfig, buffers     FontQuery.*      fontconfig's matching
//   FontFace.*          one font file at a size, glyphs   ShapingFont.*    a font's faces
//   FontFallback.cpp    the face of each character        TextRuns.*       scripts and directions
//   LineShaping.cpp     laying out a line                 LongLines.cpp    lines too long to lay out whole
//   TextModule.cpp      the module's entry point
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Gdi.h"

namespace orbel {

namespace plat::text {

struct Library;  // what every font shares (TextLibrary.h)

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
    bool operator==(const LineMetrics&) const = default;
};

// One glyph of a laid-out line, in visual order. Positions and advances are in 1/64 pixel from
// the line's start; X is wide so that no caption, however long, overflows it.
struct PlacedGlyph {
    int64_t X = 0;         // where the glyph is drawn: its pen position plus its offset
    uint32_t Id = 0;
    int32_t Y = 0;         // upwards
    int32_t Advance = 0;
    int32_t Offset = 0;    // X minus the pen position
    uint32_t Cluster = 0;  // byte offset of the first character of the glyph's cluster
    uint16_t Face = 0;     // index into the font's faces: 0 the matched face, then fallbacks
    bool operator==(const PlacedGlyph&) const = default;
};

// A line laid out in visual order. For a line too long to lay out whole, Glyphs covers only the
// part asked for and Advance reaches to that part's end (LoadedFont::Measure gives the whole width).
struct LineLayout {
    std::vector<PlacedGlyph> Glyphs;
    int64_t Advance = 0;  // 1/64 pixel
    int32_t Width() const;
    bool operator==(const LineLayout&) const = default;
};

// The width in whole pixels of an advance in 1/64 pixel (rounded up), limited to a quarter of
// the 32-bit range so that positions derived from it cannot overflow.
int32_t PixelWidth(int64_t advance);

// A rasterised glyph: coverage 0..255, Width x Height, rows top first. Left and Top place its
// top-left pixel relative to the pen position on the baseline (Top counts upwards).
struct GlyphImage {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Coverage;
    bool operator==(const GlyphImage&) const = default;
};

// Lines longer than this (in bytes of UTF-8) are measured by nominal advances and laid out
// only around the part that can be seen; shorter ones are laid out whole.
inline constexpr size_t kMaxExactLineBytes = 16 * 1024;

// A font loaded for drawing: the face its attributes match at their pixel size, fallback
// faces for characters that face lacks, laid-out lines and their glyphs.
class LoadedFont {
public:
    // Matches and opens the font; a font without a usable face shapes nothing but keeps
    // estimated metrics, so layout still works.
    LoadedFont(Library& lib, const TFontSpec& font);
    ~LoadedFont();
    LoadedFont(const LoadedFont&) = delete;
    LoadedFont& operator=(const LoadedFont&) = delete;

    const LineMetrics& Metrics() const { return FMetrics; }
    const std::string& File() const { return FFile; }
    uint8_t Style() const { return FStyle; }
    // The pixel size of the em; ink of a glyph lies within about one em of its advance.
    int32_t Em() const { return FEm; }
    // The advance of a line (text already free of prefixes and control characters).
    int64_t Measure(std::string_view text);
    // The glyphs of a line. A long line is laid out only where it can reach the pixel columns
    // [visibleFrom, visibleTo) counted from the line's start; the result stays valid until the
    // next call on this font.
    const LineLayout& Layout(std::string_view text, int64_t visibleFrom = INT64_MIN / 4,
                             int64_t visibleTo = INT64_MAX / 4);
    // The coverage of a glyph of one of the font's faces placed at phase/kSubpixelPhases of a
    // pixel; valid until the next call.
    const GlyphImage& Glyph(uint16_t face, uint32_t id, int32_t phase);
    // The file of one of the font's faces (0: the matched face).
    const std::string& FaceFile(uint16_t face) const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
    LineMetrics FMetrics;
    std::string FFile;
    uint8_t FStyle = 0;
    int32_t FEm = 0;
};

// The process-wide engine. Callers hold Lock() while they use a LoadedFont or what it returned.
class TextEngine {
public:
    static TextEngine& Instance();
    ~TextEngine();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock(FMutex); }
    LoadedFont& FontFor(const TFontSpec& font);

    // Another library of the process uses fontconfig too (a host toolkit's text rendering): the
    // engine then leaves fontconfig as it is when it goes, since fontconfig's teardown would pull
    // the caches from under that library, which still holds them at exit.
    static void ShareFontconfig();

    // Writes what the glyph store gained since it was last written, at most once a minute, when
    // the engine exists. The loop calls it when it is about to wait: what a start drew is kept
    // for the next start once it is on screen, even when the program is then killed or loses its
    // display and never reaches its end.
    static void KeepForNextStart();

private:
    TextEngine();
    struct SpecHash {
        size_t operator()(const TFontSpec& s) const noexcept;
    };

    std::mutex FMutex;
    std::unique_ptr<Library> FLibrary;
    std::unordered_map<TFontSpec, std::unique_ptr<LoadedFont>, SpecHash> FFonts;
    const TFontSpec* FLastSpec = nullptr;  // key of the last font found, for the common repeat
    LoadedFont* FLastFont = nullptr;
};

// What a line becomes, for tests and tools: each glyph in visual order with the file of its face.
struct LaidGlyph {
    uint32_t Id = 0;
    std::string File;
    int64_t X = 0;         // 1/64 pixel from the line's start
    int32_t Advance = 0;   // 1/64 pixel
    uint32_t Cluster = 0;  // byte offset in text
};
std::vector<LaidGlyph> LayOutLine(const TFontSpec& font, std::string_view text);

// The families tried, in order, for a face name that is not installed on this system; empty
// when the name has no substitutes.
std::vector<std::string_view> SubstituteFamilies(std::string_view name);
// The fontconfig language for a character set; empty for the default and ANSI sets.
std::string_view CharsetLanguage(uint8_t charset);

}  // namespace plat::text

}  // namespace orbel
