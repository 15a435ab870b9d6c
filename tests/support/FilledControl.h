#pragma once
// A windowed control that paints nothing but its colour: a plain target for pointer, hint,
// cursor and layout tests, whose pixels show where it is.
#include "platform/ui/Controls.h"

namespace orbel_test {

class TFilledControl : public orbel::TCustomControl {
public:
    using orbel::TCustomControl::TCustomControl;

protected:
    void Paint() override {
        Canvas()->Brush->Color = Color();
        Canvas()->FillRect(ClientRect());
    }
};

}  // namespace orbel_test
