/*
 * Fills, for a line's characters, one script and one bidirectional level each, in logical order.
 * HarfBuzz's Unicode functions give the scripts and FriBidi the levels; the two passes are
 * independent, and each resizes its output to the input.
 */
#include "platform/graphics/shaping/TextRuns.h"

#include <algorithm>

namespace orbel {

namespace plat::text {

void ResolveScripts(hb_unicode_funcs_t* uf, std::span<const uint32_t> cps, std::vector<hb_script_t>& out) {
    out.resize(cps.size());
    hb_script_t last = HB_SCRIPT_INVALID;
    size_t firstReal = cps.size();
    for (size_t i = 0; i < cps.size(); ++i) {
        const hb_script_t s = hb_unicode_script(uf, cps[i]);
        if (IsRealScript(s)) {
            last = s;
            if (firstReal == cps.size()) firstReal = i;
        }
        out[i] = last;
    }
    // For "(a", firstReal is 1 and the bracket becomes Latin; for "12" it stays 2, so both digits
    // become Common.
    const hb_script_t lead = firstReal < cps.size() ? out[firstReal] : HB_SCRIPT_COMMON;
    for (size_t i = 0; i < std::min(firstReal, cps.size()); ++i) out[i] = lead;
}

void ResolveLevels(std::span<const uint32_t> cps, std::vector<uint8_t>& out) {
    const auto n = static_cast<FriBidiStrIndex>(cps.size());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    std::vector<FriBidiLevel> levels(cps.size());
    fribidi_get_bidi_types(cps.data(), n, types.data());
    fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
    FriBidiParType dir = FRIBIDI_PAR_LTR;
    out.assign(cps.size(), 0);
    // Zero means FriBidi failed; the levels assigned above then leave the line left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &dir, levels.data()) == 0) return;
    for (size_t i = 0; i < cps.size(); ++i) out[i] = static_cast<uint8_t>(levels[i]);
    for (size_t i = cps.size(); i-- > 0;) {
        // Stops at the last visible character, so spaces inside the line keep their levels.
        if (!FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[i]) && !FRIBIDI_IS_ISOLATE(types[i])) break;
        out[i] = 0;
    }
}

}  // namespace plat::text

}  // namespace orbel
