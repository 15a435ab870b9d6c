#pragma once
// Rasterised glyphs kept between runs (internal to platform_graphics): the small glyphs a user
// interface draws are read back at the next start instead of being hinted and rasterised again,
// which is most of what drawing its first frame costs.
//
// The file ("glyphs" in the cache folder, see CacheFiles.h) is binary: a magic line, the
// rasteriser it was made with (FreeType's version and the properties set for it), the faces
// (their key and a stamp of the font file), the glyphs, and a checksum. A different rasteriser
// throws the whole file away; a face whose file changed loses its glyphs. Read back, the file is
// treated as hostile: every count, size and index is checked, and anything wrong means there is
// no file.
#include <cstddef>
#include <cstdint>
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
};

struct GlyphStoreData {
    std::string Rasteriser;
    std::vector<StoredFace> Faces;
    std::vector<StoredGlyph> Glyphs;  // oldest first
};

// Bounds on what the file may hold; larger glyphs are not kept.
inline constexpr size_t kMaxGlyphStoreBytes = 1u << 20;
inline constexpr size_t kMaxStoredFaces = 64;
inline constexpr size_t kMaxStoredGlyphs = 8192;
inline constexpr int32_t kMaxStoredGlyphSide = 64;
inline constexpr size_t kMaxStoredField = 4096;

std::string SerializeGlyphs(const GlyphStoreData& data);
// The data of a file's bytes; nothing when any part is malformed, out of range or fails the checksum.
std::optional<GlyphStoreData> ParseGlyphs(std::string_view bytes);

// The store as the text engine uses it: read on the first lookup, added to as glyphs are
// rasterised, written back once (at the engine's end) when something was added.
class GlyphStore {
public:
    GlyphStore() = default;  // no file
    GlyphStore(std::string path, std::string rasteriser) : FPath(std::move(path)) { FData.Rasteriser = std::move(rasteriser); }

    const GlyphImage* Find(const StoredFace& face, uint32_t id, int32_t phase);
    void Add(const StoredFace& face, uint32_t id, int32_t phase, const GlyphImage& image);
    // Writes the file when glyphs were added; false when that failed.
    bool Save();

private:
    static uint64_t KeyOf(size_t face, uint32_t id, int32_t phase) {
        return (uint64_t(face) << 40) ^ (uint64_t(id) << 8) ^ uint64_t(uint8_t(phase));
    }
    void Load();
    // Past the bounds, the oldest glyphs go, down to half of them: a long run drawing many
    // glyphs holds no more than the file may.
    void Trim();
    // The lookup of each glyph and the bytes held, made anew from the glyphs.
    void Reindex();
    // The face's index when the file holds it with the same stamp; -1 otherwise.
    int32_t FaceIndex(const StoredFace& face);

    std::string FPath;
    GlyphStoreData FData;
    bool FLoaded = false;
    bool FAdded = false;
    size_t FBytes = 0;  // of the glyphs held, as the file would hold them
    std::unordered_map<std::string, int32_t> FFaceOf;        // key -> index, -1: stale or absent
    std::vector<bool> FStale;                                // by face index
    std::unordered_map<uint64_t, size_t> FGlyphOf;           // KeyOf -> index into FData.Glyphs
};

}  // namespace plat::text

}  // namespace orbel
