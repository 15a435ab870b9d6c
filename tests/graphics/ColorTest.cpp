// The system colour table, colour resolution, and the colour and character set names.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/Properties.h"
#include "platform/graphics/Color.h"

using namespace orbel;

namespace {

// Compares the results of free colour functions with literal expected values. The system colour
// table is shared by the whole process: SetSysColor writes it, GetSysColor reads it by index, and
// ColorToRGB reads it when a TColor is a system colour. Tests that use the table therefore run
// under this fixture, which restores the defaults afterwards. The name lists are turned into maps
// by AsMap, so they can be compared whatever order they come in.
class SysColorTest : public testing::Test {
protected:
    // The reset runs even when a test ends early, so a changed entry cannot leak into the next
    // test.
    void TearDown() override { ResetSysColors(); }
};

// One expected table entry, with channels from 0 to 255.
struct SysColorCase {
    int Index;
    uint8_t R, G, B;
};

// The colours the control and the platform's own look rely on, as a default desktop scheme has them.
const SysColorCase kDefaults[] = {
    {COLOR_BTNFACE, 240, 240, 240},   {COLOR_WINDOW, 255, 255, 255},     {COLOR_WINDOWTEXT, 0, 0, 0},
    {COLOR_HIGHLIGHT, 0, 120, 215},   {COLOR_HIGHLIGHTTEXT, 255, 255, 255}, {COLOR_GRAYTEXT, 109, 109, 109},
    {COLOR_BTNTEXT, 0, 0, 0},         {COLOR_BTNSHADOW, 160, 160, 160},  {COLOR_BTNHIGHLIGHT, 255, 255, 255},
    {COLOR_3DDKSHADOW, 105, 105, 105}, {COLOR_3DLIGHT, 227, 227, 227},   {COLOR_HOTLIGHT, 0, 102, 204},
    {COLOR_MENUHILIGHT, 0, 120, 215}, {COLOR_INFOBK, 255, 255, 225},     {COLOR_SCROLLBAR, 200, 200, 200},
    {COLOR_ACTIVECAPTION, 153, 180, 209}, {COLOR_MENUBAR, 240, 240, 240},
};

TEST_F(SysColorTest, DefaultsOfTheDesktopScheme) {
    for (const SysColorCase& c : kDefaults) {
        SCOPED_TRACE("index " + std::to_string(c.Index));
        // The cast puts the expected value into the unsigned form that GetSysColor is compared in.
        EXPECT_EQ(GetSysColor(c.Index), uint32_t(RGB(c.R, c.G, c.B)));
        // Reaches the same entry through its TColor form, so the index must survive SysColor and
        // the lookup in ColorToRGB.
        EXPECT_EQ(ColorToRGB(SysColor(c.Index)), RGB(c.R, c.G, c.B));
    }
}

TEST_F(SysColorTest, IndexesOutsideTheTableGiveBlackAndCannotBeSet) {
    // -1 and COLOR_COUNT are the nearest invalid indexes on either side of the table.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(COLOR_COUNT), 0u);
    SetSysColor(COLOR_COUNT, 0x123456);
    EXPECT_EQ(GetSysColor(COLOR_COUNT), 0u);
}

TEST_F(SysColorTest, SetAndResetChangeWhatSystemColoursResolveTo) {
    SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
    // clBtnFace stands for index 15, not for a fixed colour, so it has to resolve to the value
    // just set.
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), uint32_t(clWhite)) << "other entries unchanged";
    ResetSysColors();
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
}

TEST(ColorToRGB, NonSystemValuesPassUnchanged) {
    // 0x7F00FF00 has every bit of the top byte set except the highest, so only that highest bit
    // may lead to a table lookup.
    for (TColor c : {clBlack, clWhite, RGB(12, 34, 56), clNone, clDefault, TColor(0x7F00FF00)})
        EXPECT_EQ(ColorToRGB(c), c) << std::hex << c;
}

TEST(ColorToRGB, ChannelHelpers) {
    constexpr TColor c = RGB(0x12, 0x34, 0x56);
    // Red sits in the low byte and blue in the third, so 0x12, 0x34, 0x56 reads backwards as
    // 0x563412.
    static_assert(c == 0x563412);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
}

std::map<std::string, int64_t> AsMap(std::span<const plat::Ident> idents) {
    std::map<std::string, int64_t> m;
    // emplace refuses a name it already holds, so a duplicate fails the test by name and the first
    // value stays in the map.
    for (const plat::Ident& i : idents) EXPECT_TRUE(m.emplace(std::string(i.Name), i.Value).second) << i.Name;
    return m;
}

TEST(ColorIdents, StandardAndSpecialColours) {
    const std::map<std::string, int64_t> expected = {
        {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000},  {"clOlive", 0x008080},
        {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},   {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
        {"clNone", 0x1FFFFFFF},  {"clDefault", 0x20000000},
    };
    const auto actual = AsMap(ColorIdents());
    for (const auto& [name, value] : expected) {
        // Stops here on a missing name, because at() would throw.
        ASSERT_TRUE(actual.count(name)) << name;
        EXPECT_EQ(actual.at(name), value) << name;
    }
}

TEST(ColorIdents, SystemColourNamesCarryTheirIndex) {
    const std::pair<const char*, int> names[] = {
        {"clScrollBar", 0},          {"clBackground", 1},       {"clActiveCaption", 2},
        {"clInactiveCaption", 3},    {"clMenu", 4},             {"clWindow", 5},
        {"clWindowFrame", 6},        {"clMenuText", 7},         {"clWindowText", 8},
        {"clCaptionText", 9},        {"clActiveBorder", 10},    {"clInactiveBorder", 11},
        {"clAppWorkSpace", 12},      {"clHighlight", 13},       {"clHighlightText", 14},
        {"clBtnFace", 15},           {"clBtnShadow", 16},       {"clGrayText", 17},
        {"clBtnText", 18},           {"clInactiveCaptionText", 19}, {"clBtnHighlight", 20},
        {"cl3DDkShadow", 21},        {"cl3DLight", 22},         {"clInfoText", 23},
        {"clInfoBk", 24},            {"clHotLight", 26},        {"clGradientActiveCaption", 27},
        {"clGradientInactiveCaption", 28}, {"clMenuHighlight", 29}, {"clMenuBar", 30},
    };
    const auto actual = AsMap(ColorIdents());
    // The 18 names of the test above plus these 30 make 48. Index 25 has no name, so the list
    // jumps from 24 to 26.
    EXPECT_EQ(actual.size(), 18u + std::size(names)) << "no other names";
    for (const auto& [name, index] : names) {
        ASSERT_TRUE(actual.count(name)) << name;
        // The value is the TColor: 0x80000000 | index as a 32-bit colour.
        EXPECT_EQ(static_cast<uint32_t>(actual.at(name)), 0x80000000u | uint32_t(index)) << name;
        // Compares all 64 bits, which the 32-bit cast above cannot do: the stored value must widen
        // just as SysColor's result does.
        EXPECT_EQ(actual.at(name), int64_t{SysColor(index)}) << name;
    }
}

TEST(CharsetIdents, NamesAndValues) {
    const std::map<std::string, int64_t> expected = {
        {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},     {"MAC_CHARSET", 77},
        {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130},    {"GB2312_CHARSET", 134},
        {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
        {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},   {"RUSSIAN_CHARSET", 204},
        {"THAI_CHARSET", 222},    {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
    };
    // Comparing whole maps catches missing and extra names as well as wrong values.
    EXPECT_EQ(AsMap(CharsetIdents()), expected);
}

}  // namespace
