/*
 * Charges each inserted glyph to a byte total and, when an insertion would pass a bound, first
 * sweeps out the least recently used glyphs.
 */
#include "platform/graphics/GlyphCache.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orbel {

namespace plat::text {

const GlyphImage& GlyphCache::Add(const GlyphKey& key, GlyphImage image) {
    const size_t cost = CostOf(image);
    // Sweeping before the insertion keeps the new glyph out of it; references returned earlier may
    // dangle afterwards.
    if (FBytes + cost > kGlyphCacheBytes || FEntries.size() >= kGlyphCacheEntries) Evict(cost);
    FBytes += cost;
    Entry& e = FEntries[key];
    e.Image = std::move(image);
    e.LastUse = ++FTick;
    return e.Image;
}

void GlyphCache::Evict(size_t incoming) {
    std::vector<std::pair<uint64_t, GlyphKey>> byAge;
    byAge.reserve(FEntries.size());
    for (const auto& [key, e] : FEntries) byAge.emplace_back(e.LastUse, key);
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [age, key] : byAge) {
        // Stops at 8 MiB, the incoming glyph included, and under 32768 entries; a glyph costing
        // over 8 MiB empties the cache.
        if (FBytes + incoming <= kGlyphCacheBytes / 2 && FEntries.size() < kGlyphCacheEntries / 2) break;
        auto it = FEntries.find(key);
        FBytes -= CostOf(it->second.Image);
        FEntries.erase(it);
    }
}

}  // namespace plat::text

}  // namespace orbel
