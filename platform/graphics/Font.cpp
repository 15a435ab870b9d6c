/*
 * Converts a font's height between pixels and points, rescales it, and publishes its properties by
 * name. The scaled height in FSpec is derived from FUnscaledHeight and FScale, so these fields
 * have to stay in step.
 */
#include "platform/graphics/Font.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"

namespace orbel {

TFont::TFont() = default;

// The scale and the unscaled height are copied along with the spec, so a later ChangeScale starts
// from the same base as in Source.
void TFont::Assign(const TFont* Source) {
    if (!Source) throw EConvertError(Format(SAssignError, {"nil", "TFont"}));
    FSpec = Source->FSpec;
    FColor = Source->FColor;
    PixelsPerInch = Source->PixelsPerInch;
    FScale = Source->FScale;
    FUnscaledHeight = Source->FUnscaledHeight;
}

// Works from the unscaled height, so repeated changes do not pile up rounding: -11 at 1.5 gives
// -17, and back at 1 gives -11 again. The clamp keeps the result within int32_t.
void TFont::ChangeScale(double to) {
    FScale = to;
    const double height = std::clamp(FUnscaledHeight * to, -1e9, 1e9);
    FSpec.Height = static_cast<int32_t>(std::lround(height));
}

// A negative height gives a positive size: -16 at 96 pixels per inch is 12 points.
int32_t TFont::Size() const {
    return static_cast<int32_t>(std::lround(-FSpec.Height * 72.0 / PixelsPerInch));
}

// 10 points at 96 pixels per inch is 13.33, stored as -13; Size then computes 9.75 and rounds back
// to 10.
void TFont::SetSize(int32_t points) {
    SetHeight(-static_cast<int32_t>(std::lround(points * PixelsPerInch / 72.0)));
}

namespace {

const plat::Ident kFontStyleIdents[] = {
    {"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}};

}  // namespace

// The description is built on the first call and shared by later ones.
const plat::ClassInfo& TFont::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TFont, TPersistent>(
        Int("Charset", &TFont::Charset, &TFont::SetCharset, DEFAULT_CHARSET, CharsetIdents()),
        Int("Color", &TFont::Color, &TFont::SetColor, clWindowText, ColorIdents()),
        Int("Height", &TFont::Height, &TFont::SetHeight),
        String("Name", &TFont::Name, &TFont::SetName),
        // No declared default: a stored font always says its style, also when it is empty.
        Set("Style", kFontStyleIdents, &TFont::Style, &TFont::SetStyle));
    return info;
}

}  // namespace orbel
