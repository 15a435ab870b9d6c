// The demo's form as its stored description builds it: the values in effect after loading.
#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

// A row pairs a field of the form, reached through a pointer to member, with the values its
// control must hold after loading. Font, colours and timer settings do not vary between rows, so
// the loop checks them as literals.
struct Expected {
    TOrbel* TForm1::*field;
    const char* parent;
    // Only the corner is given, because the loop adds the common size of 100 by 19: Orbel1 at 18,
    // 7 must have the edges 18, 7, 118, 26.
    int left, top;
    const char* caption;
    bool checked, radio, enabled;
    // Counted within the parent, so the numbers run from 0 to 4 on the form and start again at 0
    // in GroupBox1.
    int tabOrder;
    bool tabStop;
};

TEST(DemoForm, LoadsEveryControlWithTheStoredValues) {
    orbel_test::HeadlessApp app;
    TForm1* form = nullptr;
    app.app.CreateForm(form);
    // An assertion, since the checks that follow go through the pointer.
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "TOrbel Example");
    EXPECT_EQ(form->ClientWidth(), 292);
    EXPECT_EQ(form->ClientHeight(), 126);
    ASSERT_NE(form->GroupBox1, nullptr);
    // TRect holds edges, not sizes: the right edge is 139 + 138 = 277 and the bottom edge 16 + 75
    // = 91.
    EXPECT_EQ(form->GroupBox1->BoundsRect(), (TRect{139, 16, 139 + 138, 16 + 75}));

    const Expected table[] = {
        {&TForm1::Orbel1, "Form1", 18, 7, "OrbelBox1", false, false, true, 0, true},
        {&TForm1::Orbel2, "Form1", 18, 27, "OrbelBox2", true, false, true, 1, true},
        {&TForm1::Orbel3, "Form1", 18, 47, "OrbelBox3", false, false, true, 2, true},
        {&TForm1::Orbel4, "Form1", 18, 67, "OrbelBox4", true, false, true, 3, true},
        {&TForm1::Orbel5, "Form1", 18, 88, "OrbelBox5", false, false, false, 4, false},
        {&TForm1::Orbel6, "GroupBox1", 10, 50, "OrbelRadioBox3", false, true, true, 0, true},
        {&TForm1::Orbel7, "GroupBox1", 10, 32, "OrbelRadioBox2", true, true, true, 1, true},
        {&TForm1::Orbel8, "GroupBox1", 10, 14, "OrbelRadioBox1", false, true, true, 2, true},
    };
    for (const Expected& e : table) {
        TOrbel* o = form->*e.field;
        // The caption is added by hand because the trace naming this row starts only on the next
        // line.
        ASSERT_NE(o, nullptr) << e.caption;
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(o->Parent()->Name(), e.parent);
        EXPECT_EQ(o->BoundsRect(), (TRect{e.left, e.top, e.left + 100, e.top + 19}));
        EXPECT_EQ(o->Caption(), e.caption);
        EXPECT_EQ(o->Checked(), e.checked);
        EXPECT_EQ(o->Radio(), e.radio);
        EXPECT_EQ(o->Enabled(), e.enabled);
        EXPECT_EQ(o->State(), e.enabled ? stNormal : stDisabled);
        EXPECT_EQ(o->TabOrder(), e.tabOrder);
        EXPECT_EQ(o->TabStop(), e.tabStop);
        EXPECT_EQ(o->Font()->Name(), "Segoe UI");
        EXPECT_EQ(o->Font()->Height(), -11);
        EXPECT_EQ(o->Font()->Charset(), RUSSIAN_CHARSET);
        EXPECT_EQ(o->Font()->Color(), 4075814);
        EXPECT_EQ(o->NormalColors()->OuterColor(), 14732975);
        EXPECT_EQ(o->DisabledColors()->Gradient()->Count(), 4u);
        EXPECT_FALSE(o->HoverTimer()->Enabled());
        EXPECT_EQ(o->HoverTimer()->Interval(), 10u);
        EXPECT_EQ(o->Color(), clBtnFace);
    }
}

// The group box keeps the platform's defaults: it takes the form's font and colour.
TEST(DemoForm, GroupBoxTakesTheFormsFontAndColour) {
    orbel_test::HeadlessApp app;
    TForm1* form = nullptr;
    app.app.CreateForm(form);
    TGroupBox* box = form->GroupBox1;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption(), "RadioGroup");
    EXPECT_TRUE(box->ParentFont());
    EXPECT_TRUE(box->ParentColor());
    EXPECT_EQ(box->Font(), form->Font());
    EXPECT_EQ(box->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(box->Font()->Height(), -11);
    EXPECT_EQ(box->Font()->Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(box->Font()->Color(), clWindowText);
    EXPECT_EQ(box->Color(), clBtnFace);

    // Inside its frame, away from the caption and the radio buttons, it shows the button face.
    app.Show(form);
    const plat::Surface& screen = app.Screen(box);
    // The point is 120, 60 inside the 138 by 75 box, to the right of the radio buttons, which end
    // at 110. The mask drops the top byte so that only the colour is compared.
    EXPECT_EQ(screen.At(139 + 120, 16 + 60) & 0xFFFFFFu, plat::MakePixel(240, 240, 240));
}

}  // namespace
