// The face each character of a line is drawn with: the matched face, or a fallback from
// fontconfig's sorted list, opened when a character first needs it.
#include "platform/graphics/shaping/FontQuery.h"
#include "platform/graphics/shaping/ShapingFont.h"
#include "platform/graphics/shaping/TextRuns.h"

namespace orbel {

namespace plat::text {

// The face of the sorted list's next font that has the character, opened on first use.
uint16_t ShapingFont::FallbackFor(uint32_t cp) {
    if (auto it = FallbackOf.find(cp); it != FallbackOf.end()) return it->second;
    if (!SortedMade) {
        SortedMade = true;
        // fontconfig is read only now: a line its first face covers never needs it.
        if (FcConfig* cfg = Lib->Fontconfig()) Pattern = PatternFor(cfg, FamiliesOf(Wanted), Wanted);
        Sorted = Lib->SortedFor(Pattern.get());
        if (Sorted) Opened.assign(static_cast<size_t>(Sorted->nfont), 0);
    }
    uint16_t found = 0;
    for (int i = 0; Sorted && i < Sorted->nfont && found == 0; ++i) {
        if (Opened[size_t(i)] < 0) continue;
        FcPattern* candidate = Sorted->fonts[i];
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, cp))
            continue;
        if (Opened[size_t(i)] == 0) {
            // Colour and bitmap fonts are skipped: glyphs are drawn as grey outlines.
            FcBool colour = FcFalse, scalable = FcTrue;
            FcPatternGetBool(candidate, FC_COLOR, 0, &colour);
            FcPatternGetBool(candidate, FC_SCALABLE, 0, &scalable);
            std::unique_ptr<Face> face;
            if (!colour && scalable && Faces.size() < UINT16_MAX) {
                PatternPtr prepared(FcFontRenderPrepare(Lib->Fontconfig(), Pattern.get(), candidate));
                face = OpenFace(*Lib, ResultOf(prepared.get()), [this](FT_Face) { return Em; });
            }
            if (!face || (!Faces.empty() && face->Info.File == Faces[0]->Info.File)) {
                Opened[size_t(i)] = -1;
                continue;
            }
            Opened[size_t(i)] = static_cast<int32_t>(Faces.size());
            Faces.push_back(std::move(face));
        }
        const auto index = static_cast<uint16_t>(Opened[size_t(i)]);
        if (Faces[index]->Has(cp)) found = index;
    }
    if (FallbackOf.size() >= kMaxCharsRemembered) FallbackOf.clear();
    FallbackOf.emplace(cp, found);
    return found;
}

// The face a character is drawn with: marks and invisible characters stay with the character
// before them where that face can, others take the matched face, else a fallback; a character
// no font has is drawn as the matched face's missing glyph.
uint16_t ShapingFont::FaceFor(uint32_t cp, int32_t previous, hb_unicode_funcs_t* uf) {
    if (previous >= 0 && (IsDefaultIgnorable(cp) || (IsMark(uf, cp) && Faces[size_t(previous)]->Has(cp))))
        return static_cast<uint16_t>(previous);
    if (Faces[0]->Has(cp) || IsDefaultIgnorable(cp)) return 0;
    return FallbackFor(cp);
}

void ShapingFont::ChooseFaces(LineChars& line) {
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    line.Faces.resize(line.Cps.size());
    for (size_t i = 0; i < line.Cps.size(); ++i) line.Faces[i] = FaceFor(line.Cps[i], i ? line.Faces[i - 1] : -1, uf);
}

}  // namespace plat::text

}  // namespace orbel
