/*
 * Translates keyboard symbols by range tests and switches, with no state. The key lookup and the
 * character lookup are independent, so a symbol may have both ('a'), only a key (Escape) or only a
 * character (keypad '*'). The key then goes to ModifierBitOfKey for its shift bit, and the
 * character to AppendUtf8 for its bytes. In the three lookups 0 means that there is no answer.
 */
#include "platform/backend/KeySymbols.h"

#include "platform/backend/Input.h"

namespace orbel {

namespace plat {

namespace {

// The keysyms the layer names, with their values from the common keysym table.
enum Keysym : uint32_t {
    kBackSpace = 0xff08, kTab = 0xff09, kReturn = 0xff0d, kEscape = 0xff1b, kHome = 0xff50, kLeft = 0xff51,
    kUp = 0xff52, kRight = 0xff53, kDown = 0xff54, kPrior = 0xff55, kNext = 0xff56, kEnd = 0xff57,
    kInsert = 0xff63, kKpSpace = 0xff80, kKpEnter = 0xff8d, kKpHome = 0xff95, kKpLeft = 0xff96, kKpUp = 0xff97,
    kKpRight = 0xff98, kKpDown = 0xff99, kKpPrior = 0xff9a, kKpNext = 0xff9b, kKpEnd = 0xff9c,
    kKpInsert = 0xff9e, kKpDelete = 0xff9f, kKpEqual = 0xffbd, kKpMultiply = 0xffaa, kKpAdd = 0xffab,
    kKpSubtract = 0xffad, kKpDecimal = 0xffae, kKpDivide = 0xffaf, kKp0 = 0xffb0, kKp9 = 0xffb9,
    kF1 = 0xffbe, kF24 = 0xffd5, kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3,
    kControlR = 0xffe4, kAltL = 0xffe9, kAltR = 0xffea, kDelete = 0xffff, kIsoLeftTab = 0xfe20,
    kSpace = 0x20, kPlus = 0x2b, kMinus = 0x2d, kEqual = 0x3d, kUnderscore = 0x5f,
};

}  // namespace

uint16_t VirtualKeyOfKeysym(uint32_t sym) {
    // Both cases of a letter give the upper-case code, so Shift does not change the key: 'q'
    // (0x71) becomes 'Q' (81).
    if (sym >= 'a' && sym <= 'z') return uint16_t('A' + (sym - 'a'));
    if (sym >= 'A' && sym <= 'Z') return uint16_t(sym);
    if (sym >= '0' && sym <= '9') return uint16_t(sym);
    // Function keys run without gaps in both numberings, so an offset is enough: 0xffc2 is kF1 + 4
    // and gives 116, and kF24 gives 135.
    if (sym >= kF1 && sym <= kF24) return uint16_t(VK_F1 + (sym - kF1));
    switch (sym) {
    case kBackSpace: return VK_BACK;
    // Shift+Tab arrives as ISO_Left_Tab; the shift state tells it apart.
    case kTab: case kIsoLeftTab: return VK_TAB;
    case kReturn: case kKpEnter: return VK_RETURN;
    case kShiftL: case kShiftR: return VK_SHIFT;
    case kControlL: case kControlR: return VK_CONTROL;
    case kAltL: case kAltR: return VK_MENU;
    case kEscape: return VK_ESCAPE;
    case kSpace: case kKpSpace: return VK_SPACE;
    case kPrior: case kKpPrior: return VK_PRIOR;
    case kNext: case kKpNext: return VK_NEXT;
    case kEnd: case kKpEnd: return VK_END;
    case kHome: case kKpHome: return VK_HOME;
    case kLeft: case kKpLeft: return VK_LEFT;
    case kUp: case kKpUp: return VK_UP;
    case kRight: case kKpRight: return VK_RIGHT;
    case kDown: case kKpDown: return VK_DOWN;
    case kInsert: case kKpInsert: return VK_INSERT;
    case kDelete: case kKpDelete: return VK_DELETE;
    case kEqual: case kPlus: return VK_OEM_PLUS;
    case kMinus: case kUnderscore: return VK_OEM_MINUS;
    case kKpAdd: return VK_ADD;
    case kKpSubtract: return VK_SUBTRACT;
    case kKp0: return VK_NUMPAD0;
    default: return 0;
    }
}

// Latin-1 keysyms are their code point, Unicode keysyms carry it in their low 24 bits.
uint32_t CodePointOfKeysym(uint32_t sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return sym;
    // The top byte 0x01 marks a Unicode keysym: 0x010020AC carries U+20AC, the euro sign.
    if ((sym & 0xFF000000u) == 0x01000000u) {
        const uint32_t cp = sym & 0xFFFFFF;
        // Control characters, surrogates and values past U+10FFFF are refused. They fall through
        // to the default below and give 0, since the keypad symbols tested there have another top
        // byte.
        if (cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0) && cp < 0x110000 && !(cp >= 0xD800 && cp < 0xE000)) return cp;
    }
    if (sym >= kKp0 && sym <= kKp9) return '0' + (sym - kKp0);
    switch (sym) {
    case kKpSpace: return ' ';
    case kKpMultiply: return '*';
    case kKpAdd: return '+';
    case kKpSubtract: return '-';
    case kKpDecimal: return '.';
    case kKpDivide: return '/';
    case kKpEqual: return '=';
    default: return 0;
    }
}

// Takes a virtual key, not a keysym. Left and right modifiers were already folded into one key, so
// they share a bit.
uint32_t ModifierBitOfKey(uint16_t key) {
    switch (key) {
    case VK_SHIFT: return ssShift;
    case VK_CONTROL: return ssCtrl;
    case VK_MENU: return ssAlt;
    default: return 0;
    }
}

// Writes just the encoded bytes, without a terminator or a length, so the caller must zero the
// buffer first to find the end. From 0x110000 on the buffer stays untouched.
void AppendUtf8(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = char(cp);
    } else if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6)), out[1] = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Four, six and six bits are spread over three bytes: 0x20AC becomes E2 82 AC.
        out[0] = char(0xE0 | (cp >> 12)), out[1] = char(0x80 | ((cp >> 6) & 0x3F)), out[2] = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out[0] = char(0xF0 | (cp >> 18)), out[1] = char(0x80 | ((cp >> 12) & 0x3F));
        out[2] = char(0x80 | ((cp >> 6) & 0x3F)), out[3] = char(0x80 | (cp & 0x3F));
    }
}

}  // namespace plat

}  // namespace orbel
