// The demo and the control at scales 1, 1.25, 1.5, 2 and 3 on the headless backend: the form's
// layout, the box's geometry and frames, the glyph's place, the hover fade, the popup's frames,
// hit testing at the box's edges, zooming with the keyboard, and a change of the screen's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Unit1.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/core/FormWriter.h"
#include "platform/graphics/Resample.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace orbel_test {
namespace {

const double kScales[] = {1, 1.25, 1.5, 2, 3};

int32_t S(int32_t units, double scale) { return plat::ScaledSize(units, scale); }
plat::Pixel Rgb(TColor c) { return plat::ColorToPixel(static_cast<uint32_t>(ColorToRGB(c))); }
plat::Pixel Opaque(plat::Pixel p) { return p & 0xFFFFFFu; }

struct Demo {
    explicit Demo(double scale) : app(scale) {
        app.app.CreateForm(form);
        app.Show(form);
    }
    HeadlessApp app;
    TForm1* form = nullptr;
    plat::Pixel At(const TControl* c, int x, int y) const {
        const TPoint p = app.InForm(c, x, y);
        return Opaque(app.Screen(form).At(p.X, p.Y));
    }
};

TEST(Scale, TheDescriptionIsScaledWhenRead) {
    const struct {
        TOrbel* TForm1::*field;
        int left, top;
    } boxes[] = {{&TForm1::Orbel1, 18, 7}, {&TForm1::Orbel5, 18, 88}, {&TForm1::Orbel8, 10, 14}};
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        Demo demo(s);
        TForm1* form = demo.form;
        EXPECT_EQ(form->ClientWidth(), S(292, s));
        EXPECT_EQ(form->ClientHeight(), S(126, s));
        EXPECT_EQ(demo.app.Screen(form).Width(), S(292, s));
        EXPECT_EQ(demo.app.Screen(form).Height(), S(126, s));
        EXPECT_EQ(form->GroupBox1->BoundsRect(), (TRect{S(139, s), S(16, s), S(139, s) + S(138, s), S(16, s) + S(75, s)}));
        EXPECT_EQ(form->Font()->Height(), S(-11, s));
        for (const auto& b : boxes) {
            const TOrbel* o = form->*b.field;
            EXPECT_EQ(o->BoundsRect(), (TRect{S(b.left, s), S(b.top, s), S(b.left, s) + S(100, s), S(b.top, s) + S(19, s)}));
            EXPECT_EQ(o->Font()->Height(), S(-11, s));
        }
    }
}

// Rings of the box, outermost first: `frame` rings of the outer colour, `frame` of the inner
// colour, then the gradient, whose first row is its first stop's colour; the background right
// around the box.
TEST(Scale, BoxGeometryAndFrameWidths) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        Demo demo(s);
        const TOrbel* o = demo.form->Orbel1;
        const int32_t box = S(14, s), frame = std::max(1, S(1, s)), top = (o->Height() - box) / 2;
        const plat::Pixel outer = Rgb(o->NormalColors()->OuterColor()), inner = Rgb(o->NormalColors()->InnerColor());
        const plat::Pixel background = Rgb(clBtnFace);
        for (int ring = 0; ring < 2 * frame + 1; ++ring) {
            const plat::Pixel want = ring < frame ? outer : ring < 2 * frame ? inner : Rgb(16644076);
            SCOPED_TRACE(ring);
            // The ring's top-left corner, its top edge's middle and its bottom-right corner.
            EXPECT_EQ(demo.At(o, ring, top + ring), want);
            EXPECT_EQ(demo.At(o, box / 2, top + ring), want);
            if (ring < 2 * frame) {
                EXPECT_EQ(demo.At(o, box - 1 - ring, top + box - 1 - ring), want);
            }
        }
        EXPECT_EQ(demo.At(o, box, top), background);
        EXPECT_EQ(demo.At(o, 0, top - 1), background);
        EXPECT_EQ(demo.At(o, 0, top + box), background);
    }
}

// The pixels where a checked box differs from the same box unchecked: the glyph's ink.
TRect GlyphInk(Demo& demo, TOrbel* o) {
    const int32_t box = S(14, demo.form->Scale());
    const int32_t top = (o->Height() - box) / 2;
    o->SetChecked(true);
    demo.app.Process();
    std::vector<plat::Pixel> checked;
    for (int y = 0; y < box; ++y)
        for (int x = 0; x < box; ++x) checked.push_back(demo.At(o, x, top + y));
    o->SetChecked(false);
    demo.app.Process();
    TRect ink{box, box, 0, 0};
    for (int y = 0; y < box; ++y)
        for (int x = 0; x < box; ++x)
            if (checked[size_t(y * box + x)] != demo.At(o, x, top + y))
                ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
    return ink;
}

// The radio glyph's ink is its 6 x 6 square at (2, 2) of 10 x 10: at any scale it lies centred
// in the box, and covers the pixels that the scaled square touches.
TEST(Scale, GlyphIsCentredAtItsScaledSize) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        Demo demo(s);
        TOrbel* o = demo.form->Orbel6;  // a radio button, unchecked
        const int32_t box = S(14, s), glyph = S(10, s);
        const int32_t at = (box - glyph) / 2;
        const double offset = (glyph - 10 * s) / 2;
        const int32_t from = at + int32_t(std::floor(offset + 2 * s)), to = at + int32_t(std::ceil(offset + 8 * s));
        EXPECT_EQ(GlyphInk(demo, o), (TRect{from, from, to, to}));
    }
}

TEST(Scale, HoverFadeBlendsTheScaledBoxOnly) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        Demo demo(s);
        TOrbel* o = demo.form->Orbel3;
        const int32_t box = S(14, s), top = (o->Height() - box) / 2;
        const plat::Surface before = demo.app.Screen(demo.form);
        demo.app.MoveTo(o, o->Width() - 1, 0);  // far from the box: the box and caption stay
        ASSERT_EQ(o->State(), stHover);
        ASSERT_NE(o->HoverBitmap(), nullptr);
        EXPECT_EQ(o->HoverBitmap()->Width(), box);
        EXPECT_EQ(o->HoverBitmap()->Height(), box);
        demo.app.RunFor(10);  // the first frame
        ASSERT_EQ(o->HoverAlpha(), 5);
        const plat::Surface& after = demo.app.Screen(demo.form);
        const TPoint origin = demo.app.InForm(o, 0, 0);
        int changedInBox = 0, changedOutside = 0;
        for (int y = 0; y < o->Height(); ++y)
            for (int x = 0; x < o->Width(); ++x) {
                const bool changed = before.At(origin.X + x, origin.Y + y) != after.At(origin.X + x, origin.Y + y);
                const bool inBox = x < box && y >= top && y < top + box;
                (inBox ? changedInBox : changedOutside) += changed;
            }
        EXPECT_GT(changedInBox, box * box / 2);
        EXPECT_EQ(changedOutside, 0);
    }
}

// Every frame lies centred over the box, reaching round(m s) beyond it, m being the frame's
// margin at scale 1; at 2 the popup grows from 36 to 60 pixels.
TEST(Scale, PopupFramesFollowTheScale) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        Demo demo(s);
        TOrbel* o = demo.form->Orbel7;  // checked radio: the glyph shows in every frame
        const int32_t box = S(14, s), top = (o->Height() - box) / 2;
        demo.app.Backend->ClearFrames();
        demo.app.Click(o, 1, top + 1);
        demo.app.RunFor(300);
        const auto& frames = demo.app.Backend->AllFrames();
        ASSERT_EQ(frames.size(), 20u);
        const TPoint corner = o->ClientToScreen({0, top});
        for (size_t i = 0; i < frames.size(); ++i) {
            const int32_t alpha = 245 - 10 * int32_t(i);
            const int32_t margin = S(980 / (2 * alpha), s), size = 2 * margin + box;
            EXPECT_EQ(frames[i].rect, (TRect{corner.X - margin, corner.Y - margin, corner.X - margin + size,
                                             corner.Y - margin + size}))
                << "frame " << i;
            EXPECT_EQ(frames[i].image.Width(), size);
            EXPECT_EQ(frames[i].opacity, alpha - 55);
        }
        if (s == 2) {
            EXPECT_EQ(frames.front().rect.Width(), 36);
            EXPECT_EQ(frames.back().rect.Width(), 60);
        }
        // The glyph of the last, largest frame lies over the box's own glyph: its centre pixel is
        // the radio's interior, not the gradient's.
        const plat::Surface& last = frames.back().image;
        const plat::Pixel centre = Opaque(last.At(last.Width() / 2, last.Height() / 2));
        EXPECT_EQ(centre, demo.At(o, box / 2, top + box / 2));
    }
}

TEST(Scale, HitTestingAtTheEdgesOfBoxAndControl) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        Demo demo(s);
        TOrbel* o = demo.form->Orbel1;
        const int32_t box = S(14, s), top = (o->Height() - box) / 2;
        const struct {
            int x, y;
            bool over;
        } points[] = {
            {0, top, true},  {box - 1, top + box - 1, true}, {0, 0, true}, {o->Width() - 1, o->Height() - 1, true},
            {-1, top, false}, {0, -1, false},                {o->Width(), top, false},
            {0, o->Height(), false},
        };
        for (const auto& p : points) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            demo.app.MoveTo(o, p.x, p.y);
            EXPECT_EQ(o->State() == stHover, p.over);
            demo.app.LeaveWindow(o);
        }
    }
}

// Ctrl+Plus grows every form by a quarter step, Ctrl+Minus shrinks it, Ctrl+0 goes back to the
// screen's scale; the picture at a scale is the same however it was reached.
TEST(Scale, ZoomKeysLayOutAndRepaintAtOnce) {
    Demo demo(1);
    TForm1* form = demo.form;
    const plat::Surface original = demo.app.Screen(form);
    const auto window = demo.app.Backend->FindWindow(demo.app.Native(form));
    const struct {
        uint16_t key;
        double scale;
    } steps[] = {{plat::VK_OEM_PLUS, 1.25}, {plat::VK_ADD, 1.5},         {plat::VK_OEM_PLUS, 1.75},
                 {plat::VK_OEM_MINUS, 1.5}, {plat::VK_SUBTRACT, 1.25}, {'0', 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.scale);
        demo.app.Tap(form, step.key, plat::ssCtrl);
        EXPECT_EQ(plat::WS().Scale(), step.scale);
        EXPECT_EQ(form->ClientWidth(), S(292, step.scale));
        EXPECT_EQ(form->Orbel8->BoundsRect(), (TRect{S(10, step.scale), S(14, step.scale),
                                                     S(10, step.scale) + S(100, step.scale),
                                                     S(14, step.scale) + S(19, step.scale)}));
        EXPECT_EQ(window->params.clientWidth, S(292, step.scale));
        EXPECT_EQ(window->params.clientHeight, S(126, step.scale));
        EXPECT_EQ(demo.app.Screen(form).Width(), S(292, step.scale));
    }
    const plat::Surface& back = demo.app.Screen(form);
    ASSERT_EQ(back.Width(), original.Width());
    ASSERT_EQ(back.Height(), original.Height());
    for (int y = 0; y < back.Height(); ++y)
        for (int x = 0; x < back.Width(); ++x) ASSERT_EQ(back.At(x, y), original.At(x, y)) << x << "," << y;
    // Without Ctrl the keys are no zoom; with Alt neither.
    demo.app.Tap(form, plat::VK_OEM_PLUS);
    demo.app.Tap(form, plat::VK_OEM_PLUS, plat::ssCtrl | plat::ssAlt);
    EXPECT_EQ(plat::WS().Scale(), 1);
}

// The zoom keys reach the focused control's OnKeyDown first, at the scale before the zoom.
TEST(Scale, TheFocusedControlHearsAZoomKeyBeforeTheZoom) {
    struct KeyLog : TObject {
        std::vector<double> scales;
        void KeyDown(TObject*) { scales.push_back(plat::WS().Scale()); }
    } log;
    Demo demo(1);
    demo.form->Orbel1->OnKeyDown = TNotifyEvent(&log, &KeyLog::KeyDown);
    demo.form->Orbel1->SetFocus();
    demo.app.Process();
    for (uint16_t key : {uint16_t(plat::VK_OEM_PLUS), uint16_t(plat::VK_SUBTRACT), uint16_t('0')})
        demo.app.Tap(demo.form, key, plat::ssCtrl);
    EXPECT_EQ(log.scales, (std::vector<double>{1, 1.25, 1}));
    EXPECT_EQ(plat::WS().Scale(), 1);
}

TEST(Scale, ZoomStopsAtFourAndAtOne) {
    Demo demo(1);
    demo.app.Tap(demo.form, plat::VK_OEM_MINUS, plat::ssCtrl);
    EXPECT_EQ(plat::WS().Scale(), 1);
    for (int i = 0; i < 20; ++i) demo.app.Tap(demo.form, plat::VK_OEM_PLUS, plat::ssCtrl);
    EXPECT_EQ(plat::WS().Scale(), 4);
    EXPECT_EQ(demo.form->ClientWidth(), 4 * 292);
}

TEST(Scale, ScreenScaleChangeWhileRunning) {
    Demo demo(1);
    demo.app.Backend->ChangeScreenScale(2);
    demo.app.Process();
    EXPECT_EQ(plat::WS().Scale(), 2);
    EXPECT_EQ(demo.form->ClientWidth(), 584);
    EXPECT_EQ(demo.form->ClientHeight(), 252);
    // Ctrl+0 goes back to the screen's scale, now 2, after a zoom.
    demo.app.Tap(demo.form, plat::VK_OEM_PLUS, plat::ssCtrl);
    EXPECT_EQ(plat::WS().Scale(), 2.25);
    demo.app.Tap(demo.form, '0', plat::ssCtrl);
    EXPECT_EQ(plat::WS().Scale(), 2);
}

// A size that cannot be had at the new scale is an error, not an allocation: the zoom is
// refused and the program stays as it was.
TEST(Scale, AZoomBeyondTheSurfaceLimitsIsRefused) {
    HeadlessApp app;
    auto* form = new TForm(&app.app);
    form->SetBounds(0, 0, 16000, 20);
    auto* box = new TOrbel(form);
    box->SetParent(form);
    box->SetBounds(2, 1, 100, 19);
    app.Show(form);
    app.Tap(form, plat::VK_OEM_PLUS, plat::ssCtrl);
    EXPECT_EQ(plat::WS().Scale(), 1);
    EXPECT_EQ(form->Width(), 16000);
    EXPECT_EQ(box->BoundsRect(), (TRect{2, 1, 102, 20}));
    ASSERT_EQ(app.Errors.size(), 1u);
    EXPECT_EQ(app.Screen(form).Width(), 16000);
}

TEST(Scale, ADescriptionTooLargeAtTheScaleIsAnError) {
    HeadlessApp app(2);
    RegisterClasses({&TForm::StaticClassInfo()});
    auto* form = static_cast<TCustomForm*>(
        CreateComponentFromText("object F: TForm\n  ClientWidth = 9000\n  ClientHeight = 10\nend\n", &app.app));
    EXPECT_EQ(form->ClientWidth(), 18000);
    EXPECT_THROW(form->Show(), EOutOfMemory);
}

// Anchored and aligned controls keep their layout through zooming: at every scale they stand
// where the description's units put them, and zooming back gives the first layout exactly.
TEST(Scale, AnchoredAndAlignedControlsFollowTheZoom) {
    HeadlessApp app(1);
    RegisterClasses({&TForm::StaticClassInfo(), &TOrbel::StaticClassInfo()});
    auto* form = static_cast<TCustomForm*>(CreateComponentFromText(
        "object F: TForm\n  ClientWidth = 200\n  ClientHeight = 100\n"
        "  object R: TOrbel\n    Left = 150\n    Top = 10\n    Width = 40\n    Height = 19\n"
        "    Anchors = [akTop, akRight]\n  end\n"
        "  object B: TOrbel\n    Left = 0\n    Top = 0\n    Width = 30\n    Height = 20\n    Align = alBottom\n  end\n"
        "end\n",
        &app.app));
    app.Show(form);
    auto* right = static_cast<TControl*>(form->FindComponent("R"));
    auto* bottom = static_cast<TControl*>(form->FindComponent("B"));
    ASSERT_NE(right, nullptr);
    ASSERT_NE(bottom, nullptr);
    const TRect rightAtOne = right->BoundsRect(), bottomAtOne = bottom->BoundsRect();
    EXPECT_EQ(rightAtOne, (TRect{150, 10, 190, 29}));
    EXPECT_EQ(bottomAtOne, (TRect{0, 80, 200, 100}));
    for (const double s : {1.25, 1.5, 1.75, 2.0}) {
        SCOPED_TRACE(s);
        app.Tap(form, plat::VK_OEM_PLUS, plat::ssCtrl);
        ASSERT_EQ(plat::WS().Scale(), s);
        EXPECT_EQ(form->ClientWidth(), S(200, s));
        EXPECT_EQ(right->BoundsRect(), (TRect{S(150, s), S(10, s), S(150, s) + S(40, s), S(10, s) + S(19, s)}));
        EXPECT_EQ(bottom->BoundsRect(), (TRect{0, form->ClientHeight() - S(20, s), form->ClientWidth(), form->ClientHeight()}));
    }
    app.Tap(form, '0', plat::ssCtrl);
    EXPECT_EQ(right->BoundsRect(), rightAtOne);
    EXPECT_EQ(bottom->BoundsRect(), bottomAtOne);
}

// Align written before the bounds it overrides takes effect once the description is read, at
// every scale and in nested controls, and writing the form and reading it back places it alike.
TEST(Scale, AlignWrittenBeforeTheBoundsTakesEffectOnceRead) {
    const std::string text =
        "object F: TForm\n  ClientWidth = 200\n  ClientHeight = 100\n"
        "  object C: TOrbel\n    Align = alClient\n    Left = 5\n    Top = 6\n    Width = 50\n    Height = 40\n  end\n"
        "  object G: TGroupBox\n    Left = 10\n    Top = 10\n    Width = 100\n    Height = 60\n"
        "    object T: TOrbel\n      Align = alTop\n      Left = 3\n      Top = 30\n      Width = 20\n      Height = 17\n"
        "    end\n"
        "  end\n"
        "end\n";
    for (const double s : {1.0, 2.0}) {
        SCOPED_TRACE(s);
        HeadlessApp app(s);
        RegisterClasses({&TForm::StaticClassInfo(), &TGroupBox::StaticClassInfo(), &TOrbel::StaticClassInfo()});
        std::string description = text;
        // FIXME: the writer gives device pixels at scales other than 1, so the written form is
        // read back at scale 1 only.
        for (int round = 0; round < (s == 1.0 ? 2 : 1); ++round) {
            SCOPED_TRACE(round == 0 ? "as written by hand" : "as written back");
            auto* form = static_cast<TCustomForm*>(CreateComponentFromText(description, &app.app));
            auto* client = static_cast<TControl*>(form->FindComponent("C"));
            auto* group = static_cast<TWinControl*>(form->FindComponent("G"));
            auto* top = static_cast<TControl*>(form->FindComponent("T"));
            ASSERT_NE(client, nullptr);
            ASSERT_NE(group, nullptr);
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(form->ClientWidth(), S(200, s));
            EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, form->ClientWidth(), form->ClientHeight()}));
            EXPECT_EQ(group->BoundsRect(), (TRect{S(10, s), S(10, s), S(10, s) + S(100, s), S(10, s) + S(60, s)}));
            const TRect inside = group->ClientRect();
            EXPECT_EQ(top->BoundsRect(), (TRect{inside.Left, inside.Top, inside.Right, inside.Top + S(17, s)}));
            description = WriteComponentText(form);
            delete form;
        }
    }
}

// The boxes at scale 2, averaged down 2 x 2, are the boxes at scale 1: drawn afresh at twice the
// size, the same picture.
// The four boxes' pixels at a scale, box by box, rows top first.
std::vector<std::vector<plat::Pixel>> DemoBoxes(double s) {
    Demo demo(s);
    const int32_t box = S(14, s);
    std::vector<std::vector<plat::Pixel>> boxes;
    for (TOrbel* o : {demo.form->Orbel1, demo.form->Orbel2, demo.form->Orbel5, demo.form->Orbel7}) {
        std::vector<plat::Pixel>& pixels = boxes.emplace_back();
        const int32_t top = (o->Height() - box) / 2;
        for (int y = 0; y < box; ++y)
            for (int x = 0; x < box; ++x) pixels.push_back(demo.At(o, x, top + y));
    }
    return boxes;
}

TEST(Scale, BoxesAtTwoAveragedDownAreTheBoxesAtOne) {
    const auto small = DemoBoxes(1), large = DemoBoxes(2);
    for (size_t i = 0; i < small.size(); ++i) {
        SCOPED_TRACE(i);
        int worst = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) {
                const plat::Pixel want = small[i][size_t(y * 14 + x)];
                const auto at = [&](int dx, int dy) { return large[i][size_t((2 * y + dy) * 28 + 2 * x + dx)]; };
                const plat::Pixel got[4] = {at(0, 0), at(1, 0), at(0, 1), at(1, 1)};
                for (int shift : {0, 8, 16}) {
                    int sum = 0;
                    for (plat::Pixel v : got) sum += int((v >> shift) & 0xFF);
                    worst = std::max(worst, std::abs((sum + 2) / 4 - int((want >> shift) & 0xFF)));
                }
            }
        EXPECT_LE(worst, 4);
    }
}

}  // namespace
}  // namespace orbel_test
