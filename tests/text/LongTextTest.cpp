// Text far larger than what shows it: a line too long to lay out whole is laid out only where
// it can be seen, and yet looks and measures like the whole line.
#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"
#include "platform/graphics/TextEngine.h"

using namespace orbel;

namespace {

using orbel_test::InkBounds;
using orbel_test::Page;
using orbel_test::kPaper;

std::string Repeated(std::string_view unit, size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

// A face without kerning, so that a line's advance is the sum of its characters' advances.
TFontSpec Mono(int32_t height = -11) {
    TFontSpec f;
    f.Name = "DejaVu Sans Mono";
    f.Height = height;
    return f;
}

TEST(LongLine, LeftAlignedLooksLikeItsStart) {
    const std::string line = Repeated("Box 12 ", 4 * plat::text::kMaxExactLineBytes);
    for (UINT format : {DT_SINGLELINE | DT_LEFT, DT_SINGLELINE | DT_LEFT | DT_VCENTER, UINT(DT_LEFT)}) {
        Page whole, start;
        whole.DC.Font = start.DC.Font = Mono();
        whole.Draw(line, {10, 5, 150, 35}, format);
        start.Draw(line.substr(0, 140), {10, 5, 150, 35}, format);
        EXPECT_FALSE(InkBounds(start.Surface).IsEmpty());
        EXPECT_TRUE(orbel_test::SameShifted(start.Surface, whole.Surface, 0, 0)) << format;
    }
}

// Full blocks fill their cell, so wherever a line of them lands its ink covers the box.
struct BlockCase {
    size_t Blocks;
    UINT Format;
};

class Blocks : public testing::TestWithParam<BlockCase> {};

TEST_P(Blocks, AtTheLargestSizeCoverTheBoxAndNothingElse) {
    std::string line;
    for (size_t i = 0; i < GetParam().Blocks; ++i) line += "\xE2\x96\x88";
    const TRect box{20, 10, 80, 30};
    Page page(100, 40);
    page.DC.Font = Mono(-1024);
    page.Draw(line, box, GetParam().Format);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(page.Surface.At(x, y) != kPaper, box.Contains({x, y})) << x << "," << y;

    // The measured width does not wrap however long the line is.
    TRect r = box;
    DrawTextA(&page.DC, line.data(), static_cast<int>(line.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    const int32_t one = plat::GetTextExtent(Mono(-1024), "\xE2\x96\x88").Width;
    EXPECT_GE(int64_t(r.Width()), std::min<int64_t>(int64_t(one - 1) * int64_t(GetParam().Blocks), INT32_MAX / 4));
}

INSTANTIATE_TEST_SUITE_P(Lines, Blocks,
                         testing::Values(BlockCase{3, DT_SINGLELINE | DT_CENTER | DT_VCENTER},
                                         BlockCase{30000, DT_SINGLELINE | DT_CENTER | DT_VCENTER},
                                         BlockCase{30000, DT_SINGLELINE | DT_RIGHT | DT_VCENTER},
                                         BlockCase{2000000, DT_SINGLELINE | DT_CENTER | DT_VCENTER}));

TEST(LongLine, MeasuresAsTheSumOfItsCharacters) {
    const int32_t short1000 = plat::GetTextExtent(Mono(), Repeated("x", 1000)).Width;
    const int32_t long100000 = plat::GetTextExtent(Mono(), Repeated("x", 100000)).Width;
    EXPECT_LE(long100000, 100 * short1000);
    EXPECT_GT(long100000, 100 * (short1000 - 1));
}

TEST(ManyLines, LinesOutsideTheBoxChangeNothing) {
    const TRect box{10, -7, 150, 35};  // the first line is cut at the top
    Page many, few;
    many.DC.Font = few.DC.Font = Mono(-13);
    const std::string lines = Repeated("Line\n", 5 * 50000);  // 50000 lines and an empty one
    const int height = many.Draw(lines, box, DT_LEFT);
    few.Draw(lines.substr(0, 5 * 4), box, DT_LEFT);
    EXPECT_EQ(height, 50001 * plat::GetFontMetrics(Mono(-13)).Height);
    EXPECT_FALSE(InkBounds(few.Surface).IsEmpty());
    EXPECT_TRUE(orbel_test::SameShifted(few.Surface, many.Surface, 0, 0));
}

}  // namespace
