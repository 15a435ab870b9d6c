// What assistive technology sees of the demo's form through the accessibility host, with a
// bridge that records the events instead of sending them: the tree, names, roles and states,
// extents, the click action with the radio rule, focus, enabling, visibility, captions and
// controls that come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/AccessibilityHost.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

using namespace plat::a11y;

std::string StateName(State s) {
    switch (s) {
    case asActive: return "active";
    case asCheckable: return "checkable";
    case asChecked: return "checked";
    case asEnabled: return "enabled";
    case asSensitive: return "sensitive";
    case asFocusable: return "focusable";
    case asFocused: return "focused";
    case asVisible: return "visible";
    case asShowing: return "showing";
    }
    return "?";
}

// Events as the bridge would send them, one line each, naming objects by the control's Name.
class RecordingBridge final : public Bridge {
public:
    explicit RecordingBridge(std::vector<std::string>& log, std::function<std::string(ObjectId)> name)
        : FLog(log), FName(std::move(name)) {}
    void Prepare(std::vector<PollFd>&, std::optional<int64_t>&) override {}
    void Dispatch() override {}
    bool Alive() const override { return true; }
    void StateChanged(ObjectId id, State state, bool on) override {
        FLog.push_back(FName(id) + " " + StateName(state) + (on ? "+" : "-"));
    }
    void NameChanged(ObjectId id, const std::string& name) override { FLog.push_back(FName(id) + " name=" + name); }
    void ChildrenChanged(ObjectId parent, bool added, int32_t index, ObjectId child) override {
        FLog.push_back(FName(parent) + (added ? " add " : " remove ") + std::to_string(index) + " " + FName(child));
    }
    void Focused(ObjectId id) override { FLog.push_back("focus " + FName(id)); }
    void WindowActivated(ObjectId id, bool active) override {
        FLog.push_back(FName(id) + (active ? " activate" : " deactivate"));
    }

private:
    std::vector<std::string>& FLog;
    std::function<std::string(ObjectId)> FName;
};

struct DemoA11y {
    orbel_test::HeadlessApp app;
    TForm1* form = nullptr;
    Host host;
    std::vector<std::string> log;
    std::map<ObjectId, std::string> names;  // kept when a control goes

    DemoA11y() {
        app.app.Title = "orbel-demo";
        app.app.CreateForm(form);
        app.Show(form);
        host.Attach(std::make_unique<RecordingBridge>(log, [this](ObjectId id) { return NameOf(id); }));
        host.Connected();
        log.clear();
    }
    std::string NameOf(ObjectId id) {
        if (id == kApplication) return "app";
        Description d;
        if (host.Describe(id, d) && d.role != Role::Application) {
            for (int i = 0; i < form->ComponentCount(); ++i)
                if (host.IdOf(static_cast<TControl*>(form->Components(i))) == id)
                    return names[id] = form->Components(i)->Name();
            if (host.IdOf(form) == id) return names[id] = "Form1";
        }
        return names.count(id) ? names[id] : "#" + std::to_string(id);
    }
    ObjectId Id(const TControl* c) const { return host.IdOf(c); }
    Description Describe(const TControl* c) {
        Description d;
        EXPECT_TRUE(host.Describe(Id(c), d));
        return d;
    }
    // The log since the last call, from which only lines that mention `filter` are kept.
    std::vector<std::string> Take(const std::string& filter = "") {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.find(filter) != std::string::npos) out.push_back(line);
        log.clear();
        return out;
    }
};

// Event handlers for the controls under test.
struct Handlers : TObject {
    int clicks = 0;
    TOrbel* doomed = nullptr;
    void Count(TObject*) { ++clicks; }
    void Free(TObject*) { delete doomed; }
    void Raise(TObject*) { throw EInvalidOperation("refused"); }
};

constexpr StateSet kLive = asEnabled | asSensitive | asVisible | asShowing;

TEST(Accessibility, CaptionsLoseTheirPrefixMarks) {
    const std::pair<const char*, const char*> table[] = {
        {"&Open", "Open"}, {"Save &As", "Save As"}, {"A&&B", "A&B"}, {"&&&x", "&x"},
        {"end&", "end"},   {"&", ""},               {"", ""},         {"plain", "plain"},
    };
    for (const auto& [caption, name] : table) EXPECT_EQ(StripPrefix(caption), name) << caption;
}

TEST(Accessibility, TheDemoIsAnApplicationWithOneFrameAndItsControlsInTabOrder) {
    DemoA11y d;
    Description app;
    ASSERT_TRUE(d.host.Describe(kApplication, app));
    EXPECT_EQ(app.role, Role::Application);
    EXPECT_EQ(app.name, "orbel-demo");
    ASSERT_EQ(d.host.Children(kApplication), std::vector<ObjectId>{d.Id(d.form)});

    const Description frame = d.Describe(d.form);
    EXPECT_EQ(frame.role, Role::Frame);
    EXPECT_EQ(frame.name, "TOrbel Example");
    EXPECT_EQ(frame.parent, kApplication);
    EXPECT_EQ(frame.states, kLive | asActive);

    TForm1* f = d.form;
    EXPECT_EQ(d.host.Children(d.Id(f)), (std::vector<ObjectId>{d.Id(f->Orbel1), d.Id(f->Orbel2), d.Id(f->Orbel3),
                                                                 d.Id(f->Orbel4), d.Id(f->Orbel5), d.Id(f->GroupBox1)}));
    EXPECT_EQ(d.host.Children(d.Id(f->GroupBox1)),
              (std::vector<ObjectId>{d.Id(f->Orbel6), d.Id(f->Orbel7), d.Id(f->Orbel8)}));

    struct Row {
        TControl* control;
        Role role;
        const char* name;
        TControl* parent;
        int index;
        StateSet states;
    };
    const StateSet box = kLive | asFocusable | asCheckable;
    const Row table[] = {
        {f->Orbel1, Role::CheckBox, "OrbelBox1", f, 0, box},
        {f->Orbel2, Role::CheckBox, "OrbelBox2", f, 1, box | asChecked},
        {f->Orbel5, Role::CheckBox, "OrbelBox5", f, 4, asVisible | asShowing | asCheckable},  // disabled
        {f->GroupBox1, Role::Panel, "RadioGroup", f, 5, kLive | asFocusable},
        {f->Orbel6, Role::RadioButton, "OrbelRadioBox3", f->GroupBox1, 0, box},
        {f->Orbel7, Role::RadioButton, "OrbelRadioBox2", f->GroupBox1, 1, box | asChecked},
        {f->Orbel8, Role::RadioButton, "OrbelRadioBox1", f->GroupBox1, 2, box},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        const Description c = d.Describe(r.control);
        EXPECT_EQ(c.role, r.role);
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.parent, d.Id(r.parent));
        EXPECT_EQ(c.indexInParent, r.index);
        EXPECT_EQ(c.states, r.states);
        EXPECT_EQ(d.host.Actions(d.Id(r.control)),
                  r.role == Role::Panel ? std::vector<std::string>{} : std::vector<std::string>{"click"});
    }
}

TEST(Accessibility, ExtentsFollowTheControlOnScreenInItsWindowAndInItsParent) {
    DemoA11y d;
    TOrbel* radio = d.form->Orbel6;  // at (10, 50) in the group box at (139, 16)
    const TPoint screen = radio->ClientToScreen({0, 0});
    const TPoint formOnScreen = d.form->ClientToScreen({0, 0});
    EXPECT_EQ(screen.X, formOnScreen.X + 149);
    EXPECT_EQ(screen.Y, formOnScreen.Y + 66);

    const std::pair<Coords, Box> table[] = {
        {Coords::Screen, {screen.X, screen.Y, 100, 19}},
        {Coords::Window, {149, 66, 100, 19}},
        {Coords::Parent, {10, 50, 100, 19}},
    };
    for (const auto& [coords, expected] : table) {
        Box box;
        ASSERT_TRUE(d.host.Extents(d.Id(radio), coords, box));
        EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height),
                  std::tie(expected.x, expected.y, expected.width, expected.height))
            << static_cast<int>(coords);
    }
    Box frame;
    ASSERT_TRUE(d.host.Extents(d.Id(d.form), Coords::Screen, frame));
    EXPECT_EQ(frame.x, formOnScreen.X);
    EXPECT_EQ(frame.y, formOnScreen.Y);
    EXPECT_EQ(frame.width, 292);
    EXPECT_EQ(frame.height, 126);
}

TEST(Accessibility, TheClickActionFollowsTheRadioRuleAndDoesWhatAClickDoes) {
    DemoA11y d;
    TOrbel* first = d.form->Orbel8;  // "OrbelRadioBox1", unchecked; Orbel7 is checked
    Handlers h;
    first->OnClick = TNotifyEvent(&h, &Handlers::Count);

    EXPECT_TRUE(d.host.DoAction(d.Id(first), 0));
    EXPECT_FALSE(d.host.DoAction(d.Id(first), 1)) << "one action only";
    EXPECT_FALSE(d.host.DoAction(d.Id(d.form->GroupBox1), 0)) << "the panel has none";
    EXPECT_FALSE(first->Checked()) << "the action waits for the loop";
    d.host.RunPending();

    EXPECT_TRUE(first->Checked());
    EXPECT_FALSE(d.form->Orbel7->Checked());
    EXPECT_EQ(h.clicks, 1);
    EXPECT_NE(first->ShadowWnd(), nullptr) << "the shadow popup shows as after a click";
    EXPECT_EQ(first->State(), stFocused) << "the pointer is elsewhere: the look is the focused one";
    // The old member is cleared before the new one is checked; the focus comes with the press.
    EXPECT_EQ(d.Take("checked"), (std::vector<std::string>{"Orbel7 checked-", "Orbel8 checked+"}));

    // The checked member of a group stays checked when clicked again.
    d.host.DoAction(d.Id(first), 0);
    d.host.RunPending();
    EXPECT_TRUE(first->Checked());
    EXPECT_EQ(h.clicks, 2);
    EXPECT_TRUE(d.Take("checked").empty());

    // A check box toggles both ways.
    TOrbel* box = d.form->Orbel1;
    for (const char* expected : {"Orbel1 checked+", "Orbel1 checked-"}) {
        d.host.DoAction(d.Id(box), 0);
        d.host.RunPending();
        EXPECT_EQ(d.Take("checked"), std::vector<std::string>{expected});
    }
}

TEST(Accessibility, ADisabledControlIgnoresTheActionAndADeadOneIsNotFound) {
    DemoA11y d;
    TOrbel* disabled = d.form->Orbel5;
    EXPECT_TRUE(d.host.DoAction(d.Id(disabled), 0));
    d.host.RunPending();
    EXPECT_FALSE(disabled->Checked());
    EXPECT_FALSE(d.host.GrabFocus(d.Id(disabled)));

    // A handler that frees its control ends the click quietly; its number then names nothing.
    TOrbel* doomed = d.form->Orbel3;
    const ObjectId id = d.Id(doomed);
    Handlers h;
    h.doomed = doomed;
    doomed->OnClick = TNotifyEvent(&h, &Handlers::Free);
    d.host.DoAction(id, 0);
    d.host.RunPending();
    Description gone;
    EXPECT_FALSE(d.host.Describe(id, gone));
    EXPECT_FALSE(d.host.DoAction(id, 0));
    EXPECT_TRUE(d.host.Actions(id).empty());
    EXPECT_EQ(d.Take("remove"), std::vector<std::string>{"Form1 remove 2 Orbel3"});

    // A handler that raises: the loop shows the error and goes on.
    d.form->Orbel4->OnClick = TNotifyEvent(&h, &Handlers::Raise);
    d.host.DoAction(d.Id(d.form->Orbel4), 0);
    d.host.RunPending();
    EXPECT_EQ(d.app.Errors, std::vector<std::string>{"refused"});
}

TEST(Accessibility, TabMovesTheFocusAndEachMoveIsTold) {
    DemoA11y d;
    d.app.Tap(d.form, plat::VK_TAB);
    EXPECT_EQ(d.Take("focus"), (std::vector<std::string>{"Orbel1 focused+", "focus Orbel1"}));
    d.app.Tap(d.form, plat::VK_TAB);
    EXPECT_EQ(d.Take("focus"), (std::vector<std::string>{"Orbel1 focused-", "Orbel2 focused+", "focus Orbel2"}));

    // Grabbing the focus over the bus waits for the loop too.
    EXPECT_TRUE(d.host.GrabFocus(d.Id(d.form->Orbel7)));
    EXPECT_TRUE(d.form->Orbel2->Focused());
    d.host.RunPending();
    EXPECT_TRUE(d.form->Orbel7->Focused());
    EXPECT_EQ(d.Take("focus"), (std::vector<std::string>{"Orbel2 focused-", "Orbel7 focused+", "focus Orbel7"}));
}

TEST(Accessibility, EnablingVisibilityAndActivationChangeTheStatesBelow) {
    DemoA11y d;
    d.form->Orbel1->SetEnabled(false);
    EXPECT_EQ(d.Take(), (std::vector<std::string>{"Orbel1 enabled-", "Orbel1 sensitive-", "Orbel1 focusable-"}));
    d.form->Orbel1->SetEnabled(true);
    EXPECT_EQ(d.Take(), (std::vector<std::string>{"Orbel1 enabled+", "Orbel1 sensitive+", "Orbel1 focusable+"}));

    // A hidden group box hides its radio buttons: they stop showing but keep their own visibility.
    d.form->GroupBox1->SetVisible(false);
    EXPECT_EQ(d.Take(), (std::vector<std::string>{"GroupBox1 focusable-", "GroupBox1 visible-", "GroupBox1 showing-",
                                                  "Orbel6 focusable-", "Orbel6 showing-", "Orbel7 focusable-",
                                                  "Orbel7 showing-", "Orbel8 focusable-", "Orbel8 showing-"}));
    d.form->GroupBox1->SetVisible(true);
    EXPECT_EQ(d.Take("showing").size(), 4u);

    d.app.Activate(d.form, false);
    EXPECT_EQ(d.Take("Form1"), (std::vector<std::string>{"Form1 active-", "Form1 deactivate"}));
    d.app.Activate(d.form, true);
    EXPECT_EQ(d.Take("Form1"), (std::vector<std::string>{"Form1 active+", "Form1 activate"}));

    // A closed form leaves the application; shown again it comes back under a new number.
    const ObjectId before = d.Id(d.form);
    d.form->Close();
    EXPECT_EQ(d.Take("app"), std::vector<std::string>{"app remove 0 Form1"});
    EXPECT_TRUE(d.host.Children(kApplication).empty());
    d.form->Show();
    EXPECT_EQ(d.host.Children(kApplication), std::vector<ObjectId>{d.Id(d.form)});
    EXPECT_NE(d.Id(d.form), before);
}

TEST(Accessibility, CaptionsAndControlsThatComeAndGoAreTold) {
    DemoA11y d;
    d.form->Orbel1->SetCaption("&Bold && brave");
    d.form->Orbel1->SetCaption("&Bold && brave");  // unchanged: nothing to tell
    d.form->SetText("Renamed");
    EXPECT_EQ(d.Take(), (std::vector<std::string>{"Orbel1 name=Bold & brave", "Form1 name=Renamed"}));

    auto* extra = new TOrbel(d.form);
    extra->SetName("Extra");
    extra->SetBounds(18, 100, 100, 19);
    extra->SetParent(d.form->GroupBox1);
    extra->SetRadio(true);
    const ObjectId id = d.Id(extra);
    ASSERT_NE(id, kNoObject);
    EXPECT_EQ(d.Take("add"), std::vector<std::string>{"GroupBox1 add 3 Extra"});
    EXPECT_EQ(d.Describe(extra).role, Role::RadioButton);

    // Checking the newcomer clears the group's checked member.
    extra->SetChecked(true);
    EXPECT_EQ(d.Take("checked"), (std::vector<std::string>{"Orbel7 checked-", "Extra checked+"}));

    extra->SetTabOrder(0);
    EXPECT_EQ(d.host.Children(d.Id(d.form->GroupBox1)).front(), id);
    EXPECT_TRUE(d.Take("add").empty()) << "a new order moves no control in or out";

    delete extra;
    EXPECT_EQ(d.Take("remove"), std::vector<std::string>{"GroupBox1 remove 0 Extra"});
    Description gone;
    EXPECT_FALSE(d.host.Describe(id, gone));
}

TEST(Accessibility, WithoutABridgeNothingIsTrackedOrTold) {
    orbel_test::HeadlessApp app;
    TForm1* form = nullptr;
    app.app.CreateForm(form);
    app.Show(form);
    Host idle;
    EXPECT_FALSE(idle.Attached());
    EXPECT_EQ(idle.IdOf(form), kNoObject);
    form->Orbel1->SetChecked(true);  // the hooks find no listener
    Description d;
    EXPECT_FALSE(idle.Describe(kApplication, d));
    EXPECT_FALSE(Running());
}

}  // namespace
