#pragma once
// TCanvas: pen, brush and font over a device context. The pen and brush colours are plain
// members that the drawing calls read; Handle() hands the device context, with the canvas's
// current pen, brush and font selected into it, to direct drawing calls.
#include <memory>

#include "platform/core/Export.h"
#include "platform/core/Object.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gdi.h"

ORBEL_API_BEGIN
namespace orbel {

// The lines of a canvas: a colour.
class TPen : public TPersistent {
public:
    ORBEL_CLASS_NAME(TPen)
    TColor Color = clBlack;
};

// The fill of a canvas: a colour, or none (bsClear).
class TBrush : public TPersistent {
public:
    ORBEL_CLASS_NAME(TBrush)
    TColor Color = clWhite;
};

// Drawing with a pen, a brush and a font on a device context; a control paints through its Canvas.
class TCanvas : public TPersistent {
    // The owned pen, brush and font come first: the public pointers below are initialised from them.
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;

public:
    ORBEL_CLASS_NAME(TCanvas)

    // A canvas over a device context it does not own (a window's or a bitmap's).
    explicit TCanvas(HDC dc = nullptr);
    ~TCanvas() override;

    TPen* const Pen;
    TBrush* const Brush;
    TFont* const Font;

    // The device context with pen, brush and font selected; null when the canvas has none.
    HDC Handle();
    void SetHandle(HDC dc) { FHandle = dc; }

    // The drawing calls select their colour into the device context (which keeps it) and call
    // its primitive; without a device context they do nothing.
    void FillRect(const TRect& r);   // with the brush colour
    void FrameRect(const TRect& r);  // a one-pixel border in the brush colour
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);  // a one-pixel line in the pen colour; the end point is left out

private:
    HDC FHandle;
};

}  // namespace orbel
ORBEL_API_END
