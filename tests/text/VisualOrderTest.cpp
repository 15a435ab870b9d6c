// The visual order of a line's runs from their embedding levels, without fonts or shaping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/VisualOrder.h"

namespace {

using orbel::plat::text::VisualOrder;

// From the highest level down to the lowest odd one, every unbroken stretch of runs at that level
// or above is reversed. For {0, 1, 2, 2, 1, 0}, level 2 swaps runs 2 and 3, giving 0 1 3 2 4 5;
// level 1 then reverses the middle four, giving 0 4 2 3 1 5. With levels {0, 2, 2, 0} there is no
// odd level, so nothing moves.
TEST(VisualOrderTest, ReversesEachLevelDownToTheLowestOdd) {
    const struct {
        const char* what;
        std::vector<uint8_t> levels;  // of the runs, in logical order
        std::vector<size_t> order;    // the runs from left to right
    } cases[] = {
        {"no runs", {}, {}},
        {"one left-to-right run", {0}, {0}},
        {"left-to-right runs keep their order", {0, 0, 0}, {0, 1, 2}},
        {"one right-to-left run", {1}, {0}},
        {"right-to-left runs side by side", {1, 1}, {1, 0}},
        {"a right-to-left run inside left to right", {0, 1, 0}, {0, 1, 2}},
        {"two right-to-left runs inside left to right", {0, 1, 1, 0}, {0, 2, 1, 3}},
        {"right-to-left groups apart", {1, 1, 0, 1, 1}, {1, 0, 2, 4, 3}},
        {"single right-to-left runs apart", {1, 0, 1}, {0, 1, 2}},
        {"a number inside right to left", {1, 2, 1}, {2, 1, 0}},
        {"two numbers' runs inside right to left", {1, 2, 2, 1}, {3, 1, 2, 0}},
        {"right to left with numbers inside left to right", {0, 1, 2, 2, 1, 0}, {0, 4, 2, 3, 1, 5}},
        {"numbers around a right-to-left run", {2, 1, 2}, {2, 1, 0}},
        {"an even embedding only: nothing turns", {0, 2, 2, 0}, {0, 1, 2, 3}},
        {"three levels deep", {1, 2, 3, 3, 2, 1}, {5, 1, 3, 2, 4, 0}},
    };
    // Entries of order are logical indices, so order[0] is the run drawn leftmost.
    for (const auto& c : cases) EXPECT_EQ(VisualOrder(c.levels), c.order) << c.what;
}

}  // namespace
