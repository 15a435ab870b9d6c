// Text in scripts other than Latin and lines that mix directions: which glyphs and fonts the
// layout chose, in which visual order, and where the ink lies.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "platform/graphics/TextEngine.h"

using namespace orbel;

namespace {

using plat::text::LaidGlyph;
using orbel_test::InkBounds;
using orbel_test::Page;

constexpr TRect kBox{10, 5, 150, 35};
constexpr UINT kLine = DT_SINGLELINE | DT_LEFT;

// The control's usual font: its face has Latin, Greek and Cyrillic only.
TFontSpec Latin() {
    TFontSpec f;
    f.Name = "Segoe UI";
    f.Height = -13;
    return f;
}

std::vector<LaidGlyph> Lay(std::string_view text) { return plat::text::LayOutLine(Latin(), text); }

// Whether some outline font of this machine has the character; tests of a script no installed
// font covers are skipped.
bool SomeFontHas(uint32_t cp) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, cp);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool any = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
    return any;
}

// The clusters of a line in visual order, each once.
std::vector<uint32_t> VisualClusters(const std::vector<LaidGlyph>& line) {
    std::vector<uint32_t> out;
    for (const LaidGlyph& g : line)
        if (out.empty() || out.back() != g.Cluster) out.push_back(g.Cluster);
    return out;
}

// The glyphs of the cluster starting at byte offset.
std::vector<LaidGlyph> Cluster(const std::vector<LaidGlyph>& line, uint32_t offset) {
    std::vector<LaidGlyph> out;
    for (const LaidGlyph& g : line)
        if (g.Cluster == offset) out.push_back(g);
    return out;
}

// ---- visual order ----

struct OrderCase {
    const char* Name;
    const char* Text;
    std::vector<uint32_t> Clusters;  // byte offsets of the characters, left to right on screen
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Name; }

class VisualOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(VisualOrder, RightToLeftRunsAreReversedInALeftToRightLine) {
    if (!SomeFontHas(0x5D0) || !SomeFontHas(0x628)) GTEST_SKIP() << "no font with Hebrew and Arabic letters";
    const std::vector<LaidGlyph> line = Lay(GetParam().Text);
    EXPECT_EQ(VisualClusters(line), GetParam().Clusters);
    for (size_t i = 1; i < line.size(); ++i) EXPECT_GE(line[i].X - line[i - 1].X, 0) << "glyph " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, VisualOrder,
    testing::Values(
        // a b c, space, then the Hebrew word alef bet drawn right to left
        OrderCase{"LatinThenHebrew", "abc \xD7\x90\xD7\x91", {0, 1, 2, 3, 6, 4}},
        // shin lamed vav final-mem, then Latin and digits left to right after it
        OrderCase{"HebrewThenLatinAndDigits",
                  "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc 123",
                  {6, 4, 2, 0, 8, 9, 10, 11, 12, 13, 14, 15}},
        // digits inside a Hebrew phrase stay left to right, the phrase around them is reversed
        OrderCase{"DigitsInsideHebrew", "\xD7\x90\xD7\x91 12 \xD7\x92\xD7\x93", {10, 8, 7, 5, 6, 4, 2, 0}},
        // Hebrew then Arabic: one right-to-left run of two scripts
        OrderCase{"HebrewThenArabic",
                  "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xA8\xD9\x8A\xD8\xAA",
                  {13, 11, 9, 8, 6, 4, 2, 0}},
        OrderCase{"LatinOnly", "abc 12", {0, 1, 2, 3, 4, 5}}),
    [](const testing::TestParamInfo<OrderCase>& p) { return std::string(p.param.Name); });

// ---- shaping in the run's script ----

TEST(Shaping, ArabicAfterHebrewJoins) {
    if (!SomeFontHas(0x628)) GTEST_SKIP() << "no font with Arabic letters";
    // beh yeh teh after a Hebrew word: initial, medial and final forms, not the isolated ones
    const std::vector<LaidGlyph> line = Lay("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xA8\xD9\x8A\xD8\xAA");
    const struct {
        uint32_t Offset;
        const char* Alone;
    } letters[] = {{9, "\xD8\xA8"}, {11, "\xD9\x8A"}, {13, "\xD8\xAA"}};
    for (const auto& letter : letters) {
        const std::vector<LaidGlyph> joined = Cluster(line, letter.Offset);
        const std::vector<LaidGlyph> isolated = Lay(letter.Alone);
        ASSERT_EQ(joined.size(), 1u) << letter.Offset;
        ASSERT_EQ(isolated.size(), 1u) << letter.Offset;
        EXPECT_EQ(joined[0].File, isolated[0].File);
        EXPECT_NE(joined[0].Id, isolated[0].Id) << "letter at " << letter.Offset << " is not joined";
        EXPECT_NE(joined[0].Id, 0u);
    }
}

TEST(Shaping, DevanagariVowelSignIsDrawnBeforeItsConsonant) {
    if (!SomeFontHas(0x915)) GTEST_SKIP() << "no font with Devanagari letters";
    // ka + vowel sign i: the sign is written first, on the left of the consonant
    const std::vector<LaidGlyph> ki = Lay("\xE0\xA4\x95\xE0\xA4\xBF");
    const std::vector<LaidGlyph> ka = Lay("\xE0\xA4\x95");
    ASSERT_EQ(ki.size(), 2u);
    ASSERT_EQ(ka.size(), 1u);
    EXPECT_NE(ki[0].Id, ka[0].Id);
    EXPECT_EQ(ki[1].Id, ka[0].Id);
}

// ---- fallback fonts ----

struct FallbackCase {
    const char* Name;
    const char* Text;
    uint32_t Sample;  // a character of the text, to see whether any font has the script
};
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.Name; }

class Fallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(Fallback, CharactersTheFontLacksComeFromAnotherFont) {
    const FallbackCase& c = GetParam();
    if (!SomeFontHas(c.Sample)) GTEST_SKIP() << "no installed font has U+" << std::hex << c.Sample;
    const std::string primary = plat::MatchedFontFile(Latin());
    const std::vector<LaidGlyph> line = Lay(c.Text);
    ASSERT_FALSE(line.empty());
    for (const LaidGlyph& g : line) {
        EXPECT_NE(g.Id, 0u) << "missing glyph at byte " << g.Cluster;
        EXPECT_NE(g.File, primary) << "byte " << g.Cluster;
    }
    Page page;
    page.DC.Font = Latin();
    page.Draw(c.Text, kBox, kLine);
    EXPECT_FALSE(InkBounds(page.Surface).IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Fallback,
    testing::Values(FallbackCase{"Thai", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5", 0xE2A},
                    FallbackCase{"Devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", 0x928},
                    FallbackCase{"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 0x5E9},
                    FallbackCase{"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 0x645},
                    FallbackCase{"Cjk", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 0x65E5},
                    FallbackCase{"Emoji", "\xF0\x9F\x98\x80", 0x1F600}),
    [](const testing::TestParamInfo<FallbackCase>& p) { return std::string(p.param.Name); });

TEST(Fallback, ACharacterNoFontHasIsOneMissingGlyphOfTheMatchedFont) {
    // U+0378 is unassigned: no font maps it.
    ASSERT_FALSE(SomeFontHas(0x378));
    const std::vector<LaidGlyph> line = Lay("a\xCD\xB8" "b");
    ASSERT_EQ(line.size(), 3u);
    EXPECT_NE(line[0].Id, 0u);
    EXPECT_EQ(line[1].Id, 0u);
    EXPECT_EQ(line[1].File, plat::MatchedFontFile(Latin()));
    EXPECT_NE(line[2].Id, 0u);
    // The box has ink between the two letters.
    Page with, without;
    with.DC.Font = without.DC.Font = Latin();
    with.Draw("a\xCD\xB8" "b", kBox, kLine);
    without.Draw("a", kBox, kLine);
    EXPECT_GT(InkBounds(with.Surface).Right, InkBounds(without.Surface).Right + line[1].Advance / 64 / 2);
}

// ---- mirrored brackets ----

struct MirrorCase {
    const char* Name;
    const char* Text;
    uint32_t Offset;    // a bracket of the text
    const char* Shown;  // the bracket whose glyph it must show
};
void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.Name; }

class Brackets : public testing::TestWithParam<MirrorCase> {};

TEST_P(Brackets, MirrorInRightToLeftRunsOnly) {
    if (!SomeFontHas(0x5D0)) GTEST_SKIP() << "no font with Hebrew letters";
    const MirrorCase& c = GetParam();
    const std::vector<LaidGlyph> bracket = Cluster(Lay(c.Text), c.Offset);
    const std::vector<LaidGlyph> shown = Lay(c.Shown);
    ASSERT_EQ(bracket.size(), 1u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(bracket[0].Id, shown[0].Id);
    EXPECT_EQ(bracket[0].File, shown[0].File);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Brackets,
    testing::Values(
        // alef bet (gimel dalet) he vav: brackets between Hebrew are right to left
        MirrorCase{"OpeningInHebrew", "\xD7\x90\xD7\x91 (\xD7\x92\xD7\x93) \xD7\x94\xD7\x95", 5, ")"},
        MirrorCase{"ClosingInHebrew", "\xD7\x90\xD7\x91 (\xD7\x92\xD7\x93) \xD7\x94\xD7\x95", 10, "("},
        MirrorCase{"SquareInHebrew", "\xD7\x90\xD7\x91 [\xD7\x92\xD7\x93] \xD7\x94\xD7\x95", 5, "]"},
        // a Hebrew word in brackets at the start of a left-to-right line keeps them as they are
        MirrorCase{"HebrewInBracketsAtTheStart", "(\xD7\x90\xD7\x91) abc", 0, "("},
        MirrorCase{"Latin", "ab (cd) ef", 3, "("}),
    [](const testing::TestParamInfo<MirrorCase>& p) { return std::string(p.param.Name); });

// ---- prefixes, extents ----

// The columns of the single row a prefix adds, or an empty rectangle.
TRect AddedRow(const plat::Surface& without, const plat::Surface& with) {
    TRect row;
    for (int32_t y = 0; y < with.Height(); ++y)
        for (int32_t x = 0; x < with.Width(); ++x)
            if (with.At(x, y) != without.At(x, y)) {
                if (!row.IsEmpty() && row.Top != y) return {};
                row = row.Union({x, y, x + 1, y + 1});
            }
    return row;
}

TEST(Prefix, UnderlinesTheRightGlyphInARightToLeftWord) {
    if (!SomeFontHas(0x5D0)) GTEST_SKIP() << "no font with Hebrew letters";
    // shin lamed &vav final-mem: vav (byte 4 of the shown word) is underlined where it is drawn,
    // second from the left, not where it would stand in logical order
    const char* shownWord = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    Page prefixed, shown;
    prefixed.DC.Font = shown.DC.Font = Latin();
    prefixed.Draw("\xD7\xA9\xD7\x9C&\xD7\x95\xD7\x9D", kBox, kLine);
    shown.Draw(shownWord, kBox, kLine | DT_NOPREFIX);
    const TRect row = AddedRow(shown.Surface, prefixed.Surface);
    ASSERT_FALSE(row.IsEmpty()) << "no single underline row";

    const std::vector<LaidGlyph> line = Lay(shownWord);
    const std::vector<LaidGlyph> vav = Cluster(line, 4);
    ASSERT_EQ(vav.size(), 1u);
    ASSERT_EQ(VisualClusters(line), (std::vector<uint32_t>{6, 4, 2, 0}));
    EXPECT_NEAR(row.Left, kBox.Left + static_cast<double>(vav[0].X) / 64, 1);
    EXPECT_NEAR(row.Right, kBox.Left + static_cast<double>(vav[0].X + vav[0].Advance) / 64, 1);
}

TEST(Extent, MeasuresMixedLinesByTheirGlyphs) {
    if (!SomeFontHas(0x5D0) || !SomeFontHas(0xE2A)) GTEST_SKIP() << "no font with Hebrew and Thai letters";
    for (const char* text : {"Hello \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D world", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc 123",
                             "OK \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"}) {
        int64_t advance = 0;
        for (const LaidGlyph& g : Lay(text)) advance += g.Advance;
        const int32_t width = static_cast<int32_t>((advance + 63) / 64);
        Page page;
        page.DC.Font = Latin();
        TRect r = kBox;
        page.Draw(text, r, kLine);
        DrawTextA(&page.DC, text, -1, &r, kLine | DT_CALCRECT);
        EXPECT_EQ(r.Width(), width) << text;
        EXPECT_EQ(plat::GetTextExtent(Latin(), text).Width, width) << text;
        const TRect ink = InkBounds(page.Surface);
        EXPECT_GE(ink.Left, kBox.Left - 1) << text;
        EXPECT_LE(ink.Right, kBox.Left + width + 1) << text;
        EXPECT_GT(ink.Width(), width * 3 / 4) << text;
    }
}

}  // namespace
