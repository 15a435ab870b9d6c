#pragma once
// What splits a line into runs (internal to the shaping module): the characters that stay with
// the face before them, each character's script, and its bidirectional embedding level.
#include <fribidi.h>
#include <hb.h>

#include <cstdint>
#include <span>
#include <vector>

namespace orbel {

namespace plat::text {

// Characters that show nothing by themselves (joiners, direction marks, variation selectors):
// they stay in the face of the character before them.
inline bool IsDefaultIgnorable(uint32_t cp) {
    if (cp < 0xAD) return false;
    return cp == 0xAD || cp == 0x34F || cp == 0x61C || (cp >= 0x115F && cp <= 0x1160) || (cp >= 0x17B4 && cp <= 0x17B5) ||
           (cp >= 0x180B && cp <= 0x180F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF ||
           cp == 0xFFA0 || (cp >= 0xFFF0 && cp <= 0xFFF8) || (cp >= 0x1BCA0 && cp <= 0x1BCA3) ||
           (cp >= 0x1D173 && cp <= 0x1D17A) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

// Combining marks: they stay in the face of the character before them where it has them.
inline bool IsMark(hb_unicode_funcs_t* uf, uint32_t cp) {
    if (cp < 0x300) return false;
    const hb_unicode_general_category_t gc = hb_unicode_general_category(uf, cp);
    return gc == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || gc == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           gc == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Whether a character can make a line other than plain left to right (right-to-left letters,
// Arabic numbers, embeddings, overrides and isolates).
inline bool NeedsBidi(uint32_t cp) {
    if (cp < 0x590) return false;
    const FriBidiCharType t = fribidi_get_bidi_type(cp);
    return FRIBIDI_IS_RTL(t) || FRIBIDI_IS_ARABIC(t) || FRIBIDI_IS_EXPLICIT(t) || FRIBIDI_IS_ISOLATE(t);
}

// A script of its own, not one a character takes from its neighbours.
inline bool IsRealScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN && s != HB_SCRIPT_INVALID;
}

// The script of each character: common and inherited characters (spaces, digits, punctuation,
// marks) take the script of the character before them, and those at the start the first
// real script after them.
void ResolveScripts(hb_unicode_funcs_t* uf, std::span<const uint32_t> cps, std::vector<hb_script_t>& out);

// The embedding level of each character in a left-to-right paragraph. Whitespace at the end
// of the line goes back to the paragraph's level.
void ResolveLevels(std::span<const uint32_t> cps, std::vector<uint8_t>& out);

}  // namespace plat::text

}  // namespace orbel
