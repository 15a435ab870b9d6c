#include "platform/ui/StdCtrls.h"

#include "platform/graphics/Text.h"

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle |= csAcceptsControls;
}

// A flat, light frame whose top edge runs through the middle of the caption, and the caption
// at the left on the background colour.
void TGroupBox::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Font->Assign(Font());
    TRect caption{8, 0, 8, 0};
    DrawTextA(canvas->Handle(), Caption().c_str(), -1, &caption, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    const int32_t frameTop = caption.Bottom / 2;

    canvas->Brush->Color = Color();
    canvas->FillRect(ClientRect());
    canvas->Brush->Color = RGB(220, 220, 220);
    canvas->FrameRect({0, frameTop, Width(), Height()});
    if (!Caption().empty()) {
        canvas->Brush->Color = Color();
        canvas->FillRect({caption.Left - 2, caption.Top, caption.Right + 2, caption.Bottom});
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, Caption().c_str(), -1, &caption, DT_SINGLELINE | DT_NOPREFIX);
    }
}

const plat::ClassInfo& TGroupBox::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Creatable<TGroupBox, TCustomControl>();
    return info;
}
