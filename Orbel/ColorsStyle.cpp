/*
 * Paints a box from two frame colours and a gradient, and reports edits to them through one
 * OnChange event. The setters and the gradient's own event both end in OnChangedColors, so a
 * listener gets the style as sender. DrawToCanvas works inwards: outer frame, inner frame, then
 * the gradient in what is left.
 */
#include "Orbel/Orbel.h"

namespace orbel {

TColorsStyle::TColorsStyle() : FGradient(std::make_unique<TCoolGradient>()) {
    FGradient->OnChange = TNotifyEvent(this, &TColorsStyle::OnChangedColors);
}

TColorsStyle::~TColorsStyle() = default;

// Notifies even when the colour is unchanged; TOrbel::SetLook detaches OnChange while it sets
// several values.
void TColorsStyle::SetOuterColor(TColor Value) {
    FOuterColor = Value;
    OnChangedColors(this);
}

void TColorsStyle::SetInnerColor(TColor Value) {
    FInnerColor = Value;
    OnChangedColors(this);
}

// Runs twice for one StoredString assignment, since the gradient fires after parsing and again
// after storing.
void TColorsStyle::OnChangedColors(TObject*) {
    OnChange(this);
}

void TColorsStyle::DrawToCanvas(TCanvas* Canvas, TRect& Rect, bool Inner, bool Outer, bool SkipCorners,
                                int32_t FrameWidth) {
    // A frame FrameWidth pixels wide is as many one-pixel rings, each inside the last.
    if (Outer) {
        for (int32_t ring = 0; ring < FrameWidth; ++ring) {
            TRect r = Rect;
            InflateRect(&r, -ring, -ring);
            if (SkipCorners) {
                // Four lines, each stopping short of its end point: the border less its corners.
                const auto [L, T, R, B] = r;
                // LineTo uses the pen, FrameRect the brush. For a 10 x 10 ring at 0,0 the top line
                // covers x 1 to 8.
                Canvas->Pen->Color = FOuterColor;
                Canvas->MoveTo(L + 1, T);
                Canvas->LineTo(R - 1, T);
                Canvas->MoveTo(R - 1, T + 1);
                Canvas->LineTo(R - 1, B - 1);
                Canvas->MoveTo(R - 2, B - 1);
                Canvas->LineTo(L, B - 1);
                Canvas->MoveTo(L, B - 2);
                Canvas->LineTo(L, T);
            } else {
                Canvas->Brush->Color = FOuterColor;
                Canvas->FrameRect(r);
            }
        }
    }
    // The inner frame lies one frame width in whether or not the outer one was drawn.
    if (Inner) {
        // Rect is the caller's own and stays shrunk after the call.
        InflateRect(&Rect, -FrameWidth, -FrameWidth);
        Canvas->Brush->Color = FInnerColor;
        for (int32_t ring = 0; ring < FrameWidth; ++ring) {
            TRect r = Rect;
            InflateRect(&r, -ring, -ring);
            Canvas->FrameRect(r);
        }
    }
    // With both frames 1 wide, a 13 x 13 box leaves the gradient 9 x 9.
    InflateRect(&Rect, -FrameWidth, -FrameWidth);
    FGradient->Draw(Canvas->Handle(), Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
}

const plat::ClassInfo& TColorsStyle::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TColorsStyle, TPersistent>(
        Int("OuterColor", &TColorsStyle::OuterColor, &TColorsStyle::SetOuterColor, clNone, ColorIdents()),
        Int("InnerColor", &TColorsStyle::InnerColor, &TColorsStyle::SetInnerColor, clNone, ColorIdents()),
        Object("Gradient", &TColorsStyle::Gradient),
        Event("OnChange", &TColorsStyle::OnChange));
    return info;
}

}  // namespace orbel
