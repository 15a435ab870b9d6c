#pragma once
// The glyph cache of the text engine (internal to platform_graphics).
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/graphics/TextEngine.h"

namespace orbel {

namespace plat::text {

// Coverage bytes the glyph cache keeps before it drops the glyphs used longest ago. A control's
// caption needs a few kilobytes; one glyph at the largest size needs about a megabyte.
inline constexpr size_t kGlyphCacheBytes = 16u << 20;
inline constexpr size_t kGlyphCacheEntries = 1u << 16;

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

    const GlyphImage& Add(const GlyphKey& key, GlyphImage image);
    size_t Bytes() const { return FBytes; }

private:
    struct Entry {
        GlyphImage Image;
        uint64_t LastUse = 0;
    };

    static size_t CostOf(const GlyphImage& g) { return g.Coverage.size() + sizeof(Entry) + 2 * sizeof(void*); }
    void Evict(size_t incoming);

    std::unordered_map<GlyphKey, Entry, GlyphKeyHash> FEntries;
    size_t FBytes = 0;
    uint64_t FTick = 0;
};

}  // namespace plat::text

}  // namespace orbel
