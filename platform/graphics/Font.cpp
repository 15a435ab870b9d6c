#include "platform/graphics/Font.h"

#include <cmath>

#include "platform/core/Exceptions.h"

TFont::TFont() = default;

void TFont::Assign(const TFont* Source) {
    if (!Source) throw EConvertError(Format(SAssignError, {"nil", "TFont"}));
    FSpec = Source->FSpec;
    FColor = Source->FColor;
    PixelsPerInch = Source->PixelsPerInch;
}

int32_t TFont::Size() const {
    return static_cast<int32_t>(std::lround(-FSpec.Height * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int32_t points) {
    FSpec.Height = -static_cast<int32_t>(std::lround(points * PixelsPerInch / 72.0));
}

namespace {

const plat::Ident kFontStyleIdents[] = {
    {"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}};

}  // namespace

const plat::ClassInfo& TFont::StaticClassInfo() {
    using P = plat::Props<TFont>;
    static const plat::ClassInfo info{
        "TFont",
        &TPersistent::StaticClassInfo(),
        {
            P::Int("Charset", [](TFont& f) { return f.Charset(); },
                   [](TFont& f, int64_t v) { f.SetCharset(static_cast<TFontCharset>(v)); }, DEFAULT_CHARSET,
                   CharsetIdents()),
            P::Int("Color", [](TFont& f) { return f.Color(); },
                   [](TFont& f, int64_t v) { f.SetColor(static_cast<TColor>(v)); }, clWindowText, ColorIdents()),
            P::Int("Height", [](TFont& f) { return f.Height(); },
                   [](TFont& f, int64_t v) { f.SetHeight(static_cast<int32_t>(v)); }),
            P::String("Name", [](TFont& f) { return f.Name(); },
                      [](TFont& f, const std::string& v) { f.SetName(v); }),
            P::Set("Style", kFontStyleIdents, [](TFont& f) { return f.Style(); },
                   [](TFont& f, int64_t v) { f.SetStyle(static_cast<TFontStyles>(v)); }, 0),
        },
        {},  // not a component: no constructor, fields or methods
        {},
        {},
    };
    return info;
}
