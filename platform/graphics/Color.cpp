/*
 * Holds the system colour table and the name lists that let text stand for colour and character
 * set numbers. Lookups and changes go through one mutable table, which starts as a copy of a
 * constant default and can be restored from it. ColorToRGB reaches the table through GetSysColor,
 * so a scheme change shows the next time a system colour is resolved.
 */
#include "platform/graphics/Color.h"

#include <array>

#include "platform/core/Properties.h"

namespace orbel {

namespace {

using Table = std::array<uint32_t, COLOR_COUNT>;

// The colours of a current desktop's default scheme, by index. Index 25 has no colour of its own.
constexpr Table kDefaultSysColors = [] {
    // Zero-filled first, so index 25, which is not assigned below, reads as 0, the same value as
    // black.
    Table t{};
    t[COLOR_SCROLLBAR] = RGB(200, 200, 200);
    t[COLOR_BACKGROUND] = RGB(0, 0, 0);
    t[COLOR_ACTIVECAPTION] = RGB(153, 180, 209);
    t[COLOR_INACTIVECAPTION] = RGB(191, 205, 219);
    t[COLOR_MENU] = RGB(240, 240, 240);
    t[COLOR_WINDOW] = RGB(255, 255, 255);
    t[COLOR_WINDOWFRAME] = RGB(100, 100, 100);
    t[COLOR_MENUTEXT] = RGB(0, 0, 0);
    t[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
    t[COLOR_CAPTIONTEXT] = RGB(0, 0, 0);
    t[COLOR_ACTIVEBORDER] = RGB(180, 180, 180);
    t[COLOR_INACTIVEBORDER] = RGB(244, 247, 252);
    t[COLOR_APPWORKSPACE] = RGB(171, 171, 171);
    // RGB puts red in the low byte, so this entry is stored as 0x00D77800: 215 is 0xD7 and 120 is
    // 0x78.
    t[COLOR_HIGHLIGHT] = RGB(0, 120, 215);
    t[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
    t[COLOR_BTNFACE] = RGB(240, 240, 240);
    t[COLOR_BTNSHADOW] = RGB(160, 160, 160);
    t[COLOR_GRAYTEXT] = RGB(109, 109, 109);
    t[COLOR_BTNTEXT] = RGB(0, 0, 0);
    t[COLOR_INACTIVECAPTIONTEXT] = RGB(0, 0, 0);
    t[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
    t[COLOR_3DDKSHADOW] = RGB(105, 105, 105);
    t[COLOR_3DLIGHT] = RGB(227, 227, 227);
    t[COLOR_INFOTEXT] = RGB(0, 0, 0);
    t[COLOR_INFOBK] = RGB(255, 255, 225);
    t[COLOR_HOTLIGHT] = RGB(0, 102, 204);
    t[COLOR_GRADIENTACTIVECAPTION] = RGB(185, 209, 234);
    t[COLOR_GRADIENTINACTIVECAPTION] = RGB(215, 228, 242);
    t[COLOR_MENUHILIGHT] = RGB(0, 120, 215);
    t[COLOR_MENUBAR] = RGB(240, 240, 240);
    // The lambda runs at compile time, so the defaults are ready before any static initialiser
    // asks for a colour.
    return t;
}();

// The working copy that SetSysColor edits. It is created on first use, and the constant default
// stays untouched for ResetSysColors.
Table& SysColors() {
    static Table table = kDefaultSysColors;
    return table;
}

// ColorToRGB passes a whole low byte, 0 to 255, while the table ends at 30, so both the read and
// the write need this check.
bool ValidIndex(int index) { return index >= 0 && index < COLOR_COUNT; }

// Widening keeps the sign: clBtnFace, 0x8000000F, becomes -2147483633 and not a large positive
// number. A value compared with these entries must be widened in the same signed way.
constexpr int64_t Id(TColor c) { return static_cast<int64_t>(c); }

// System colours are listed by their index form, not by their present RGB, so a name read from
// text still follows later changes of the scheme. Index 25 has no name here.
const plat::Ident kColorIdents[] = {
    {"clBlack", Id(clBlack)},
    {"clMaroon", Id(clMaroon)},
    {"clGreen", Id(clGreen)},
    {"clOlive", Id(clOlive)},
    {"clNavy", Id(clNavy)},
    {"clPurple", Id(clPurple)},
    {"clTeal", Id(clTeal)},
    {"clGray", Id(clGray)},
    {"clSilver", Id(clSilver)},
    {"clRed", Id(clRed)},
    {"clLime", Id(clLime)},
    {"clYellow", Id(clYellow)},
    {"clBlue", Id(clBlue)},
    {"clFuchsia", Id(clFuchsia)},
    {"clAqua", Id(clAqua)},
    {"clWhite", Id(clWhite)},
    {"clNone", Id(clNone)},
    {"clDefault", Id(clDefault)},
    {"clScrollBar", Id(clScrollBar)},
    {"clBackground", Id(clBackground)},
    {"clActiveCaption", Id(clActiveCaption)},
    {"clInactiveCaption", Id(clInactiveCaption)},
    {"clMenu", Id(clMenu)},
    {"clWindow", Id(clWindow)},
    {"clWindowFrame", Id(clWindowFrame)},
    {"clMenuText", Id(clMenuText)},
    {"clWindowText", Id(clWindowText)},
    {"clCaptionText", Id(clCaptionText)},
    {"clActiveBorder", Id(clActiveBorder)},
    {"clInactiveBorder", Id(clInactiveBorder)},
    {"clAppWorkSpace", Id(clAppWorkSpace)},
    {"clHighlight", Id(clHighlight)},
    {"clHighlightText", Id(clHighlightText)},
    {"clBtnFace", Id(clBtnFace)},
    {"clBtnShadow", Id(clBtnShadow)},
    {"clGrayText", Id(clGrayText)},
    {"clBtnText", Id(clBtnText)},
    {"clInactiveCaptionText", Id(clInactiveCaptionText)},
    {"clBtnHighlight", Id(clBtnHighlight)},
    {"cl3DDkShadow", Id(cl3DDkShadow)},
    {"cl3DLight", Id(cl3DLight)},
    {"clInfoText", Id(clInfoText)},
    {"clInfoBk", Id(clInfoBk)},
    {"clHotLight", Id(clHotLight)},
    {"clGradientActiveCaption", Id(clGradientActiveCaption)},
    {"clGradientInactiveCaption", Id(clGradientInactiveCaption)},
    {"clMenuHighlight", Id(clMenuHighlight)},
    {"clMenuBar", Id(clMenuBar)},
};

// The numbers are the platform's own character set codes, so they have gaps and must not be
// renumbered.
const plat::Ident kCharsetIdents[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},        {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162},   {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const plat::Ident> ColorIdents() { return kColorIdents; }

std::span<const plat::Ident> CharsetIdents() { return kCharsetIdents; }

// A result of 0 is ambiguous: it may be black, the unassigned index 25 or an index out of range.
uint32_t GetSysColor(int index) { return ValidIndex(index) ? SysColors()[index] : 0; }

// Clearing the top byte keeps the stored value from turning negative as a TColor, which
// ColorToRGB's callers would take for another system colour. An index out of range is ignored.
void SetSysColor(int index, uint32_t rgb) {
    if (ValidIndex(index)) SysColors()[index] = rgb & 0xFFFFFF;
}

// Copies the whole table back, so every earlier SetSysColor is undone at once.
void ResetSysColors() { SysColors() = kDefaultSysColors; }

}  // namespace orbel
