// What assistive technology sees of the demo's form through the accessibility host, with a
// bridge that records the events instead of sending them: the tree, names, roles and states,
// extents, the click action with the radio rule, focus, enabling, visibility, captions and
// controls that come and go, relations, the start's announcement, keys held for the screen
// reader, and a bus that goes and comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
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
    bool Key(const KeyEvent& key, uint64_t token) override {
        if (!takesKeys) return false;
        keys.push_back({key, token});
        return true;
    }

    bool takesKeys = false;  // keys are sent to a listener that answers later
    std::vector<std::pair<KeyEvent, uint64_t>> keys;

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
    RecordingBridge* bridge = nullptr;

    DemoA11y() {
        app.app.Title = "orbel-demo";
        app.app.CreateForm(form);
        app.Show(form);
        auto recording = std::make_unique<RecordingBridge>(log, [this](ObjectId id) { return NameOf(id); });
        bridge = recording.get();
        host.Attach(std::move(recording));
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

TEST(Accessibility, RadioButtonsAreLabelledByTheirGroupAndListTheirGroupFromTheBottomUp) {
    DemoA11y d;
    TForm1* f = d.form;
    // Screen readers count a group's members in the reverse order of the list: OrbelRadioBox1,
    // the top one, comes last and is "1 of 3".
    const std::vector<ObjectId> bottomUp{d.Id(f->Orbel6), d.Id(f->Orbel7), d.Id(f->Orbel8)};
    ASSERT_LT(f->Orbel8->Top(), f->Orbel7->Top());
    ASSERT_LT(f->Orbel7->Top(), f->Orbel6->Top());
    for (TOrbel* radio : {f->Orbel6, f->Orbel7, f->Orbel8}) {
        SCOPED_TRACE(radio->Name());
        const std::vector<Relation> relations = d.host.Relations(d.Id(radio));
        ASSERT_EQ(relations.size(), 2u);
        EXPECT_EQ(relations[0].kind, RelationKind::LabelledBy);
        EXPECT_EQ(relations[0].targets, std::vector<ObjectId>{d.Id(f->GroupBox1)});
        EXPECT_EQ(relations[1].kind, RelationKind::MemberOf);
        EXPECT_EQ(relations[1].targets, bottomUp);
    }
    for (TControl* other : std::initializer_list<TControl*>{f->Orbel1, f->Orbel5, f->GroupBox1, f})
        EXPECT_TRUE(d.host.Relations(d.Id(other)).empty()) << other->Name();
    EXPECT_TRUE(d.host.Relations(kApplication).empty());

    // The order follows the place, not the tab order: moved to the top, OrbelRadioBox3 is last;
    // beside it on the same row, the one further right comes first.
    f->Orbel6->SetBounds(f->Orbel6->Left(), 0, f->Orbel6->Width(), f->Orbel6->Height());
    EXPECT_EQ(d.host.Relations(d.Id(f->Orbel8))[1].targets,
              (std::vector<ObjectId>{d.Id(f->Orbel7), d.Id(f->Orbel8), d.Id(f->Orbel6)}));
    f->Orbel8->SetBounds(f->Orbel6->Left() + 50, 0, f->Orbel8->Width(), f->Orbel8->Height());
    EXPECT_EQ(d.host.Relations(d.Id(f->Orbel8))[1].targets,
              (std::vector<ObjectId>{d.Id(f->Orbel7), d.Id(f->Orbel8), d.Id(f->Orbel6)}));

    // A group box without a caption labels nothing; the group stays.
    f->GroupBox1->SetText("");
    const std::vector<Relation> unlabelled = d.host.Relations(d.Id(f->Orbel7));
    ASSERT_EQ(unlabelled.size(), 1u);
    EXPECT_EQ(unlabelled[0].kind, RelationKind::MemberOf);
}

TEST(Accessibility, TheStartTellsTheActiveWindowAndTheFocusAsIfTheyHadJustChanged) {
    DemoA11y d;
    d.host.Embedded();
    EXPECT_EQ(d.Take(), std::vector<std::string>{"Form1 activate"}) << "no control has the focus yet";
    d.app.Tap(d.form, plat::VK_TAB);
    d.Take();
    d.host.Embedded();
    EXPECT_EQ(d.Take(), (std::vector<std::string>{"Form1 activate", "Orbel1 focused+", "focus Orbel1"}));
    d.app.Activate(d.form, false);
    d.Take();
    d.host.Embedded();
    EXPECT_TRUE(d.Take().empty()) << "an inactive window is not announced";
}

// A key as the X11 backend gives it: the layer's code and the window system's own.
plat::Event NativeKeyEvent(DemoA11y& d, uint16_t vk, bool down, uint32_t keysym) {
    plat::Event e;
    e.type = down ? plat::Event::Type::KeyDown : plat::Event::Type::KeyUp;
    e.window = d.app.Native(d.form);
    e.key = vk;
    e.native.sym = keysym;
    e.native.code = 23;
    e.native.time = 1000;
    return e;
}

TEST(Accessibility, KeysWaitForTheScreenReaderAndReachTheProgramInOrderUnlessItTookThem) {
    DemoA11y d;
    d.bridge->takesKeys = true;
    constexpr uint32_t kTab = 0xff09, kSpace = 0x20;
    ASSERT_EQ(d.form->ActiveControl(), nullptr);

    // Tab, Tab, Space: each goes to the screen reader first and waits there.
    d.app.Send(NativeKeyEvent(d, plat::VK_TAB, true, kTab));
    d.app.Send(NativeKeyEvent(d, plat::VK_TAB, true, kTab));
    auto space = NativeKeyEvent(d, plat::VK_SPACE, true, kSpace);
    std::strcpy(space.native.text, " ");
    d.app.Send(space);
    ASSERT_EQ(d.bridge->keys.size(), 3u);
    const KeyEvent& told = d.bridge->keys[2].first;
    EXPECT_TRUE(told.pressed);
    EXPECT_EQ(told.keysym, kSpace);
    EXPECT_EQ(told.keycode, 23u);
    EXPECT_EQ(told.text, " ");
    EXPECT_EQ(d.bridge->keys[0].first.text, "") << "Tab types nothing";
    EXPECT_EQ(d.form->ActiveControl(), nullptr);

    // The later answers wait for the first: keys keep their order.
    d.host.KeyAnswered(d.bridge->keys[2].second, false);
    d.host.KeyAnswered(d.bridge->keys[1].second, false);
    d.host.RunPending();
    EXPECT_EQ(d.form->ActiveControl(), nullptr);
    // The first Tab was the screen reader's: dropped. The second moves the focus, Space checks.
    d.host.KeyAnswered(d.bridge->keys[0].second, true);
    d.host.KeyAnswered(d.bridge->keys[0].second, false);  // a second answer changes nothing
    d.host.RunPending();
    EXPECT_EQ(d.form->ActiveControl(), d.form->Orbel1);
    EXPECT_FALSE(d.form->Orbel1->Checked()) << "Space acts on its release";
    d.app.Send(NativeKeyEvent(d, plat::VK_SPACE, false, kSpace));
    d.host.KeyAnswered(d.bridge->keys[3].second, false);
    d.host.RunPending();
    EXPECT_TRUE(d.form->Orbel1->Checked());

    // Keys the window system gives no name (the headless backend's) go straight on, unless
    // another key waits before them.
    d.app.Tap(d.form, plat::VK_TAB);
    EXPECT_EQ(d.form->ActiveControl(), d.form->Orbel2);
    EXPECT_EQ(d.bridge->keys.size(), 4u);
    d.app.Send(NativeKeyEvent(d, plat::VK_TAB, true, kTab));
    d.app.Tap(d.form, plat::VK_TAB);
    EXPECT_EQ(d.form->ActiveControl(), d.form->Orbel2);

    // The bus goes away: what waited reaches the program, and keys go straight on from now.
    d.host.Disconnected();
    d.host.RunPending();
    EXPECT_EQ(d.form->ActiveControl(), d.form->Orbel4);
    d.app.Send(NativeKeyEvent(d, plat::VK_TAB, true, kTab));
    EXPECT_NE(d.form->ActiveControl(), d.form->Orbel4);
    EXPECT_EQ(d.bridge->keys.size(), 5u);

    // Published again, with nothing listening for keys: they go straight on.
    d.host.Connected();
    d.bridge->takesKeys = false;
    TWinControl* before = d.form->ActiveControl();
    d.app.Send(NativeKeyEvent(d, plat::VK_TAB, true, kTab));
    EXPECT_NE(d.form->ActiveControl(), before);
}

TEST(Accessibility, TheChildAtAPointTakesAnyPointAClientAsksAbout) {
    DemoA11y d;
    TForm1* f = d.form;
    const ObjectId group = d.Id(f->GroupBox1);
    const Box radio = [&] {
        Box b;
        EXPECT_TRUE(d.host.Extents(d.Id(f->Orbel8), Coords::Parent, b));
        return b;
    }();
    struct Row {
        int32_t x, y;
        Coords coords;
        ObjectId hit;
    };
    const Row table[] = {
        {radio.x + 1, radio.y + 1, Coords::Parent, d.Id(f->Orbel8)},
        {radio.x - 1, radio.y + 1, Coords::Parent, kNoObject},
        {INT32_MAX, INT32_MAX, Coords::Parent, kNoObject},
        {INT32_MIN, INT32_MIN, Coords::Parent, kNoObject},
        {INT32_MAX, INT32_MIN, Coords::Window, kNoObject},
        {INT32_MIN, INT32_MAX, Coords::Screen, kNoObject},
    };
    for (const Row& r : table)
        EXPECT_EQ(ChildAtPoint(d.host, group, r.x, r.y, r.coords), r.hit) << r.x << ", " << r.y;

    // A box at the far edge of the coordinates holds the points up to its last one.
    const Box edge{INT32_MAX - 5, INT32_MIN, 10, 10};
    EXPECT_TRUE(edge.Contains(INT32_MAX, INT32_MIN + 9));
    EXPECT_FALSE(edge.Contains(int64_t{INT32_MAX} + 5, INT32_MIN));
    EXPECT_FALSE(edge.Contains(INT32_MAX - 6, INT32_MIN));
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
