// Ready-made looks and controls made in one line: the demo's look is its description's styles,
// every look sets all four styles at once and keeps the dark glyphs readable, a description can
// name a look, and the one-line constructors place what they make.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ControlFixture.h"
#include "app/Unit1.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/FormReader.h"
#include "platform/core/FormWriter.h"

using namespace orbel_test;

namespace {

constexpr TOrbelLook kLooks[] = {TOrbelLook::Demo, TOrbelLook::Dark, TOrbelLook::HighContrast};

std::string NameOf(TOrbelLook look) {
    switch (look) {
    case TOrbelLook::Demo: return "Demo";
    case TOrbelLook::Dark: return "Dark";
    case TOrbelLook::HighContrast: return "HighContrast";
    }
    return "?";
}

// A style as its three stored values.
struct StyleValues {
    TColor outer, inner;
    std::string gradient;
    bool operator==(const StyleValues&) const = default;
};

std::vector<StyleValues> StylesOf(const TOrbel* o) {
    std::vector<StyleValues> out;
    for (const TColorsStyle* s : {o->NormalColors(), o->HoverColors(), o->DownColors(), o->DisabledColors()})
        out.push_back({s->OuterColor(), s->InnerColor(), s->Gradient()->StoredString()});
    return out;
}

// The WCAG contrast ratio of two colours (1 to 21).
double Luminance(TColor c) {
    const auto rgb = static_cast<uint32_t>(ColorToRGB(c));
    const auto channel = [](uint32_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(rgb)) + 0.7152 * channel(GetGValue(rgb)) + 0.0722 * channel(GetBValue(rgb));
}
double Contrast(TColor a, TColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Looks, TheDemoLookIsTheDemosStoredStylesNumberForNumber) {
    HeadlessApp app;
    TForm1* demo = nullptr;
    app.app.CreateForm(demo);
    auto* o = new TOrbel(demo);
    o->SetLook(TOrbelLook::Demo);
    for (TOrbel* stored : {demo->Orbel1, demo->Orbel5, demo->Orbel8}) EXPECT_EQ(StylesOf(o), StylesOf(stored));
}

// One call sets all four styles away from the declared black defaults and repaints once; hover,
// down and disabled each look different from normal, so no state falls back to a black box.
TEST(Looks, EachLookSetsAllFourStylesWithOneRepaint) {
    for (TOrbelLook look : kLooks) {
        SCOPED_TRACE(NameOf(look));
        ControlForm f;
        Log log;
        auto* o = new ProbeOrbel(f.form, &log, "O");
        o->SetParent(f.form);
        o->SetBounds(10, 10, 100, 19);
        f.Show();
        const std::vector<StyleValues> defaults = StylesOf(o);
        o->Paints = 0;
        o->SetLook(look);
        EXPECT_EQ(o->Paints, 1);
        const std::vector<StyleValues> styles = StylesOf(o);
        for (size_t i = 0; i < styles.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(styles[i].outer, defaults[i].outer);
            EXPECT_NE(styles[i].gradient, defaults[i].gradient);
            if (i > 0) {
                EXPECT_NE(styles[i], styles[0]);
            }
        }
        // The box as presented shows the look's normal style: its outer frame's colour.
        f.app.Process();
        EXPECT_EQ(f.At(o, 0, ControlForm::BoxTop(o) + 7), Rgb(styles[0].outer));
    }
}

// The glyphs are dark (a grey check, a slate radio square with a light inside): every stop of every
// enabled state's fill contrasts with the check's ink at least as much as the demo's own look
// does at its darkest, and a disabled one at least 1.5 : 1.
TEST(Looks, EveryLookKeepsTheDarkGlyphsReadable) {
    const TColor ink = RGB(0x4D, 0x4D, 0x4D);
    HeadlessApp app;
    auto* form = new TForm(&app.app);
    auto* o = new TOrbel(form);
    const auto least = [&](TOrbelLook look, bool disabled) {
        o->SetLook(look);
        double out = 21;
        for (const TColorsStyle* style : {o->NormalColors(), o->HoverColors(), o->DownColors(), o->DisabledColors()}) {
            if ((style == o->DisabledColors()) != disabled) continue;
            for (const TGradientStop& stop : style->Gradient()->Stops()) out = std::min(out, Contrast(stop.Color, ink));
        }
        return out;
    };
    const double demo = least(TOrbelLook::Demo, false);
    EXPECT_GT(demo, 2.5);  // the measure itself: the demo's look shows its glyphs
    for (TOrbelLook look : kLooks) {
        SCOPED_TRACE(NameOf(look));
        EXPECT_GE(least(look, false), demo);
        EXPECT_GE(least(look, true), 1.5);
    }
}

// `Look = Dark` in a description sets the styles as SetLook does, a style given after it keeps its
// own value, and the writer stores the styles (not the look), which read back the same.
TEST(Looks, ADescriptionNamesALookAndTheWriterStoresItsStyles) {
    HeadlessApp app;
    RegisterClasses({&TForm::StaticClassInfo(), &TOrbel::StaticClassInfo()});
    const std::string text = "object F: TForm\n"
                             "  ClientWidth = 200\n"
                             "  ClientHeight = 60\n"
                             "  object A: TOrbel\n"
                             "    Look = Dark\n"
                             "    HoverColors.OuterColor = 255\n"
                             "  end\n"
                             "  object B: TOrbel\n"
                             "    Top = 20\n"
                             "    Look = highcontrast\n"
                             "  end\n"
                             "end\n";
    std::unique_ptr<TComponent> form(CreateComponentFromText(text, nullptr, &TForm::StaticClassInfo()));
    auto* a = static_cast<TOrbel*>(form->FindComponent("A"));
    auto* b = static_cast<TOrbel*>(form->FindComponent("B"));
    auto* dark = new TOrbel(form.get());
    dark->SetParent(static_cast<TForm*>(form.get()));  // a style's setter paints
    dark->SetLook(TOrbelLook::Dark);
    dark->HoverColors()->SetOuterColor(255);
    auto* contrast = new TOrbel(form.get());
    contrast->SetLook(TOrbelLook::HighContrast);
    EXPECT_EQ(StylesOf(a), StylesOf(dark));
    EXPECT_EQ(StylesOf(b), StylesOf(contrast));
    delete dark;
    delete contrast;

    const std::string written = WriteComponentText(form.get());
    EXPECT_EQ(written.find("Look"), std::string::npos) << written;
    EXPECT_NE(written.find("    HoverColors.OuterColor = clRed\n"), std::string::npos) << written;
    std::unique_ptr<TComponent> again(CreateComponentFromText(written, nullptr, &TForm::StaticClassInfo()));
    EXPECT_EQ(StylesOf(static_cast<TOrbel*>(again->FindComponent("A"))), StylesOf(a));
    EXPECT_EQ(StylesOf(static_cast<TOrbel*>(again->FindComponent("B"))), StylesOf(b));

    try {
        CreateComponentFromText("object F: TForm\n  object A: TOrbel\n    Look = Purple\n  end\nend\n", nullptr,
                                &TForm::StaticClassInfo());
        ADD_FAILURE() << "an unknown look was read";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("Line 3"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("Look"), std::string::npos) << e.Message();
    }
}

// A look set before the control has a parent is kept without painting (painting needs the
// parent's window); the control shows it once placed.
TEST(Looks, ALookSetBeforeTheControlHasAParentShowsOncePlaced) {
    ControlForm f;
    auto* o = new TOrbel(f.form);
    EXPECT_NO_THROW(o->SetLook(TOrbelLook::HighContrast));
    o->SetParent(f.form);
    o->SetBounds(10, 10, 100, 19);
    f.Show();
    EXPECT_EQ(f.At(o, 0, ControlForm::BoxTop(o) + 7), Rgb(clBlack));
    EXPECT_EQ(f.At(o, 1, ControlForm::BoxTop(o) + 7), Rgb(clWhite));
}

// The one-line constructors: a form titled, sized and centred; a group box and controls owned by
// their parent and placed on it, the controls in the demo's look unless another is given. They
// go with their parent.
TEST(Looks, FormsGroupBoxesAndControlsMadeInOneLine) {
    HeadlessApp app;
    auto* form = app.app.CreateForm<TForm>("Options", 240, 178);
    EXPECT_EQ(app.app.MainForm(), form);
    EXPECT_EQ(form->Caption(), "Options");
    EXPECT_EQ(form->ClientWidth(), 240);
    EXPECT_EQ(form->ClientHeight(), 178);
    EXPECT_EQ(form->Position, poScreenCenter);

    auto* group = new TGroupBox(form, 8, 86, 224, 80, "Theme");
    auto* light = new TOrbel(group, 12, 24, 200, 19, "Light");
    auto* dark = new TOrbel(group, 12, 48, 200, 19, "Dark", TOrbelLook::Dark);
    EXPECT_EQ(group->Owner(), form);
    EXPECT_EQ(group->Parent(), form);
    EXPECT_EQ(group->BoundsRect(), (TRect{8, 86, 232, 166}));
    EXPECT_EQ(group->Caption(), "Theme");
    EXPECT_EQ(light->Owner(), group);
    EXPECT_EQ(light->Parent(), group);
    EXPECT_EQ(light->BoundsRect(), (TRect{12, 24, 212, 43}));
    EXPECT_EQ(light->Caption(), "Light");
    EXPECT_EQ(light->NormalColors()->OuterColor(), 14732975);
    auto* reference = new TOrbel(form);
    reference->SetLook(TOrbelLook::Dark);
    EXPECT_EQ(StylesOf(dark), StylesOf(reference));

    app.Show(form);
    const auto alive = light->Tracker();
    delete group;
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(form->ControlCount(), 0);
}

}  // namespace
