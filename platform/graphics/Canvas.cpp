/*
 * Copies the canvas's colours and font into a device context it does not own just before use, then
 * leaves the drawing to that context.
 */
#include "platform/graphics/Canvas.h"

namespace orbel {

TCanvas::TCanvas(HDC dc)
    : FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()),
      FFont(std::make_unique<TFont>()),
      Pen(FPen.get()),
      Brush(FBrush.get()),
      Font(FFont.get()),
      FHandle(dc) {}

TCanvas::~TCanvas() = default;

// Call this again after changing Pen, Brush or Font: the context holds the values read at the last
// call.
HDC TCanvas::Handle() {
    if (FHandle) {
        FHandle->PenColor = Pen->Color;
        FHandle->BrushColor = Brush->Color;
        FHandle->Font = Font->Attributes();
        FHandle->TextColor = Font->Color();
    }
    return FHandle;
}

void TCanvas::FillRect(const TRect& r) {
    if (!FHandle) return;
    FHandle->BrushColor = Brush->Color;
    FHandle->FillRect(r, Brush->Color);
}

void TCanvas::FrameRect(const TRect& r) {
    if (!FHandle) return;
    FHandle->BrushColor = Brush->Color;
    FHandle->FrameRect(r, Brush->Color);
}

// Selects no colour, because LineTo reads the pen's current one when it draws.
void TCanvas::MoveTo(int32_t x, int32_t y) {
    if (FHandle) FHandle->MoveTo(x, y);
}

void TCanvas::LineTo(int32_t x, int32_t y) {
    if (!FHandle) return;
    FHandle->PenColor = Pen->Color;
    FHandle->LineTo(x, y);
}

}  // namespace orbel
