// The checked flag and radio groups: which siblings a checked radio button clears, in what order
// and with which repaints and events, and what ends the clearing early.
#include <gtest/gtest.h>

#include <algorithm>

#include "ControlFixture.h"

using namespace orbel_test;

namespace {

// A class derived from TOrbel: it has a class name of its own and so is no member of a group.
class TOrbelEx : public TOrbel {
public:
    ORBEL_CLASS_NAME(TOrbelEx)
    using TOrbel::TOrbel;
};

// A group box G on the form. Radio buttons are made in a scratch box, checked there and moved
// into G: a move does not compare a checked button with its new siblings, so G can hold several
// checked ones at once, as a scan must be able to clear them all.
struct Group : ControlForm {
    TGroupBox* g = AddGroup("G", 150, 5, 140, 130);
    TGroupBox* scratch = AddGroup("Scratch", 0, 120, 20, 20);

    ProbeOrbel* Member(const std::string& tag, int top, bool checked, bool radio = true) {
        ProbeOrbel* c = Add(scratch, tag, 10, top, radio);
        c->SetChecked(checked);
        c->SetParent(g);
        return c;
    }
    // Starts the log afresh and the repaint counters from zero.
    void Reset(std::initializer_list<ProbeOrbel*> controls) {
        Clear();
        for (ProbeOrbel* c : controls) c->Paints = 0;
    }
};

TEST(RadioGroup, CheckingClearsTheCheckedMembersInChildOrderBeforeItsOwnChange) {
    Group f;
    ProbeOrbel* sa = f.Member("Sa", 10, true);
    ProbeOrbel* r = f.Member("R", 30, false);
    ProbeOrbel* sb = f.Member("Sb", 50, true);
    ProbeOrbel* sc = f.Member("Sc", 70, true);
    f.Show();
    f.Reset({sa, r, sb, sc});

    r->SetChecked(true);
    EXPECT_EQ(f.log, (Log{"Sa.Paint", "Sa.OnChange", "Sb.Paint", "Sb.OnChange", "Sc.Paint", "Sc.OnChange", "R.Paint",
                          "R.OnChange"}));
    for (const auto& [entry, snap] : f.rec.Snapshots) EXPECT_FALSE(snap.checked && entry != "R.OnChange") << entry;
    EXPECT_TRUE(r->Checked());
    EXPECT_FALSE(sa->Checked() || sb->Checked() || sc->Checked());
}

TEST(RadioGroup, OnlyExactTOrbelRadioChildrenOfTheSameParentAreMembers) {
    Group f;
    ProbeOrbel* r = f.Member("R", 10, false);
    ProbeOrbel* box = f.Member("Box", 30, true, false);  // a checked check box
    auto* derived = new TOrbelEx(f.form);
    derived->SetParent(f.g);
    derived->SetBounds(10, 50, 100, 19);
    derived->SetRadio(true);
    derived->SetChecked(true);
    ProbeOrbel* onForm = f.Add(f.form, "OnForm", 10, 10, true);  // the form's child
    onForm->SetChecked(true);
    TGroupBox* inner = new TGroupBox(f.form);  // a container inside G
    inner->SetParent(f.g);
    inner->SetBounds(5, 70, 130, 50);
    ProbeOrbel* nested = f.Add(inner, "Nested", 5, 15, true);
    nested->SetChecked(true);
    f.Show();
    f.Reset({r});

    f.Over(r);
    f.Click(r);  // the user's toggle goes through the same rule
    EXPECT_TRUE(r->Checked());
    EXPECT_TRUE(box->Checked()) << "check boxes are left alone";
    EXPECT_TRUE(derived->Checked()) << "a derived class has another class name";
    EXPECT_TRUE(onForm->Checked()) << "another parent is another group";
    EXPECT_TRUE(nested->Checked()) << "children of a child container are not siblings";
    EXPECT_EQ(f.Events(), (Events{"R.OnMouseEnter", "R.OnMouseDown", "R.OnChange", "R.OnClick", "R.OnChange",
                                  "R.OnMouseUp"}));

    // Checking the nested one clears nothing outside its own container either.
    nested->SetChecked(true);
    EXPECT_TRUE(r->Checked());
    EXPECT_TRUE(onForm->Checked());
}

// A class derived in code without a name of its own still has another name: its own.
class TPlainOrbel : public TOrbel {
public:
    using TOrbel::TOrbel;
};

TEST(RadioGroup, AClassDerivedWithoutANameOfItsOwnReportsItsOwnAndIsNoMember) {
    Group f;
    ProbeOrbel* r = f.Member("R", 10, false);
    auto* plain = new TPlainOrbel(f.form);
    plain->SetParent(f.g);
    plain->SetBounds(10, 50, 100, 19);
    plain->SetRadio(true);
    plain->SetChecked(true);
    TOrbel* exact = new TOrbel(f.form);
    EXPECT_EQ(plain->ClassName(), "TPlainOrbel");
    EXPECT_EQ(static_cast<TObject*>(plain)->ClassName(), "TPlainOrbel");
    EXPECT_EQ(exact->ClassName(), "TOrbel");
    EXPECT_EQ(r->ClassName(), "TOrbel") << "the probe declares itself a TOrbel";
    f.Show();

    r->SetChecked(true);
    EXPECT_TRUE(plain->Checked()) << "not cleared by a TOrbel";
    plain->SetChecked(true);
    EXPECT_FALSE(r->Checked()) << "the rule looks at the siblings' class: its own check clears a TOrbel";
}

TEST(RadioGroup, ASiblingsThrowingOnChangeEndsTheScan) {
    for (bool byUser : {false, true}) {
        SCOPED_TRACE(byUser ? "a click" : "a write");
        Group f;
        ProbeOrbel* sa = f.Member("Sa", 10, true);
        ProbeOrbel* r = f.Member("R", 30, false);
        ProbeOrbel* sb = f.Member("Sb", 50, true);
        ProbeOrbel* sc = f.Member("Sc", 70, true);
        f.Show();
        f.Over(r);
        f.Reset({sa, r, sb, sc});
        f.rec.Hook = [&](TObject* sender, std::string_view event) {
            if (sender == sb && event == "OnChange") throw EInvalidOperation("sibling failed");
        };
        if (byUser) {
            f.Click(r);
            EXPECT_EQ(f.app.Errors, std::vector<std::string>{"sibling failed"});
            EXPECT_EQ(r->State(), stDown) << "the press sequence ended inside the toggle";
        } else {
            EXPECT_THROW(r->SetChecked(true), EInvalidOperation);
        }
        EXPECT_FALSE(sa->Checked()) << "cleared before the failure, and stays so";
        EXPECT_FALSE(sb->Checked()) << "its flag is stored before its OnChange";
        EXPECT_TRUE(sc->Checked()) << "not reached";
        EXPECT_FALSE(r->Checked()) << "keeps its old flag";
        EXPECT_EQ(r->Paints, byUser ? 1 : 0) << "only the press repainted it";
        const Events ev = f.Events();
        EXPECT_EQ(std::count(ev.begin(), ev.end(), "R.OnChange"), 0);
        EXPECT_EQ(f.app.Backend->LivePopups(), 0);
    }
}

TEST(RadioGroup, UncheckingLeavesTheGroupWithoutACheckedButton) {
    Group f;
    ProbeOrbel* r = f.Member("R", 10, true);
    ProbeOrbel* s = f.Member("S", 30, false);
    f.Show();
    f.Reset({r, s});
    r->SetChecked(false);
    EXPECT_FALSE(r->Checked());
    EXPECT_FALSE(s->Checked());
    EXPECT_EQ(f.log, (Log{"R.Paint", "R.OnChange"}));
}

TEST(RadioGroup, WritingTheSameValueRepaintsAndNotifiesAgain) {
    for (bool value : {false, true}) {
        Group f;
        ProbeOrbel* r = f.Member("R", 10, value);
        f.Show();
        f.Reset({r});
        r->SetChecked(value);
        r->SetChecked(value);
        EXPECT_EQ(f.log, (Log{"R.Paint", "R.OnChange", "R.Paint", "R.OnChange"}));
    }
}

struct RadioWrite {
    const char* what;
    bool radioBefore, checked, write;
    bool othersCleared;
};

// Every write of Radio applies the check again and repaints once more: one OnChange, two repaints.
TEST(RadioGroup, WritingRadioAppliesTheCheckAgain) {
    const RadioWrite cases[] = {
        {"a checked check box becomes a radio button", false, true, true, true},
        {"a checked radio button becomes a check box", true, true, false, false},
        {"an unchecked control becomes a radio button", false, false, true, false},
        {"a checked radio button stays one", true, true, true, true},
    };
    for (const RadioWrite& c : cases) {
        SCOPED_TRACE(c.what);
        Group f;
        ProbeOrbel* other = f.Member("O", 10, true);
        ProbeOrbel* r = f.Member("R", 30, c.checked, c.radioBefore);
        f.Show();
        f.Reset({r, other});
        r->SetRadio(c.write);
        EXPECT_EQ(r->Radio(), c.write);
        EXPECT_EQ(r->Checked(), c.checked);
        EXPECT_EQ(other->Checked(), !c.othersCleared);
        Log expected;
        if (c.othersCleared) expected = {"O.Paint", "O.OnChange"};
        for (const char* e : {"R.Paint", "R.OnChange", "R.Paint"}) expected.push_back(e);
        EXPECT_EQ(f.log, expected);
    }
}

TEST(RadioGroup, TheScanReadsTheChildCountAfreshOnEveryPass) {
    Group f;
    ProbeOrbel* sa = f.Member("Sa", 10, true);
    ProbeOrbel* r = f.Member("R", 30, false);
    ProbeOrbel* sb = f.Member("Sb", 50, true);
    ProbeOrbel* sc = f.Member("Sc", 70, true);
    ProbeOrbel* late = f.Add(f.scratch, "Late", 0, 0, true);
    late->SetChecked(true);
    f.Show();
    // Sa's OnChange frees Sb and moves a checked radio button into the group, at its end.
    f.rec.Hook = [&](TObject* sender, std::string_view event) {
        if (sender != sa || event != "OnChange") return;
        delete sb;
        late->SetParent(f.g);
    };
    f.Clear();
    r->SetChecked(true);
    EXPECT_EQ(f.Events(), (Events{"Sa.OnChange", "Sc.OnChange", "Late.OnChange", "R.OnChange"}));
    EXPECT_FALSE(sc->Checked());
    EXPECT_FALSE(late->Checked()) << "the child that arrived during the scan was scanned too";
    EXPECT_TRUE(r->Checked());
}

TEST(RadioGroup, WhileReadingTheControlSkipsItsOwnRepaintButNotTheSiblings) {
    Group f;
    ProbeOrbel* s = f.Member("S", 10, true);
    ProbeOrbel* r = f.Member("R", 30, false);
    f.Show();
    f.Reset({r, s});
    r->SetComponentState(csReading, true);
    r->SetChecked(true);
    r->SetRadio(true);
    r->SetComponentState(csReading, false);
    EXPECT_EQ(f.log, (Log{"S.Paint", "S.OnChange", "R.OnChange", "R.OnChange"}));
}

TEST(RadioGroup, ARadioControlWithoutAParentHasNoSiblingsToClear) {
    orbel_test::HeadlessApp app;
    Log log;
    Recorder rec(log);
    TOrbel lone(nullptr);
    lone.SetName("Lone");
    rec.Watch(&lone, "Lone");
    // While it is read nothing paints, so nothing needs a window.
    lone.SetComponentState(csReading, true);
    lone.SetRadio(true);
    lone.SetChecked(true);
    lone.SetChecked(false);
    lone.SetComponentState(csReading, false);
    EXPECT_EQ(log, (Log{"Lone.OnChange", "Lone.OnChange", "Lone.OnChange"}));
    // Otherwise the scan passes, the flag is stored, and the repaint fails for want of a parent
    // window.
    try {
        lone.SetChecked(true);
        ADD_FAILURE() << "painting without a parent window succeeded";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Control 'Lone' has no parent window");
    }
    EXPECT_TRUE(lone.Checked());
}

}  // namespace
