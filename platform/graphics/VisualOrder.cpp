/*
 * Turns the embedding levels of runs into their left-to-right order by repeated reversal of an
 * index list, leaving the levels themselves untouched.
 */
#include "platform/graphics/VisualOrder.h"

#include <algorithm>

namespace orbel {

namespace plat::text {

std::vector<size_t> VisualOrder(std::span<const uint8_t> levels) {
    std::vector<size_t> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    uint8_t maxLevel = 0, minOdd = UINT8_MAX;
    for (uint8_t level : levels) {
        maxLevel = std::max(maxLevel, level);
        if (level & 1) minOdd = std::min(minOdd, level);
    }
    // With levels 0 1 2 2 0, level 2 gives 0 1 3 2 4, then level 1 gives 0 2 3 1 4. Without an odd
    // level minOdd stays 255 and nothing is reversed.
    for (int level = maxLevel; level >= minOdd && level > 0; --level)
        for (size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && levels[order[j]] >= level) ++j;
            std::reverse(order.begin() + static_cast<ptrdiff_t>(i), order.begin() + static_cast<ptrdiff_t>(j));
            i = j;
        }
    return order;
}

}  // namespace plat::text

}  // namespace orbel
