// Font matching, sizes and metrics.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "TextTestSupport.h"

namespace {

// Heights are pixels: a negative one gives the em size and a positive one the full cell height, so
// the default of -11 asks for an 11 pixel em.
TFontSpec FontOf(std::string name, int32_t height = -11, uint8_t style = 0, uint8_t charset = DEFAULT_CHARSET) {
    TFontSpec s;
    s.Name = std::move(name);
    s.Height = height;
    s.Style = style;
    s.Charset = charset;
    return s;
}

// Drops the directory, so the expectations do not depend on where a machine keeps its fonts.
std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Faces of the original platform are not installed here; each resolves to the first of its
// substitutes that the system has (the test machines have all three sans families).
struct SubstituteCase {
    const char* Name;
    // Compared with the start of the file name only: "DejaVuSans" leaves the rest of the name
    // open, while "NotoSans-Regular" also pins the regular face.
    const char* FilePrefix;
};
// GoogleTest finds this by argument-dependent lookup and shows the name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const SubstituteCase& c, std::ostream* os) { *os << c.Name; }

class Substitutes : public testing::TestWithParam<SubstituteCase> {};

TEST_P(Substitutes, ResolveToAnInstalledFileOfTheFirstChoice) {
    const std::string file = plat::MatchedFontFile(FontOf(GetParam().Name));
    // Stops here on an empty path, since the checks below would only repeat the failure.
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    // Searching backwards from position 0 can match only at the very start, so the result is 0 for
    // a name with the prefix and npos for any other.
    EXPECT_EQ(FileName(file).rfind(GetParam().FilePrefix, 0), 0u) << file;
}

// The two spellings of Segoe UI check that the case of a name does not matter.
INSTANTIATE_TEST_SUITE_P(Names, Substitutes,
                         testing::Values(SubstituteCase{"Segoe UI", "NotoSans-Regular"},
                                         SubstituteCase{"segoe ui", "NotoSans-Regular"},
                                         SubstituteCase{"MS Sans Serif", "LiberationSans-Regular"},
                                         SubstituteCase{"MS Shell Dlg", "LiberationSans-Regular"},
                                         SubstituteCase{"Tahoma", "DejaVuSans"},
                                         SubstituteCase{"MS Shell Dlg 2", "DejaVuSans"}));

TEST(FontMatch, InstalledFamiliesAreUsedAsNamed) {
    EXPECT_EQ(FileName(plat::MatchedFontFile(FontOf("DejaVu Sans"))), "DejaVuSans.ttf");
    EXPECT_EQ(FileName(plat::MatchedFontFile(FontOf("Liberation Serif"))), "LiberationSerif-Regular.ttf");
}

TEST(FontMatch, UnknownFamilyStillGetsAFont) {
    // Only existence is checked, because which face stands in for an unknown name depends on the
    // machine.
    const std::string file = plat::MatchedFontFile(FontOf("No Such Family 7"));
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

TEST(FontMatch, BoldAndItalicPickTheirFaces) {
    EXPECT_EQ(FileName(plat::MatchedFontFile(FontOf("Segoe UI", -11, fsBold))), "NotoSans-Bold.ttf");
    EXPECT_EQ(FileName(plat::MatchedFontFile(FontOf("Segoe UI", -11, fsItalic))), "NotoSans-Italic.ttf");
    // The style flags are bits, and both together must select the one face that has both traits.
    EXPECT_EQ(FileName(plat::MatchedFontFile(FontOf("MS Sans Serif", -11, fsBold | fsItalic))),
              "LiberationSans-BoldItalic.ttf");
    // Underline and strike-out are drawn, not looked up.
    EXPECT_EQ(plat::MatchedFontFile(FontOf("Segoe UI", -11, fsUnderline | fsStrikeOut)),
              plat::MatchedFontFile(FontOf("Segoe UI")));
}

TEST(FontMatch, CharsetIsALanguageHint) {
    // With no usable family, the language decides: Thai needs a face that covers it.
    const std::string thai = plat::MatchedFontFile(FontOf("No Such Family 7", -11, 0, THAI_CHARSET));
    EXPECT_NE(FileName(thai).find("Thai"), std::string::npos) << thai;
    // A named family that is installed wins over the hint.
    EXPECT_EQ(FileName(plat::MatchedFontFile(FontOf("DejaVu Sans", -11, 0, RUSSIAN_CHARSET))), "DejaVuSans.ttf");
}

TEST(FontMetrics, NegativeHeightIsTheEmSize) {
    for (int32_t em : {8, 11, 12, 16, 24, 40}) {
        const plat::FontMetrics m = plat::GetFontMetrics(FontOf("Segoe UI", -em));
        EXPECT_EQ(m.Height, m.Ascent + m.Descent);
        // The cell of a sans face is a little taller than its em, never smaller.
        EXPECT_GE(m.Height, em) << em;
        // Integer arithmetic: an em of 11 allows a cell of up to 33 / 2 + 1 = 17 pixels.
        EXPECT_LE(m.Height, em * 3 / 2 + 1) << em;
        // Would fail if ascent and descent were swapped.
        EXPECT_GT(m.Ascent, 2 * m.Descent) << em;
    }
}

TEST(FontMetrics, PositiveHeightIsTheCellHeight) {
    for (const char* name : {"Segoe UI", "MS Sans Serif", "Tahoma"})
        for (int32_t cell : {9, 13, 16, 25}) EXPECT_EQ(plat::GetFontMetrics(FontOf(name, cell)).Height, cell) << name;
}

TEST(FontMetrics, CellHeightAndEmHeightOfTheSameFontAgree) {
    for (const char* name : {"Segoe UI", "MS Sans Serif", "Tahoma"}) {
        // The cell height measured for an 11 pixel em is passed back as a positive height, which
        // must lead to the same em and so to equal extents.
        const int32_t cell = plat::GetFontMetrics(FontOf(name, -11)).Height;
        EXPECT_EQ(plat::GetTextExtent(FontOf(name, cell), "OrbelBox1"), plat::GetTextExtent(FontOf(name, -11), "OrbelBox1"))
            << name;
    }
}

TEST(TextExtent, GrowsWithTheTextAndTheSize) {
    const TFontSpec font = FontOf("Segoe UI");
    const plat::TextExtent one = plat::GetTextExtent(font, "Box");
    const plat::TextExtent two = plat::GetTextExtent(font, "BoxBox");
    EXPECT_EQ(one.Height, plat::GetFontMetrics(font).Height);
    EXPECT_GT(one.Width, 10);
    // Each width is rounded to whole pixels once, so doubling the shorter one can be a pixel off:
    // 21.4 rounded up and doubled is 44, but 42.8 rounds up to 43.
    EXPECT_NEAR(two.Width, 2 * one.Width, 1);
    const plat::TextExtent big = plat::GetTextExtent(FontOf("Segoe UI", -22), "BoxBox");
    // Wider tolerance, as doubling the measured width also doubles its rounding error.
    EXPECT_NEAR(big.Width, 2 * two.Width, 3);
    EXPECT_EQ(plat::GetTextExtent(font, "").Width, 0);
}

TEST(TextExtent, BoldIsWider) {
    EXPECT_GT(plat::GetTextExtent(FontOf("Segoe UI", -11, fsBold), "OrbelBox1").Width,
              plat::GetTextExtent(FontOf("Segoe UI"), "OrbelBox1").Width);
}

TEST(TextExtent, TakesTheFontOfTheDeviceContext) {
    orbel_test::Page page;
    page.DC.Font = FontOf("MS Sans Serif", -20);
    EXPECT_EQ(plat::GetTextExtent(&page.DC, "Orbel"), plat::GetTextExtent(page.DC.Font, "Orbel"));
    // Without a device context there is no font to measure with, and the result must equal a
    // default extent.
    EXPECT_EQ(plat::GetTextExtent(nullptr, "Orbel"), plat::TextExtent{});
}

}  // namespace
