#pragma once
// Exact pixel checks for the primitive tests: every pixel of a surface is compared with what a
// test expects there, and a miss is reported with its position, both values, and where it lies
// relative to the rectangle under test (its outermost ring, which must be covered, or the ring
// just outside it, which must stay untouched).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/graphics/Surface.h"

using namespace orbel;

namespace orbel_test {

using plat::Pixel;

// What the surfaces are filled with before drawing: alpha not 0, so that it differs from
// anything an opaque primitive writes.
inline constexpr Pixel kBackground = 0xA5123456;

inline std::string Hex(Pixel p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", p);
    return buf;
}

inline const char* ZoneName(const TRect& r, int32_t x, int32_t y) {
    const bool in = r.Contains({x, y});
    TRect inner = r, outer = r;
    InflateRect(&inner, -1, -1);
    InflateRect(&outer, 1, 1);
    if (in) return inner.Contains({x, y}) ? "interior" : "covered ring";
    return outer.Contains({x, y}) ? "untouched ring" : "far outside";
}

using Expectation = std::function<Pixel(int32_t x, int32_t y)>;

// Compares every pixel of s with expected(x, y); r names the rectangle under test for messages.
inline testing::AssertionResult EveryPixel(const plat::Surface& s, const TRect& r, const Expectation& expected) {
    int misses = 0;
    std::string report;
    for (int32_t y = 0; y < s.Height(); ++y)
        for (int32_t x = 0; x < s.Width(); ++x) {
            const Pixel want = expected(x, y), got = s.At(x, y);
            if (got == want) continue;
            if (++misses <= 5)
                report += "\n  (" + std::to_string(x) + ", " + std::to_string(y) + ") " + ZoneName(r, x, y) +
                          ": got " + Hex(got) + ", want " + Hex(want);
        }
    if (misses == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << misses << " pixel(s) differ" << report;
}

// Every pixel inside covered has colour, every other one is still the background.
inline testing::AssertionResult OnlyRectPainted(const plat::Surface& s, const TRect& covered, Pixel colour) {
    return EveryPixel(s, covered, [&](int32_t x, int32_t y) { return covered.Contains({x, y}) ? colour : kBackground; });
}

}  // namespace orbel_test
