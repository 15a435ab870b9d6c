// What a repaint reaches: a hidden control shows nothing whatever paints it, and a repaint of one
// control erases and paints its own area only, leaving the other controls' pixels as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlFixture.h"

using namespace orbel_test;

namespace {

// The presented pixels of a rectangle of the form, row by row.
std::vector<plat::Pixel> Area(const ControlForm& f, const TRect& r) {
    std::vector<plat::Pixel> out;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) out.push_back(Opaque(f.Screen().At(x, y)));
    return out;
}

TRect InForm(const TControl* c) {
    const TPoint o = c->OriginInForm();
    return {o.X, o.Y, o.X + c->Width(), o.Y + c->Height()};
}

TEST(HiddenControl, PaintsNothingWhateverRepaintsIt) {
    ControlForm f;
    ProbeOrbel* a = f.Add(f.form, "A", 10, 10, true);
    ProbeOrbel* b = f.Add(f.form, "B", 10, 40, true);
    b->SetChecked(true);
    f.Show();
    const TRect place = InForm(b);
    const std::vector<plat::Pixel> shown = Area(f, place);

    b->SetVisible(false);
    f.app.Process();
    const std::vector<plat::Pixel> empty = Area(f, place);
    ASSERT_NE(empty, shown) << "hiding uncovers the form";
    for (plat::Pixel p : empty) {
        ASSERT_EQ(p, Rgb(f.form->Color()));
    }

    const std::pair<std::string, std::function<void()>> repaints[] = {
        {"the sibling scan of a checked radio button", [&] { f.Click(a); }},
        {"SetChecked", [&] { b->SetChecked(true); }},
        {"a style's colour", [&] { b->NormalColors()->SetOuterColor(RGB(255, 0, 0)); }},
        {"a style's gradient", [&] { SetLook(b->NormalColors(), kDownLook); }},
        {"a caption", [&] { b->SetCaption("Hidden"); }},
        {"a direct Paint", [&] { b->Paint(); }},
    };
    for (const auto& [what, repaint] : repaints) {
        SCOPED_TRACE(what);
        const int paints = b->Paints;
        repaint();
        f.Settle();
        EXPECT_GT(b->Paints, paints) << "the control did paint";
        EXPECT_EQ(Area(f, place), empty) << "yet nothing of it shows";
    }
    EXPECT_TRUE(a->Checked() || b->Checked());

    b->SetVisible(true);
    f.Settle();
    EXPECT_EQ(f.BoxLook(b), Shown::Down) << "shown again, it paints its current look";
}

// One control repaints (a colour of its own, or a control added at run time): the form is erased
// only where that control lies, and every other control keeps its pixels.
TEST(PartialRepaint, ErasesAndPaintsTheSameArea) {
    struct Case {
        std::string what;
        std::function<TControl*(ControlForm&)> change;  // returns the control that repaints
    };
    const Case cases[] = {
        {"SetColor on one control",
         [](ControlForm& f) {
             TControl* c = f.form->Controls(1);
             c->SetColor(RGB(255, 0, 0));
             return c;
         }},
        {"a control added at run time", [](ControlForm& f) -> TControl* { return f.Add(f.form, "New", 150, 10); }},
        {"Invalidate on one control",
         [](ControlForm& f) {
             TControl* c = f.form->Controls(2);
             c->Invalidate();
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlForm f;
        std::vector<ProbeOrbel*> boxes;
        for (int i = 0; i < 4; ++i) boxes.push_back(f.Add(f.form, "C" + std::to_string(i), 10, 5 + 25 * i));
        f.Show();
        const TRect all = f.form->ClientRect();
        const std::vector<plat::Pixel> before = Area(f, all);

        TControl* changed = c.change(f);
        f.app.Process();
        const TRect place = InForm(changed);
        const std::vector<plat::Pixel> after = Area(f, all);
        int differ = 0, outside = 0;
        for (int y = all.Top; y < all.Bottom; ++y)
            for (int x = all.Left; x < all.Right; ++x) {
                const size_t i = static_cast<size_t>(y * all.Width() + x);
                if (before[i] == after[i]) continue;
                ++differ;
                if (!place.Contains({x, y})) ++outside;
            }
        EXPECT_EQ(outside, 0) << "pixels changed outside the repainted control";
        for (ProbeOrbel* b : boxes)
            if (b != changed) {
                EXPECT_EQ(f.BoxLook(b), Shown::Normal) << b->Name();
            }
        if (c.what != "Invalidate on one control") {
            EXPECT_GT(differ, 0) << "the repainted control shows its change";
        }
        if (c.what == "SetColor on one control") {
            EXPECT_EQ(f.At(changed, 50, 0), Rgb(RGB(255, 0, 0)));
        }
    }
}

}  // namespace
