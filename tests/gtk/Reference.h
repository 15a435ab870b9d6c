#pragma once
// The looks the GTK tests show, and the control as the headless backend renders it: the widget's
// pixels on the screen must equal these. Made before the first widget, while the program has no
// window system yet (the host takes it then).
#include <vector>

#include "Orbel/Orbel.h"
#include "support/HeadlessApp.h"

namespace orbel_test {

// What a widget is made with; the reference control is made the same way.
struct Look {
    const char* caption;
    bool radio;
    bool checked;
    bool enabled;
};

constexpr int kWidth = 120, kHeight = 19;  // logical pixels: the demo's height, room for every caption

inline const std::vector<Look>& Looks() {
    static const std::vector<Look> looks = {
        {"OrbelBox1", false, false, true},
        {"OrbelBox2", false, true, true},
        {"OrbelRadioBox2", true, true, true},
        {"OrbelBox5", false, true, false},
    };
    return looks;
}

// The control as the headless backend renders it at the scale, made as the widget makes its own
// (0xRRGGBB pixels).
inline plat::Surface Reference(const Look& look, int scale) {
    HeadlessApp app(scale);
    auto* form = new TForm(&app.app);
    form->SetBounds(0, 0, 160 * scale, 40 * scale);
    auto* control = new TOrbel(form);
    control->SetParent(form);
    if (scale != 1) control->ChangeScale(scale);
    control->SetLook(TOrbelLook::Demo);
    control->SetCaption(look.caption);
    control->SetRadio(look.radio);
    control->SetBounds(0, 0, kWidth * scale, kHeight * scale);
    control->SetChecked(look.checked);
    control->SetEnabled(look.enabled);
    app.Show(form);
    const plat::Surface& screen = app.Screen(control);
    plat::Surface out(kWidth * scale, kHeight * scale);
    const TPoint o = control->OriginInForm();
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.Set(x, y, screen.At(o.X + x, o.Y + y) & 0xFFFFFFu);
    return out;
}

}  // namespace orbel_test
