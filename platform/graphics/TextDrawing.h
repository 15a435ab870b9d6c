#pragma once
// Text drawing with the device context's font, text colour and background mode. Text is UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Export.h"
#include "platform/graphics/Gdi.h"

ORBEL_API_BEGIN
namespace orbel {

using UINT = uint32_t;

inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_BOTTOM = 0x8;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_NOCLIP = 0x100;
inline constexpr UINT DT_CALCRECT = 0x400;
inline constexpr UINT DT_NOPREFIX = 0x800;

// Draws len bytes of UTF-8 text (len -1: up to the terminating zero) into rect and returns the
// height of the text (its number of lines times the line height).
//  - Lines break at CR, LF and CR LF unless DT_SINGLELINE; control characters (tabs included)
//    are not shown.
//  - Each line is placed left, centred (DT_CENTER) or right (DT_RIGHT) by its advance width;
//    a single line is placed at the top, centred (DT_VCENTER) or at the bottom (DT_BOTTOM) of
//    rect by the line height (ascent + descent). A line wider than rect is cut on both sides.
//  - Drawing is clipped to rect (not with DT_NOCLIP) and to the context's clip.
//  - Without DT_NOPREFIX, "&" is not shown and underlines the next character, "&&" shows one
//    "&", and a final "&" shows nothing.
//  - With DT_CALCRECT nothing is drawn: rect's right becomes left + the widest line's width and
//    its bottom top + the text height.
//  - Glyphs are blended in the text colour by their coverage; with OPAQUE the line's cell
//    (advance width x line height) is first filled with the background colour.
int DrawTextA(HDC dc, const char* text, int len, TRect* rect, UINT format);

namespace plat {

// Vertical metrics of a font in pixels.
struct FontMetrics {
    int32_t Ascent = 0;   // top of the line to the baseline
    int32_t Descent = 0;  // baseline to the bottom of the line
    int32_t Height = 0;   // Ascent + Descent: the line height
};

// The size a line of text takes.
struct TextExtent {
    int32_t Width = 0;   // the advance width, rounded up to whole pixels
    int32_t Height = 0;  // the line height
    bool operator==(const TextExtent&) const = default;
};

FontMetrics GetFontMetrics(const TFontSpec& font);
FontMetrics GetFontMetrics(HDC dc);  // of the context's font; zeros without a context
// The extent of text as one line, shown as it is ("&" has no meaning here).
TextExtent GetTextExtent(const TFontSpec& font, std::string_view text);
TextExtent GetTextExtent(HDC dc, std::string_view text);
// The font file that the font attributes resolve to; empty when no font is available.
std::string MatchedFontFile(const TFontSpec& font);

}  // namespace plat

}  // namespace orbel
ORBEL_API_END
