#pragma once
// What text drawing made, kept between runs (internal to platform_graphics): the small glyphs a
// user interface draws, the fonts it loaded (their em and line metrics) and its short lines as
// laid out. At the next start they are read back instead of opening font files, shaping and
// rasterising again, which is most of what drawing the first frame costs.
//
// The file ("glyphs" in the cache folder, see CacheFiles.h) is binary: a magic line, the text
// libraries it was made with (their versions and the properties set for them), the faces (their
// key and a stamp of the font file), the glyphs, the fonts, the lines, and a checksum. Other
// libraries throw the whole file away; a face whose file changed loses its glyphs, fonts and
// lines. Read back, the file is treated as hostile: every count, size, index and position is
// checked, and anything wrong means there is no file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/FontMatchCache.h"
#include "platform/graphics/TextEngine.h"

namespace orbel {

namespace plat::text {

// A face as the store knows it: what it is (file, face in it, synthesis, size) and its file's stamp.
struct StoredFace {
    std::string Key;
    FileStamp Stamp;
    bool operator==(const StoredFace&) const = default;
};

struct StoredGlyph {
    uint16_t Face = 0;  // index into the faces
    uint32_t Id = 0;
    uint8_t Phase = 0;
    GlyphImage Image;
    bool operator==(const StoredGlyph&) const = default;
};

// A font as the engine loaded it: the attributes asked for (AttributesKey), the face they
// matched and what that face's design made of them.
struct StoredFont {
    std::string Attributes;
    uint16_t Face = 0;  // index into the faces
    int32_t Em = 0;
    LineMetrics Metrics;
    bool operator==(const StoredFont&) const = default;
};

// A short line of one font laid out in that font's matched face alone (every glyph's Face is 0).
struct StoredLine {
    uint16_t Font = 0;  // index into the fonts
    std::string Text;
    LineLayout Layout;
    bool operator==(const StoredLine&) const = default;
};

struct GlyphStoreData {
    std::string Rasteriser;  // the text libraries' record; empty while it is not known
    std::vector<StoredFace> Faces;
    std::vector<StoredGlyph> Glyphs;  // oldest first
    std::vector<StoredFont> Fonts;
    std::vector<StoredLine> Lines;    // oldest first
    bool operator==(const GlyphStoreData&) const = default;
};

// Bounds on what the file may hold; larger glyphs and longer lines are not kept. Lines take at
// most their own share of the file.
inline constexpr size_t kMaxGlyphStoreBytes = 1u << 20;
inline constexpr size_t kMaxStoredFaces = 64;
inline constexpr size_t kMaxStoredGlyphs = 8192;
inline constexpr int32_t kMaxStoredGlyphSide = 64;
inline constexpr size_t kMaxStoredField = 4096;
inline constexpr size_t kMaxStoredFonts = 64;
inline constexpr size_t kMaxStoredLines = 1024;
inline constexpr size_t kMaxStoredLineText = 256;
inline constexpr size_t kMaxStoredLineGlyphs = 256;
inline constexpr size_t kMaxStoredLineBytes = 256 * 1024;
// Positions and advances of stored lines, in 1/64 pixel, stay within this of 0.
inline constexpr int64_t kMaxStoredPosition = int64_t(1) << 30;

// The key of a font's attributes in the file.
std::string AttributesKey(const TFontSpec& font);

std::string SerializeGlyphs(const GlyphStoreData& data);
// The data of a file's bytes; nothing when any part is malformed, out of range or fails the checksum.
std::optional<GlyphStoreData> ParseGlyphs(std::string_view bytes);

// The store as the text engine uses it: read on the first lookup, added to as glyphs are
// rasterised, written back when something was added: when the loop waits (at most once a
// minute, TextEngine::KeepForNextStart) and at the engine's end.
class GlyphStore {
public:
    GlyphStore() = default;  // no file
    // The file at path, used when its record of the text libraries holds (TextLibrary.h).
    GlyphStore(std::string path, std::function<bool(std::string_view)> librariesHold)
        : FPath(std::move(path)), FLibrariesHold(std::move(librariesHold)) {}

    // The text libraries are loaded and this is their record. What the file holds was made with
    // them, or there is nothing yet; otherwise (they changed while the program started) the store
    // is not used again in this run. Nothing is added before this.
    void Confirm(const std::string& libraries);

    const GlyphImage* Find(const StoredFace& face, uint32_t id, int32_t phase);
    void Add(const StoredFace& face, uint32_t id, int32_t phase, const GlyphImage& image);

    // The font kept for attributes whose match is face (same key, file unchanged); -1 when none.
    // The key of a face depends on its em, which the font gives: keyFor makes it from the em.
    int32_t FindFont(std::string_view attributes, const std::function<StoredFace(int32_t em)>& keyFor);
    const StoredFont& Font(int32_t index) const { return FData.Fonts[size_t(index)]; }
    // Keeps a font (replacing what was kept for its attributes, and that one's lines); its index,
    // or -1 when it cannot be kept.
    int32_t AddFont(std::string_view attributes, const StoredFace& face, int32_t em, const LineMetrics& metrics);
    // A line of a kept font; nothing when it was not kept.
    const LineLayout* FindLine(int32_t font, std::string_view text) const;
    // Keeps a line of a kept font when it is short and laid out in the font's matched face alone.
    void AddLine(int32_t font, std::string_view text, const LineLayout& layout);

    // Writes the file when something was added since it was last written; false when that failed.
    bool Save();
    bool Gained() const { return FAdded; }

private:
    static uint64_t KeyOf(size_t face, uint32_t id, int32_t phase) {
        return (uint64_t(face) << 40) ^ (uint64_t(id) << 8) ^ uint64_t(uint8_t(phase));
    }
    bool Usable() const { return !FPath.empty(); }
    void Load();
    // Past the bounds, the oldest glyphs (or lines) go, down to half of them: a long run drawing
    // many glyphs holds no more than the file may.
    void Trim();
    void TrimLines();
    // The lookups of glyphs and lines and the bytes they hold, made anew.
    void Reindex();
    // The face's index when the file holds it with the same stamp; -1 otherwise.
    int32_t FaceIndex(const StoredFace& face);
    // The face's index, added when the file does not hold it yet; -1 when it cannot be kept.
    int32_t FaceSlot(const StoredFace& face);

    std::string FPath;
    std::function<bool(std::string_view)> FLibrariesHold;
    GlyphStoreData FData;
    bool FLoaded = false;
    bool FAdded = false;
    size_t FBytes = 0;      // of the glyphs held, as the file would hold them
    size_t FLineBytes = 0;  // of the lines held
    std::unordered_map<std::string, int32_t> FFaceOf;        // key -> index, -1: stale or absent
    std::vector<bool> FStale;                                // by face index
    std::unordered_map<uint64_t, size_t> FGlyphOf;           // KeyOf -> index into FData.Glyphs
    std::unordered_map<std::string, size_t> FLineOf;         // LineKey -> index into FData.Lines
    std::unordered_map<std::string, int32_t> FFontOf;        // attributes -> index into FData.Fonts
};

}  // namespace plat::text

}  // namespace orbel
