#pragma once
// The visual order of a line's runs (internal to platform_graphics).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orbel {

namespace plat::text {

// The order in which runs are shown from left to right, as indices into levels, which holds
// the bidirectional embedding level of each run in logical order. From the highest level down
// to the lowest odd one, every sequence of runs at that level or above is reversed; runs of a
// line without odd levels keep their order.
std::vector<size_t> VisualOrder(std::span<const uint8_t> levels);

}  // namespace plat::text

}  // namespace orbel
