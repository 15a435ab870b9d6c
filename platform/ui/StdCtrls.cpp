#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/graphics/Resample.h"
#include "platform/graphics/TextDrawing.h"

namespace orbel {

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle |= csAcceptsControls;
}

TGroupBox::TGroupBox(TWinControl* AParent, int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight,
                     const std::string& ACaption)
    : TGroupBox(AParent) {
    SetParent(AParent);
    SetBounds(ALeft, ATop, AWidth, AHeight);
    SetText(ACaption);
}

// A flat, light frame whose top edge runs through the middle of the caption, and the caption
// at the left on the background colour.
// At a scale the frame is round(scale) pixels wide, and the caption's inset and clear space
// scale too; the caption's font is scaled with the form.
void TGroupBox::Paint() {
    const double scale = Scale();
    const int32_t inset = plat::ScaledSize(8, scale), gap = plat::ScaledSize(2, scale);
    const int32_t frame = std::max(1, plat::ScaledSize(1, scale));
    TCanvas* canvas = Canvas();
    canvas->Font->Assign(Font());
    TRect caption{inset, 0, inset, 0};
    DrawTextA(canvas->Handle(), Caption().c_str(), -1, &caption, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    const int32_t frameTop = caption.Bottom / 2;

    canvas->Brush->Color = Color();
    canvas->FillRect(ClientRect());
    canvas->Brush->Color = RGB(220, 220, 220);
    for (int32_t ring = 0; ring < frame; ++ring)
        canvas->FrameRect({ring, frameTop + ring, Width() - ring, Height() - ring});
    if (!Caption().empty()) {
        canvas->Brush->Color = Color();
        canvas->FillRect({caption.Left - gap, caption.Top, caption.Right + gap, caption.Bottom});
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, Caption().c_str(), -1, &caption, DT_SINGLELINE | DT_NOPREFIX);
    }
}

const plat::ClassInfo& TGroupBox::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Creatable<TGroupBox, TCustomControl>();
    return info;
}

}  // namespace orbel
