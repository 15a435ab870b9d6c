// The control's model: defaults, the writers and when they repaint, the values read from a
// stored description in stored order, window (re-)creation, destruction and registration.
//
// Sections: probe - defaults - writers - reading a description - windows - destruction -
// registration
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Orbel/Orbel.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

// ---- Probe ------------------------------------------------------------------------------------

// A TOrbel that counts its paints and notes what it held when its window was created. Being a
// derived class it has a class name of its own, so it never belongs to a radio group.
class TProbeOrbel : public TOrbel {
public:
    // Declares StaticClassInfo for this class. Its definition follows the class and gives the
    // probe its own entry, so a stored description can name TProbeOrbel.
    ORBEL_PUBLISHED(TProbeOrbel)
    using TOrbel::TOrbel;

    // A copy of the control's values taken while WM_CREATE is being dispatched. Because the fields
    // are copies, later writes to the control leave the record as it was, and a test can compare
    // the moment of creation with the final state.
    struct AtCreate {
        std::string caption;
        bool enabled;
        bool tabStop;
        bool reading;
        std::string fontName;
        // The two frame colours of the normal style. Comparing them with clNone shows how far a
        // description had been applied when the window came.
        TColor outer, inner;
    };
    int paints = 0;
    // One entry per WM_CREATE, so the size is also the number of windows this control has had. An
    // empty vector means no window was made yet.
    std::vector<AtCreate> creations;

    // Counts before calling the inherited Paint, so a call is counted even if the painting below
    // raises.
    void Paint() override {
        ++paints;
        TOrbel::Paint();
    }
    // Takes the snapshot before passing the message on. The inherited handling of WM_CREATE may
    // change the control, TabStop for one, so a record made after it would show the result and not
    // the starting point.
    void Dispatch(TMessage& Message) override {
        // The braces fill AtCreate by position: a field added or moved there must be added or
        // moved here too, or two fields of the same type would silently swap.
        if (Message.Msg == WM_CREATE)
            creations.push_back({Caption(), Enabled(), TabStop(), Has(csReading), Font()->Name(),
                                 NormalColors()->OuterColor(), NormalColors()->InnerColor()});
        TOrbel::Dispatch(Message);
    }
};

// The description is a function-local static, so each call returns the same object. Registration,
// lookup and unregistering work with its address.
const plat::ClassInfo& TProbeOrbel::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Creatable<TProbeOrbel, TOrbel>();
    return info;
}

class Model : public ::testing::Test {
protected:
    // Builds a named form that is never shown here. The form is passed the application object as
    // its owner, and the tests never delete it themselves.
    Model() {
        form = new TForm(&app.app);
        form->SetName("Form");
        form->SetBounds(0, 0, 240, 120);
    }
    // A control made in code, given a parent (the form is not shown, so no window is made yet).
    TProbeOrbel* Make(const std::string& name, TWinControl* parent) {
        // The form is the owner whatever the parent is, which is why FindComponent on the form can
        // find the control. Without a parent, a write that paints raises.
        auto* o = new TProbeOrbel(form);
        o->SetName(name);
        if (parent) o->SetParent(parent);
        return o;
    }
    // As a member, the application exists before the constructor's body creates the form with it,
    // and each test starts with a fresh one.
    orbel_test::HeadlessApp app;
    TForm* form;
};

// ---- Defaults ---------------------------------------------------------------------------------

TEST_F(Model, ConstructedInCodeHoldsTheDefaultsAndDoesNothing) {
    TProbeOrbel* o = Make("Box", form);
    EXPECT_EQ(o->paints, 0);
    EXPECT_TRUE(o->creations.empty());
    EXPECT_FALSE(o->HandleAllocated());
    // Counts the windows of the whole application: giving the control a parent made neither its
    // own window nor the form's.
    EXPECT_EQ(app.Backend->LiveWindows(), 0);

    EXPECT_EQ(o->Width(), 0);
    EXPECT_EQ(o->Height(), 0);
    EXPECT_EQ(o->Caption(), "");
    EXPECT_FALSE(o->Checked());
    EXPECT_FALSE(o->Radio());
    EXPECT_TRUE(o->Enabled());
    EXPECT_TRUE(o->Visible());
    EXPECT_TRUE(o->ShowRect());
    EXPECT_TRUE(o->ShowInnerRect());
    EXPECT_EQ(o->State(), stNormal);
    // Off at this point although a control with a window has it on; the creation of the window
    // switches it, as the next test shows.
    EXPECT_FALSE(o->TabStop());
    EXPECT_EQ(o->HoverAlpha(), 0);
    EXPECT_EQ(o->ShadowAlpha(), 0);
    EXPECT_EQ(o->ShadowWnd(), nullptr);
    EXPECT_EQ(o->HoverBitmap(), nullptr);
    EXPECT_EQ(o->ShadowBitmap(), nullptr);
    EXPECT_FALSE(o->OnClick);
    EXPECT_FALSE(o->OnChange);
    // Four distinct styles with the colour style's own defaults; no scheme of the control's.
    const TColorsStyle* styles[] = {o->NormalColors(), o->HoverColors(), o->DownColors(), o->DisabledColors()};
    // Checks each style against those before it, so the four styles give six pairs: none for the
    // first, then one, two and three. A style shared between two states would fail here.
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_NE(styles[i], nullptr);
        EXPECT_EQ(styles[i]->OuterColor(), clNone);
        EXPECT_EQ(styles[i]->InnerColor(), clNone);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(styles[i], styles[j]);
    }
    // Its own font, with the platform's defaults, not the parent's.
    ASSERT_NE(o->Font(), nullptr);
    EXPECT_NE(o->Font(), form->Font());
    EXPECT_EQ(o->Font()->Name(), TFont().Name());
    // The timers are the control's components and have no handler yet.
    for (TTimer* t : {o->HoverTimer(), o->ShadowTimer()}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Owner(), o);
        EXPECT_FALSE(t->OnTimer());
    }
    EXPECT_NE(o->HoverTimer(), o->ShadowTimer());
    // No deadline means that no timer is waiting to fire, whatever the Enabled flags of the two
    // timers say.
    EXPECT_FALSE(plat::WS().NextDeadline().has_value());
}

TEST_F(Model, OnceItsWindowExistsTabStopIsOnAndBothTimersAreOffAtTenMs) {
    TProbeOrbel* o = Make("Box", form);
    // Creates the window without showing the form, so what follows is the effect of creation
    // alone, with no painting mixed in.
    o->HandleNeeded();
    ASSERT_EQ(o->creations.size(), 1u);
    EXPECT_FALSE(o->creations[0].tabStop);  // what it was when the window came
    EXPECT_TRUE(o->TabStop());
    for (TTimer* t : {o->HoverTimer(), o->ShadowTimer()}) {
        EXPECT_FALSE(t->Enabled());
        EXPECT_EQ(t->Interval(), 10u);
        EXPECT_TRUE(t->OnTimer());
    }
    // Compares the handler with one built from the same object and method. The cast gives a TOrbel
    // pointer to go with the TOrbel member function, since o points to the derived probe.
    EXPECT_EQ(o->HoverTimer()->OnTimer(), TNotifyEvent(static_cast<TOrbel*>(o), &TOrbel::HoverTimerTimer));
    EXPECT_EQ(o->ShadowTimer()->OnTimer(), TNotifyEvent(static_cast<TOrbel*>(o), &TOrbel::ShadowTimerTimer));
    EXPECT_EQ(o->paints, 0);
    EXPECT_FALSE(plat::WS().NextDeadline().has_value());
}

// Looks at the defaults in the class description, which need not match a live control: TabStop is
// declared as 0, yet it is on once an enabled control has its window.
TEST_F(Model, PublishedDefaultsAreTheDeclaredOnes) {
    const plat::ClassInfo& info = TOrbel::StaticClassInfo();
    struct Case {
        const char* name;
        // Optional, so that a property with no declared default compares unequal to the expected
        // number instead of passing as 0.
        std::optional<int64_t> def;
    };
    const Case cases[] = {{"Enabled", 1}, {"Checked", 0},      {"Radio", 0},       {"Visible", 1},
                          {"ShowRect", 1}, {"ShowInnerRect", 1}, {"TabStop", 0},    {"TabOrder", -1},
                          {"ParentColor", 1}, {"Color", clWindow}};
    for (const Case& c : cases) {
        const plat::PropInfo* p = info.FindProp(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->Default, c.def) << c.name;
    }
    // The control's own Caption and Font shadow the platform's.
    TProbeOrbel* o = Make("Box", form);
    // Writes through the property description, the way a reader by name would. The next lines show
    // that the value lands in the control's own Caption while the platform's stays empty.
    info.FindProp("Caption")->SetStr(*o, "Own");
    EXPECT_EQ(o->Caption(), "Own");
    // The qualified call reaches the platform's caption, which the control's own function of the
    // same name hides.
    EXPECT_EQ(o->TControl::Caption(), "");
    EXPECT_EQ(info.FindProp("Font")->GetObj(*o), o->Font());
}

// ---- Writers ----------------------------------------------------------------------------------

struct WriterCase {
    const char* name;
    bool reading;                               // with csReading set
    std::function<void(TProbeOrbel&)> write;
    int paints;                                 // Paint calls the write makes
    // Checks the value after the write. Cases that leave it null test the number of paints alone.
    std::function<bool(const TProbeOrbel&)> stored = nullptr;
};

// A font that differs from the defaults in name and height, the two members the tests look for. It
// is static, so its address stays valid after the call, and each call sets the same values again.
const TFont& OtherFont() {
    static TFont font;
    font.SetName("Other Face");
    font.SetHeight(-20);
    return font;
}

// The counts record rules that differ from writer to writer. ShowRect and ShowInnerRect skip an
// equal value, while Caption and Checked paint even when nothing changed. Gradient text and Radio
// cost two paints. Changing a member of the font in place paints nothing, but assigning a whole
// font through SetFont does.
const WriterCase kWriterCases[] = {
    {"ShowRectSameValue", false, [](TProbeOrbel& o) { o.SetShowRect(true); }, 0},
    {"ShowRectChanged", false, [](TProbeOrbel& o) { o.SetShowRect(false); }, 1,
     [](const TProbeOrbel& o) { return !o.ShowRect(); }},
    {"ShowInnerRectSameValue", false, [](TProbeOrbel& o) { o.SetShowInnerRect(true); }, 0},
    {"ShowInnerRectChanged", false, [](TProbeOrbel& o) { o.SetShowInnerRect(false); }, 1,
     [](const TProbeOrbel& o) { return !o.ShowInnerRect(); }},
    {"CaptionSameValue", false, [](TProbeOrbel& o) { o.SetCaption(""); }, 1},
    {"CaptionChanged", false, [](TProbeOrbel& o) { o.SetCaption("Box"); }, 1,
     [](const TProbeOrbel& o) { return o.Caption() == "Box"; }},
    {"SetFont", false, [](TProbeOrbel& o) { o.SetFont(&OtherFont()); }, 1,
     [](const TProbeOrbel& o) { return o.Font()->Name() == "Other Face"; }},
    {"FontMemberInPlace", false, [](TProbeOrbel& o) { o.Font()->SetColor(clRed); o.Font()->SetName("X"); }, 0},
    {"NormalOuterColor", false, [](TProbeOrbel& o) { o.NormalColors()->SetOuterColor(1); }, 1},
    {"HoverInnerColor", false, [](TProbeOrbel& o) { o.HoverColors()->SetInnerColor(2); }, 1},
    {"DownGradientText", false, [](TProbeOrbel& o) { o.DownColors()->Gradient()->SetStoredString("V•0•"); }, 2},
    {"DisabledOuterColor", false, [](TProbeOrbel& o) { o.DisabledColors()->SetOuterColor(3); }, 1},
    {"StyleWhileHidden", false,
     [](TProbeOrbel& o) {
         // Hiding adds no paint, as the Visible case shows, so the single paint expected here
         // comes from the style: a hidden control still has its Paint called.
         o.SetVisible(false);
         o.NormalColors()->SetOuterColor(1);
     },
     1},
    {"Visible", false, [](TProbeOrbel& o) { o.SetVisible(false); }, 0,
     [](const TProbeOrbel& o) { return !o.Visible(); }},
    {"CheckedSameValue", false, [](TProbeOrbel& o) { o.SetChecked(false); }, 1},
    {"Radio", false, [](TProbeOrbel& o) { o.SetRadio(true); }, 2},
    // Reading a description: only the styles (and the state machine) paint.
    {"ReadingCaption", true, [](TProbeOrbel& o) { o.SetCaption("Box"); }, 0,
     [](const TProbeOrbel& o) { return o.Caption() == "Box"; }},
    {"ReadingSetFont", true, [](TProbeOrbel& o) { o.SetFont(&OtherFont()); }, 0,
     [](const TProbeOrbel& o) { return o.Font()->Height() == -20; }},
    {"ReadingShowRect", true, [](TProbeOrbel& o) { o.SetShowRect(false); }, 0,
     [](const TProbeOrbel& o) { return !o.ShowRect(); }},
    {"ReadingShowInnerRect", true, [](TProbeOrbel& o) { o.SetShowInnerRect(false); }, 0,
     [](const TProbeOrbel& o) { return !o.ShowInnerRect(); }},
    {"ReadingChecked", true, [](TProbeOrbel& o) { o.SetChecked(true); }, 0,
     [](const TProbeOrbel& o) { return o.Checked(); }},
    {"ReadingRadio", true, [](TProbeOrbel& o) { o.SetRadio(true); }, 0,
     [](const TProbeOrbel& o) { return o.Radio(); }},
    {"ReadingOuterColor", true, [](TProbeOrbel& o) { o.NormalColors()->SetOuterColor(1); }, 1},
    {"ReadingInnerColor", true, [](TProbeOrbel& o) { o.DisabledColors()->SetInnerColor(1); }, 1},
    {"ReadingGradientText", true, [](TProbeOrbel& o) { o.HoverColors()->Gradient()->SetStoredString("H•0•"); },
     2},
    {"ReadingEnabled", true, [](TProbeOrbel& o) { o.SetEnabled(false); }, 1,
     [](const TProbeOrbel& o) { return o.State() == stDisabled; }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WriterCase. Without it, a failing case would be printed as raw bytes and not by its name.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the parameter, so each case runs on a new form and a new control and no
// paint count carries over.
class Writers : public Model, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(Writers, RepaintExactlyAsTheirRulesSay) {
    const WriterCase& c = GetParam();
    TProbeOrbel* o = Make("Box", form);
    o->SetBounds(5, 5, 100, 19);
    // The window is made before the write. Creation does not paint, so the count is still 0 here
    // and what is counted afterwards belongs to the write.
    o->HandleNeeded();
    // Set after the window exists, so a reading case differs from the others in this flag alone.
    if (c.reading) o->SetComponentState(csReading, true);
    c.write(*o);
    EXPECT_EQ(o->paints, c.paints);
    if (c.stored) {
        EXPECT_TRUE(c.stored(*o));
    }
}

// The case names become part of the test names, so they must be unique and hold nothing but
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Model, Writers, ::testing::ValuesIn(kWriterCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Model, SetFontCopiesIntoTheControlsOwnFont) {
    TProbeOrbel* o = Make("Box", form);
    o->SetBounds(0, 0, 100, 19);
    // Kept to show that SetFont fills the existing object and does not replace it: the pointer
    // must be the same afterwards.
    TFont* own = o->Font();
    TFont given;
    given.SetName("Segoe UI");
    given.SetHeight(-11);
    given.SetColor(4075814);
    given.SetStyle(fsItalic);
    given.SetCharset(RUSSIAN_CHARSET);
    o->SetFont(&given);
    EXPECT_EQ(o->Font(), own);
    EXPECT_EQ(own->Name(), "Segoe UI");
    EXPECT_EQ(own->Height(), -11);
    EXPECT_EQ(own->Color(), 4075814);
    EXPECT_EQ(own->Style(), fsItalic);
    EXPECT_EQ(own->Charset(), RUSSIAN_CHARSET);
    // Had the control kept a reference to the given font, this change would show through in its
    // own font.
    given.SetName("Changed later");
    EXPECT_EQ(own->Name(), "Segoe UI");
}

TEST_F(Model, SetFontWithNoFontRaisesAndKeepsTheFont) {
    TProbeOrbel* o = Make("Box", form);
    // Moves the font away from its defaults first. Otherwise a failed SetFont that reset the font
    // could not be told from one that left it alone.
    o->SetFont(&OtherFont());
    // The valid SetFont above has painted already, so the test compares with this count and not
    // with 0.
    const int paints = o->paints;
    try {
        o->SetFont(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TFont");
    }
    EXPECT_EQ(o->paints, paints);
    EXPECT_EQ(o->Font()->Name(), "Other Face");
    EXPECT_EQ(o->Font()->Height(), -20);
}

TEST_F(Model, EnabledIsTheControlsOwnFlag) {
    TProbeOrbel* o = Make("Box", form);
    app.Show(form);
    o->HandleNeeded();
    o->SetEnabled(false);
    EXPECT_FALSE(o->Enabled());
    EXPECT_EQ(o->State(), stDisabled);
    // Disabling the control also takes it out of the tab order, and enabling it below puts it
    // back.
    EXPECT_FALSE(o->TabStop());
    // The platform still sees an enabled control, which can take the focus.
    const TControl& base = *o;
    // Called through the base type, Enabled gives the platform's flag. The same object answers
    // false through its own type, so code holding a TControl does not see the control as disabled.
    EXPECT_TRUE(base.Enabled());
    EXPECT_TRUE(o->CanFocus());
    o->SetEnabled(true);
    EXPECT_TRUE(o->TabStop());
    EXPECT_EQ(o->State(), stNormal);
}

TEST_F(Model, VisibleIsTheControlsOwnCopy) {
    TProbeOrbel* o = Make("Box", form);
    form->Show();
    HWND h = o->Handle();
    TControl& base = *o;

    base.Hide();  // the platform's writer reaches the window, not the copy
    EXPECT_TRUE(o->Visible());
    EXPECT_FALSE(base.Visible());
    EXPECT_FALSE(IsWindowVisible(h));
    // Restores the window, so that the control's own writer starts from a visible state and its
    // effect can be seen.
    base.Show();

    o->SetVisible(false);  // the control's writer does both
    EXPECT_FALSE(o->Visible());
    EXPECT_FALSE(base.Visible());
    EXPECT_FALSE(IsWindowVisible(h));
    o->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(h));
    // Hiding and showing through either writer made no direct call to Paint, in line with the
    // Visible case of the table above.
    EXPECT_EQ(o->paints, 0);
}

// A writer that paints needs the window, and a window needs a parent: the error names the
// control, and the value written is kept.
TEST_F(Model, PaintingWritersWithoutParentRaiseAndKeepTheValue) {
    struct Case {
        const char* name;
        std::function<void(TOrbel&)> write;
        std::function<bool(const TOrbel&)> stored;
    };
    const Case cases[] = {
        {"Caption", [](TOrbel& o) { o.SetCaption("abc"); }, [](const TOrbel& o) { return o.Caption() == "abc"; }},
        {"Font", [](TOrbel& o) { o.SetFont(&OtherFont()); },
         [](const TOrbel& o) { return o.Font()->Name() == "Other Face"; }},
        {"ShowRect", [](TOrbel& o) { o.SetShowRect(false); }, [](const TOrbel& o) { return !o.ShowRect(); }},
        {"ShowInnerRect", [](TOrbel& o) { o.SetShowInnerRect(false); },
         [](const TOrbel& o) { return !o.ShowInnerRect(); }},
        {"OuterColor", [](TOrbel& o) { o.NormalColors()->SetOuterColor(77); },
         [](const TOrbel& o) { return o.NormalColors()->OuterColor() == 77; }},
        {"Gradient", [](TOrbel& o) { o.HoverColors()->Gradient()->SetStoredString("H•0•"); },
         [](const TOrbel& o) { return o.HoverColors()->Gradient()->StoredString() == "H•0•"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither owner nor parent: the unique_ptr frees the control, and the missing parent is
        // what makes creating a window fail.
        auto o = std::make_unique<TOrbel>(nullptr);
        o->SetName("Box7");
        try {
            c.write(*o);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), "Control 'Box7' has no parent window");
        }
        // Holds because each of these writers stores its value before it paints. With the order
        // reversed, the exception would lose the value.
        EXPECT_TRUE(c.stored(*o));
        EXPECT_FALSE(o->HandleAllocated());
    }
    // Writers that do not paint need no window.
    auto o = std::make_unique<TOrbel>(nullptr);
    // True is the value already held, so the writer returns without painting. Writing false
    // raises, as the ShowRect case above shows.
    EXPECT_NO_THROW(o->SetShowRect(true));
    EXPECT_NO_THROW(o->SetVisible(false));
    EXPECT_NO_THROW(o->Font()->SetName("X"));
    // With csReading set, SetCaption stores without painting, so the same call that raised above
    // now passes. A reader relies on this to set captions before a window is possible.
    o->SetComponentState(csReading, true);
    EXPECT_NO_THROW(o->SetCaption("read"));
}

// ---- Reading a description --------------------------------------------------------------------

class Reading : public Model {
protected:
    // The descriptions name their classes as text, so both must be registered before one is read.
    Reading() {
        RegisterClasses({&TOrbel::StaticClassInfo(), &TProbeOrbel::StaticClassInfo()});
    }
    // The registry outlives the fixture. If TOrbel stayed in it, the registration test, which
    // first expects FindClass to return null, would depend on the order of the tests.
    ~Reading() override {
        UnregisterClass(TProbeOrbel::StaticClassInfo());
        UnregisterClass(TOrbel::StaticClassInfo());
    }
    // Looks a component up by name and casts it to T. A missing name or a wrong type records a
    // failure and returns null. It cannot stop the test, because the ASSERT macros need a void
    // function, so callers check the pointer before using it.
    template <class T = TOrbel>
    T* Find(const char* name) {
        auto* c = dynamic_cast<T*>(form->FindComponent(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

// The window comes at the first stored style value, before Enabled, Caption, Font and TabStop
// reach the control; what is applied later prevails over what the window's creation set.
TEST_F(Reading, TheWindowComesAtTheFirstStyleValue) {
    struct Case {
        const char* name;
        const char* tail;  // values stored after the styles
        bool enabled, tabStop;
        CheckState state;
        int paints;
    };
    // How TabStop ends up: creating the window sets it while the control is still enabled. In the
    // first case Enabled = False clears it and the stored True sets it again, leaving a disabled
    // control with TabStop on. In the second nothing is stored after the clearing, so it stays
    // off. In the third the stored False overrides what creation set.
    const Case cases[] = {
        {"DisabledWithStoredTabStop", "Enabled = False\n Caption = 'Stored'\n Font.Name = 'Face'\n TabStop = True\n",
         false, true, stDisabled, 3},
        {"DisabledWithoutTabStop", "Enabled = False\n Caption = 'Stored'\n Font.Name = 'Face'\n", false, false,
         stDisabled, 3},
        {"EnabledWithTabStopOff", "Caption = 'Stored'\n Font.Name = 'Face'\n TabStop = False\n", true, false,
         stNormal, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two style colours come before the tail, so the order of the text is part of the
        // test: moving a tail value in front of them would have it applied before the window
        // exists.
        const std::string text = std::string("object Form: TForm\n object P: TProbeOrbel\n Left = 5\n Top = 6\n") +
                                 " Width = 100\n Height = 19\n NormalColors.OuterColor = 255\n" +
                                 " NormalColors.InnerColor = 65280\n" + c.tail + " end\nend\n";
        ReadComponentText(text, form);
        auto* p = Find<TProbeOrbel>("P");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->creations.size(), 1u);
        const TProbeOrbel::AtCreate& at = p->creations[0];
        // Creation happens in the middle of the read, inside the write of the first colour.
        // Handlers of WM_CREATE therefore run with the later values still at their defaults.
        EXPECT_TRUE(at.reading);
        EXPECT_EQ(at.outer, 255);         // the first style value has been stored ...
        EXPECT_EQ(at.inner, clNone);      // ... and the second not yet
        EXPECT_EQ(at.caption, "");
        EXPECT_TRUE(at.enabled);
        EXPECT_FALSE(at.tabStop);
        EXPECT_EQ(at.fontName, TFont().Name());

        EXPECT_FALSE(p->Has(csReading));
        EXPECT_EQ(p->Enabled(), c.enabled);
        EXPECT_EQ(p->TabStop(), c.tabStop);
        EXPECT_EQ(p->State(), c.state);
        EXPECT_EQ(p->Caption(), "Stored");
        EXPECT_EQ(p->Font()->Name(), "Face");
        EXPECT_EQ(p->paints, c.paints);  // one per frame colour, and the disabled state's
        // The form is shared by all cases, and the next one reads another object named P into it.
        delete p;
    }
}

// Checked is applied before Radio: of two stored checked radio buttons of one parent the later
// one stays checked; check boxes and radio buttons of another parent are left alone.
TEST_F(Reading, TheLaterOfTwoStoredCheckedRadioButtonsWins) {
    // Checked comes first in the text, so R3 is marked while still a check box, and its Radio
    // value then makes it part of the group and clears R1. R4 comes later still but is not
    // checked, and R3 keeps its mark.
    ReadComponentText(
        "object Form: TForm\n"
        "  object Box: TOrbel\n    Checked = True\n  end\n"
        "  object R1: TOrbel\n    Checked = True\n    Radio = True\n  end\n"
        "  object R2: TOrbel\n    Radio = True\n  end\n"
        "  object R3: TOrbel\n    Checked = True\n    Radio = True\n  end\n"
        "  object R4: TOrbel\n    Radio = True\n  end\n"
        "end\n",
        form);
    struct Expect {
        const char* name;
        bool checked;
    };
    // Naming the type of the first element is enough for the compiler to deduce the list's type;
    // the others can be plain braces.
    for (const Expect& e : {Expect{"Box", true}, {"R1", false}, {"R2", false}, {"R3", true}, {"R4", false}}) {
        TOrbel* o = Find(e.name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Checked(), e.checked) << e.name;
    }
}

TEST_F(Reading, StoredValuesInTheDemosOrderGiveTheStoredLook) {
    ReadComponentText(
        "object Form: TForm\n"
        "  object P: TOrbel\n"
        "    Left = 18\n    Top = 27\n    Width = 100\n    Height = 19\n"
        "    NormalColors.OuterColor = 14732975\n"
        "    NormalColors.InnerColor = 16447473\n"
        "    NormalColors.Gradient.StoredString = 'V•4•0•16644076•500•15523270•501•14930604•1000•15984337•'\n"
        "    Checked = True\n"
        "    Caption = 'OrbelBox2'\n"
        "    Font.Charset = RUSSIAN_CHARSET\n    Font.Color = 4075814\n    Font.Height = -11\n"
        "    Font.Name = 'Segoe UI'\n    Font.Style = []\n"
        "    TabOrder = 0\n"
        "  end\n"
        "end\n",
        form);
    TOrbel* p = Find("P");
    ASSERT_NE(p, nullptr);
    // Left and Top plus the size: 18 + 100 = 118 and 27 + 19 = 46.
    EXPECT_EQ(p->BoundsRect(), (TRect{18, 27, 118, 46}));
    EXPECT_EQ(p->NormalColors()->Gradient()->Count(), 4u);
    EXPECT_TRUE(p->Checked());
    EXPECT_EQ(p->Caption(), "OrbelBox2");
    EXPECT_EQ(p->Font()->Charset(), RUSSIAN_CHARSET);
    EXPECT_EQ(p->Font()->Height(), -11);
    // The description stores no TabStop. It is on because the style colours had the window
    // created, and that creation switched it on.
    EXPECT_TRUE(p->TabStop());
    EXPECT_TRUE(p->HandleAllocated());
    // No Color is stored either, and the result is not the declared default clWindow.
    EXPECT_EQ(p->Color(), clBtnFace);
}

// ---- Windows ----------------------------------------------------------------------------------

TEST_F(Model, EveryWindowCreationResetsTabStopAndTheTimers) {
    struct Case {
        bool enabled;
        bool tabStopBefore;
        bool tabStopAfter;
    };
    // Whatever TabStop was before, it takes the value of Enabled: off becomes on for an enabled
    // control, and on becomes off for a disabled one. A TabStop set by hand is lost when the
    // window is recreated.
    for (const Case& c : {Case{true, false, true}, Case{false, true, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", TabStop " << c.tabStopBefore);
        TProbeOrbel* o = Make("Box", form);
        o->HandleNeeded();
        o->SetEnabled(c.enabled);
        // Must follow SetEnabled, which writes TabStop itself and would overwrite the value the
        // case wants to start from.
        o->SetTabStop(c.tabStopBefore);
        // One timer is switched on and the other gets another interval, so that a reset of either
        // setting shows.
        o->HoverTimer()->SetEnabled(true);
        o->ShadowTimer()->SetInterval(500);

        o->RecreateWnd();
        // One window from HandleNeeded and one from RecreateWnd, which makes the new window at
        // once and does not wait for the next use of the handle.
        EXPECT_EQ(o->creations.size(), 2u);
        EXPECT_EQ(o->TabStop(), c.tabStopAfter);
        for (TTimer* t : {o->HoverTimer(), o->ShadowTimer()}) {
            EXPECT_FALSE(t->Enabled());
            EXPECT_EQ(t->Interval(), 10u);
        }
        EXPECT_FALSE(plat::WS().NextDeadline().has_value());
        delete o;
    }
}

TEST_F(Model, RecreatingTheWindowDuringBothAnimationsLeavesNothingBehind) {
    TProbeOrbel* o = Make("Box", form);
    o->SetBounds(10, 10, 100, 19);
    app.Show(form);
    o->SetState(stHover);  // starts the fade
    o->StartShadow();
    // At an interval of 10 ms this leaves room for about two ticks, enough to have both animations
    // under way but not finished. The two assertions below confirm it, as the test would prove
    // nothing with idle animations.
    app.RunFor(25);
    ASSERT_NE(o->HoverBitmap(), nullptr);
    ASSERT_EQ(app.Backend->LivePopups(), 1);

    o->RecreateWnd();
    EXPECT_EQ(app.Backend->LivePopups(), 0);
    EXPECT_EQ(o->ShadowWnd(), nullptr);
    EXPECT_EQ(o->HoverBitmap(), nullptr);
    EXPECT_EQ(o->ShadowBitmap(), nullptr);
    // Counted after the recreation. A timer still running for the old window would add frames
    // during the next 500 ms.
    const size_t frames = app.Backend->AllFrames().size();
    app.RunFor(500);
    EXPECT_EQ(app.Backend->AllFrames().size(), frames);
    EXPECT_TRUE(app.Errors.empty());
}

// ---- Destruction ------------------------------------------------------------------------------

TEST_F(Model, DestructionFreesTheTimersWithTheControl) {
    TProbeOrbel* o = Make("Box", form);
    o->HandleNeeded();
    // Trackers are taken while the timers live, since asking the timers themselves after the
    // delete would touch freed memory.
    const auto hover = o->HoverTimer()->Tracker();
    const auto shadow = o->ShadowTimer()->Tracker();
    const int components = form->ComponentCount();
    delete o;
    EXPECT_TRUE(hover.expired());
    EXPECT_TRUE(shadow.expired());
    // The count drops by one, for the control alone: the timers belong to the control and were
    // never among the form's components.
    EXPECT_EQ(form->ComponentCount(), components - 1);
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(Model, DestroyedDuringAFadeAndAPopupLeavesNoPopupAndNoTimer) {
    TProbeOrbel* o = Make("Box", form);
    o->SetBounds(10, 10, 100, 19);
    app.Show(form);
    o->SetState(stHover);
    o->StartShadow();
    app.RunFor(25);
    // Makes sure that both timers are running and the popup is up, so the destructor really has
    // something to stop and release.
    ASSERT_TRUE(o->HoverTimer()->Enabled());
    ASSERT_TRUE(o->ShadowTimer()->Enabled());
    ASSERT_EQ(app.Backend->LivePopups(), 1);

    delete o;
    EXPECT_EQ(app.Backend->LivePopups(), 0);
    // A timer left scheduled would later call into the deleted control.
    EXPECT_FALSE(plat::WS().NextDeadline().has_value());
    const size_t frames = app.Backend->AllFrames().size();
    app.RunFor(500);
    EXPECT_EQ(app.Backend->AllFrames().size(), frames);
    EXPECT_TRUE(app.Errors.empty());
}

// Losing the focus during its own destruction must not paint with what is already released
// (the sanitizer build sees any use after free).
TEST_F(Model, DestroyedWhileFocusedLeavesNoFocusBehind) {
    TProbeOrbel* o = Make("Box", form);
    o->SetBounds(10, 10, 100, 19);
    o->SetCaption("Focused");
    app.Show(form);
    o->SetFocus();
    ASSERT_TRUE(o->Focused());
    ASSERT_EQ(o->State(), stFocused);
    delete o;
    EXPECT_EQ(GetFocus(), nullptr);
    // The form must drop its pointer to the focused control as well, or it would be left pointing
    // at freed memory.
    EXPECT_EQ(form->ActiveControl(), nullptr);
    // Gives messages and timers left over from the destruction a chance to run, so a late use of
    // the control would come out here.
    app.RunFor(50);
    EXPECT_TRUE(app.Errors.empty());
}

// ---- Registration -----------------------------------------------------------------------------

TEST(OrbelRegister, PutsTOrbelOnTheSamplesPage) {
    // The unit registers nothing by itself.
    EXPECT_EQ(FindClass("TOrbel"), nullptr);
    EXPECT_TRUE(PaletteComponents("Samples").empty());

    Orbel::Register();
    // Compares the whole list, so registering a second class on the page, or the same one twice,
    // would fail too.
    EXPECT_EQ(PaletteComponents("Samples"), (std::vector<const plat::ClassInfo*>{&TOrbel::StaticClassInfo()}));
    EXPECT_EQ(FindClass("TOrbel"), &TOrbel::StaticClassInfo());
    // Takes the class out of the registry again, so that tests running later in this process do
    // not find it there.
    UnregisterClass(TOrbel::StaticClassInfo());
}

}  // namespace
