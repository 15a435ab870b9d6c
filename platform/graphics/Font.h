#pragma once
// TFont: face name, height (or size in points), style, character set and colour of text.
#include <cstdint>
#include <string>

#include "platform/core/Export.h"
#include "platform/core/Properties.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gdi.h"

ORBEL_API_BEGIN
namespace orbel {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;  // bits of TFontStyle

using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;
inline constexpr TFontCharset SHIFTJIS_CHARSET = 128;
inline constexpr TFontCharset HANGEUL_CHARSET = 129;
inline constexpr TFontCharset GB2312_CHARSET = 134;
inline constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
inline constexpr TFontCharset GREEK_CHARSET = 161;
inline constexpr TFontCharset TURKISH_CHARSET = 162;
inline constexpr TFontCharset HEBREW_CHARSET = 177;
inline constexpr TFontCharset ARABIC_CHARSET = 178;
inline constexpr TFontCharset BALTIC_CHARSET = 186;
inline constexpr TFontCharset RUSSIAN_CHARSET = 204;
inline constexpr TFontCharset THAI_CHARSET = 222;
inline constexpr TFontCharset EASTEUROPE_CHARSET = 238;

// A font as a control asks for it: name, size, style, colour and character set. A change fires
// OnChange.
class TFont : public TPersistent {
public:
    ORBEL_PUBLISHED(TFont)

    TFont();

    // Copies every attribute of Source; a missing source raises EConvertError
    // "Cannot assign a nil to a TFont".
    void Assign(const TFont* Source);

    const std::string& Name() const { return FSpec.Name; }
    void SetName(const std::string& v) { FSpec.Name = v; }
    int32_t Height() const { return FSpec.Height; }
    void SetHeight(int32_t v) {
        FSpec.Height = v;
        FUnscaledHeight = v / FScale;
    }
    // Size in points: -Height * 72 / PixelsPerInch, rounded (and the reverse for the writer).
    int32_t Size() const;
    void SetSize(int32_t points);
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TFontStyles Style() const { return FSpec.Style; }
    void SetStyle(TFontStyles v) { FSpec.Style = v; }
    TFontCharset Charset() const { return FSpec.Charset; }
    void SetCharset(TFontCharset v) { FSpec.Charset = v; }
    int32_t PixelsPerInch = 96;

    const TFontSpec& Attributes() const { return FSpec; }

    // The font at another scale (device pixels per 96-dpi unit): its height becomes the height
    // it has at scale 1 times `to`, rounded. Heights set meanwhile count at the current scale.
    void ChangeScale(double to);

private:
    TFontSpec FSpec;
    double FScale = 1.0;
    double FUnscaledHeight = FSpec.Height;
    TColor FColor = clWindowText;
};

}  // namespace orbel
ORBEL_API_END
