// The control's states and its input, driven through the whole routing with injected input:
// the pointer (idle-time enter/leave, capture, double clicks), the keyboard (Space, Enter, Tab,
// arrows), focus and window activation.
//
// Sections: the state table - event orders - disabled controls - double clicks - capture and
// leaving - keys, buttons and Enabled - focus - exceptions from handlers - handlers that free
// their sender
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ControlFixture.h"

using namespace orbel_test;
using plat::VK_DOWN;
using plat::VK_RETURN;
using plat::VK_SPACE;
using plat::VK_TAB;
using plat::VK_UP;

namespace {

// Splits on whitespace and prefixes each word with the tag, so "OnChange OnClick" with tag "A"
// becomes {"A.OnChange", "A.OnClick"}, the form the recorded events have. An empty string gives an
// empty vector, which is how a table row says that no event may fire.
std::vector<std::string> Split(const char* words, const std::string& tag) {
    std::vector<std::string> out;
    std::istringstream in(words);
    for (std::string w; in >> w;) out.push_back(tag + "." + w);
    return out;
}

// Two controls on a form: A (tab order 0) and B (tab order 1).
struct TwoControls : ControlForm {
    // Default member initialisers run after the ControlForm base is built and in declaration
    // order, so A is added before B, and Show() in the constructor body runs once both exist.
    // Swapping the two lines would swap the order in which Tab reaches them, and with it nearly
    // every setup below.
    ProbeOrbel* a = Add(form, "A", 10, 10);
    ProbeOrbel* b = Add(form, "B", 10, 40);
    TwoControls() { Show(); }
};

// ---- The state table ----------------------------------------------------------------------------

// How a row's starting state is reached (pointer place and focus holder matter as much as the
// state itself).
enum class From {
    NormalAway,         // nothing happened yet; focus on the form
    NormalOver,         // pointer on A, focus on B
    NormalFocused,      // focus on A, pointer away, after Enabled := true
    NormalOverFocused,  // pointer on A and focus on A, after Enabled := true
    HoverUnfocused,     // pointer on A, focus on the form
    HoverFocused,       // focus on A, then pointer on A
    DownPointer,        // left button held on A
    DownKey,            // Space held on A, pointer away
    FocusedAway,        // focus on A by Tab
    FocusedOver,        // focus on A, pointer on A, completed by Space
    Disabled,           // A disabled, focus on B, pointer away
    DisabledOver,       // A disabled, pointer on A
    DisabledFocused,    // A disabled and focused by an arrow key
};

// Enter and Leave are the pointer entering and leaving, while EnterDown and EnterUp are the Enter
// key. FocusByTab and TabAway send the same Tab key; which one a row uses only says whether its
// starting state makes A gain or lose the focus.
enum class Input {
    Enter, Leave, PressLeft, PressRight, ReleaseLeft, ReleaseRight, SpaceDown, SpaceRepeat, SpaceUp, EnterDown,
    EnterUp, LetterDown, FocusByTab, FocusByArrow, TabAway, Deactivate, EnableTrue, EnableFalse,
};

// What must be visible right after the input. None means the box's pixels are unchanged, Repaint
// means the box already shows the look of the new state, and Fade means the hover timer and its
// bitmap exist while the box still shows what it showed before the fade.
enum class Effect { None, Repaint, Fade };

// One cell of the state table. The paints, toggles and events fields are measured from the end of
// the setup, not from the creation of the form, so whatever the setup itself painted, checked or
// fired does not count.
struct Row {
    From from;
    Input input;
    CheckState next;
    Effect effect;
    int paints;       // repaints of A caused by the input
    bool toggles;
    const char* events;  // A's events, in order
};

// Brings a fresh form to the starting state and returns the state A should then have. The value is
// a constant for each case, not read from A, so the caller can compare it with the real state and
// catch a setup that went wrong. Cases build on one another by recursion, and each one relies on
// where the previous one left the focus and the pointer.
CheckState Arrange(TwoControls& f, From s) {
    ProbeOrbel* a = f.a;
    switch (s) {
    case From::NormalAway: return stNormal;
    // On a fresh form no control has the focus yet, so the first Tab lands on A, the control with
    // tab order 0.
    case From::FocusedAway: f.Tap(VK_TAB); return stFocused;
    case From::NormalFocused:
        Arrange(f, From::FocusedAway);
        // Writing Enabled := true puts A back to stNormal without taking the focus away, which is
        // how a focused control comes to be in stNormal. Process() then presents that repaint, so
        // the pixels saved later as the baseline are current.
        a->SetEnabled(true);
        f.app.Process();
        return stNormal;
    case From::FocusedOver:
        Arrange(f, From::FocusedAway);
        f.Over(a);
        // The hover fade has to finish before Space is pressed, and the second Settle() lets the
        // shadow of the completed press run out. Otherwise a leftover fade or an OnStopShadow
        // could be mistaken for an effect of the row's input. This setup also leaves A checked, so
        // rows that start from it compare with true.
        f.Settle();
        f.Tap(VK_SPACE);
        f.Settle();
        return stFocused;
    case From::NormalOver:
        Arrange(f, From::FocusedOver);
        // Tab moves the focus from A to B while the pointer stays on A. A drops from stFocused to
        // stNormal and does not go to hover, because hover begins only with a new pointer enter.
        f.Tap(VK_TAB);
        return stNormal;
    case From::NormalOverFocused:
        Arrange(f, From::FocusedOver);
        a->SetEnabled(true);
        f.app.Process();
        return stNormal;
    case From::HoverUnfocused:
        f.Over(a);
        f.Settle();
        return stHover;
    case From::HoverFocused:
        Arrange(f, From::FocusedAway);
        f.Over(a);
        f.Settle();
        return stHover;
    case From::DownPointer:
        f.Over(a);
        f.Settle();
        // The press also gives A the focus. That is why a pointer leave from this state ends in
        // stFocused and not in stNormal.
        f.Press(a);
        return stDown;
    case From::DownKey:
        Arrange(f, From::FocusedAway);
        f.KeyDown(VK_SPACE);
        return stDown;
    case From::Disabled:
        // Disabling A clears its TabStop, so the Tab that follows passes over A and lands on B.
        a->SetEnabled(false);
        f.Tap(VK_TAB);
        return stDisabled;
    case From::DisabledOver:
        a->SetEnabled(false);
        // No Settle() is needed here, because entering a disabled control starts no fade.
        f.Over(a);
        return stDisabled;
    case From::DisabledFocused:
        Arrange(f, From::Disabled);
        // Arrow keys ignore TabStop, so Up moves from B to A even though A is disabled. Tab could
        // not reach this state.
        f.Tap(VK_UP);
        return stDisabled;
    }
    // Every enumerator returns inside the switch, so this line only gives the function a value on
    // the path after it.
    return stNormal;
}

// Applies exactly one input to A or to the form. SpaceRepeat is a further key-down with the repeat
// flag set, as auto-repeat sends while the key is held. The two Enabled inputs are direct property
// writes that go through no injected event, so the Process() at the end is what brings their
// painting to the box.
void Apply(TwoControls& f, Input input) {
    ProbeOrbel* a = f.a;
    switch (input) {
    case Input::Enter: f.Over(a); break;
    case Input::Leave: f.Away(); break;
    case Input::PressLeft: f.Press(a); break;
    case Input::PressRight: f.Press(a, mbRight); break;
    case Input::ReleaseLeft: f.Release(a); break;
    case Input::ReleaseRight: f.Release(a, mbRight); break;
    case Input::SpaceDown: f.KeyDown(VK_SPACE); break;
    case Input::SpaceRepeat: f.KeyDown(VK_SPACE, true); break;
    case Input::SpaceUp: f.KeyUp(VK_SPACE); break;
    case Input::EnterDown: f.KeyDown(VK_RETURN); break;
    case Input::EnterUp: f.KeyUp(VK_RETURN); break;
    case Input::LetterDown: f.KeyDown('A'); break;
    case Input::FocusByTab: f.Tap(VK_TAB); break;
    case Input::FocusByArrow: f.Tap(VK_UP); break;
    case Input::TabAway: f.Tap(VK_TAB); break;
    case Input::Deactivate: f.app.Activate(f.form, false); break;
    case Input::EnableTrue: a->SetEnabled(true); break;
    case Input::EnableFalse: a->SetEnabled(false); break;
    }
    f.app.Process();  // presents what a program's write painted
}

// The table of next states, walked row by row: each row starts from a fresh form, reaches its
// state by real input, applies one input and checks the next state, whether the box was
// repainted at once (and shows the look of the new state) or a fade began (and the box is not
// yet touched), the toggle and A's events.
TEST(StateTable, EveryReachableCellByInjectedInput) {
    using S = From;
    using I = Input;
    // Two rows show how to read the numbers. Releasing the left button from DownPointer paints
    // once, the pressed look with its new check, and then goes to stHover with a fade, so paints
    // is 1 and OnClick sits between the two OnChange. Releasing Space from DownKey paints twice,
    // once for the check and once for the focused look, starts no fade, and fires OnClick after
    // both OnChange.
    const Row rows[] = {
        // pointer enters
        {S::NormalAway, I::Enter, stHover, Effect::Fade, 0, false, "OnMouseEnter"},
        {S::DownKey, I::Enter, stHover, Effect::Fade, 0, false, "OnMouseEnter"},
        {S::FocusedAway, I::Enter, stHover, Effect::Fade, 0, false, "OnMouseEnter"},
        {S::Disabled, I::Enter, stDisabled, Effect::None, 0, false, "OnMouseEnter"},
        // pointer leaves, A holds the focus
        {S::NormalOverFocused, I::Leave, stFocused, Effect::Repaint, 1, false, "OnMouseLeave"},
        {S::HoverFocused, I::Leave, stFocused, Effect::Repaint, 1, false, "OnMouseLeave"},
        {S::DownPointer, I::Leave, stFocused, Effect::Repaint, 1, false, "OnMouseLeave"},
        {S::FocusedOver, I::Leave, stFocused, Effect::None, 0, false, "OnMouseLeave"},
        // pointer leaves, A lacks the focus
        {S::NormalOver, I::Leave, stNormal, Effect::None, 0, false, "OnMouseLeave"},
        {S::HoverUnfocused, I::Leave, stNormal, Effect::Repaint, 1, false, "OnMouseLeave"},
        {S::DisabledOver, I::Leave, stDisabled, Effect::None, 0, false, "OnMouseLeave"},
        // button pressed (a press without the focus passes through stFocused)
        {S::NormalOver, I::PressLeft, stDown, Effect::Repaint, 2, false, "OnMouseDown"},
        {S::HoverUnfocused, I::PressLeft, stDown, Effect::Repaint, 1, false, "OnMouseDown"},
        {S::HoverFocused, I::PressRight, stDown, Effect::Repaint, 1, false, "OnMouseDown"},
        {S::DownPointer, I::PressRight, stDown, Effect::None, 0, false, "OnMouseDown"},
        {S::FocusedOver, I::PressLeft, stDown, Effect::Repaint, 1, false, "OnMouseDown"},
        {S::DisabledOver, I::PressLeft, stDisabled, Effect::None, 0, false, ""},
        // button released
        {S::NormalOver, I::ReleaseRight, stNormal, Effect::None, 0, false, "OnMouseUp"},
        {S::HoverUnfocused, I::ReleaseRight, stHover, Effect::None, 0, false, "OnMouseUp"},
        {S::DownPointer, I::ReleaseLeft, stHover, Effect::Fade, 1, true, "OnChange OnClick OnChange OnMouseUp"},
        {S::FocusedOver, I::ReleaseRight, stFocused, Effect::None, 0, false, "OnMouseUp"},
        {S::DisabledOver, I::ReleaseLeft, stDisabled, Effect::None, 0, false, "OnMouseUp"},
        // Space or Enter pressed
        {S::NormalFocused, I::SpaceDown, stDown, Effect::Repaint, 1, false, "OnKeyDown"},
        {S::HoverFocused, I::SpaceDown, stDown, Effect::Repaint, 1, false, "OnKeyDown"},
        {S::DownKey, I::SpaceRepeat, stDown, Effect::None, 0, false, "OnKeyDown"},
        {S::FocusedAway, I::SpaceDown, stDown, Effect::Repaint, 1, false, "OnKeyDown"},
        {S::FocusedAway, I::EnterDown, stDown, Effect::Repaint, 1, false, "OnKeyDown"},
        {S::DisabledFocused, I::SpaceDown, stDisabled, Effect::None, 0, false, "OnKeyDown"},
        // Space or Enter released
        {S::NormalFocused, I::SpaceUp, stNormal, Effect::None, 0, false, "OnKeyUp"},
        {S::HoverFocused, I::SpaceUp, stHover, Effect::None, 0, false, "OnKeyUp"},
        {S::DownKey, I::SpaceUp, stFocused, Effect::Repaint, 2, true, "OnChange OnChange OnClick OnKeyUp"},
        {S::DownKey, I::EnterUp, stFocused, Effect::Repaint, 2, true, "OnChange OnChange OnClick OnKeyUp"},
        {S::FocusedAway, I::EnterUp, stFocused, Effect::None, 0, false, "OnKeyUp"},
        {S::DisabledFocused, I::SpaceUp, stDisabled, Effect::None, 0, false, "OnKeyUp"},
        // any other key
        {S::NormalFocused, I::LetterDown, stNormal, Effect::None, 0, false, "OnKeyDown"},
        {S::HoverFocused, I::LetterDown, stHover, Effect::None, 0, false, "OnKeyDown"},
        {S::DownKey, I::LetterDown, stDown, Effect::None, 0, false, "OnKeyDown"},
        {S::FocusedAway, I::LetterDown, stFocused, Effect::None, 0, false, "OnKeyDown"},
        {S::DisabledFocused, I::LetterDown, stDisabled, Effect::None, 0, false, "OnKeyDown"},
        // focus gained
        // (the form takes the key-down; the key-up reaches the newly focused control)
        {S::NormalAway, I::FocusByTab, stFocused, Effect::Repaint, 1, false, "OnKeyUp"},
        {S::HoverUnfocused, I::FocusByTab, stHover, Effect::None, 0, false, "OnKeyUp"},
        {S::Disabled, I::FocusByArrow, stDisabled, Effect::None, 0, false, "OnKeyUp"},
        // focus lost
        {S::NormalFocused, I::TabAway, stNormal, Effect::None, 0, false, ""},
        {S::HoverFocused, I::TabAway, stHover, Effect::None, 0, false, ""},
        {S::DownKey, I::TabAway, stNormal, Effect::Repaint, 1, false, ""},
        {S::DownPointer, I::TabAway, stNormal, Effect::Repaint, 1, false, ""},
        {S::FocusedAway, I::TabAway, stNormal, Effect::Repaint, 1, false, ""},
        {S::FocusedAway, I::Deactivate, stNormal, Effect::Repaint, 1, false, ""},
        {S::DisabledFocused, I::TabAway, stDisabled, Effect::None, 0, false, ""},
        // Enabled := true
        {S::NormalAway, I::EnableTrue, stNormal, Effect::None, 0, false, ""},
        {S::HoverUnfocused, I::EnableTrue, stNormal, Effect::Repaint, 1, false, ""},
        {S::DownPointer, I::EnableTrue, stNormal, Effect::Repaint, 1, false, ""},
        {S::FocusedAway, I::EnableTrue, stNormal, Effect::Repaint, 1, false, ""},
        {S::Disabled, I::EnableTrue, stNormal, Effect::Repaint, 1, false, ""},
        // Enabled := false
        {S::NormalAway, I::EnableFalse, stDisabled, Effect::Repaint, 1, false, ""},
        {S::HoverUnfocused, I::EnableFalse, stDisabled, Effect::Repaint, 1, false, ""},
        {S::DownPointer, I::EnableFalse, stDisabled, Effect::Repaint, 1, false, ""},
        {S::FocusedAway, I::EnableFalse, stDisabled, Effect::Repaint, 1, false, ""},
        {S::Disabled, I::EnableFalse, stDisabled, Effect::None, 0, false, ""},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        // Each row gets its own form, so focus, pointer place, check and running timers of one row
        // cannot reach the next.
        TwoControls f;
        const CheckState start = Arrange(f, row.from);
        // An ASSERT returns from the whole test, so a setup that misses its state stops the walk
        // here. The EXPECT checks further down let the remaining rows run.
        ASSERT_EQ(f.a->State(), start) << "the setup did not reach its state";
        // A fade is recognised below by the enabled hover timer. One left over from the setup
        // would make a Fade row pass, or a None row fail, whatever the input did.
        ASSERT_FALSE(f.a->HoverTimer()->Enabled()) << "a fade is still running after the setup";
        // The baselines are taken after the setup and before the input. Clear() then drops the
        // events that the setup fired, so the log holds only what this row's input causes.
        const bool checked = f.a->Checked();
        const int paints = f.a->Paints;
        const std::vector<plat::Pixel> box = f.Box(f.a);
        f.Clear();

        Apply(f, row.input);

        EXPECT_EQ(f.a->State(), row.next);
        EXPECT_EQ(f.a->Paints - paints, row.paints);
        EXPECT_EQ(f.a->Checked(), row.toggles ? !checked : checked);
        EXPECT_EQ(f.Events("A"), Split(row.events, "A"));
        // The timer and the bitmap are checked against the same condition, so a fade must have
        // both, and a state reached without a fade must have neither left over.
        EXPECT_EQ(f.a->HoverTimer()->Enabled(), row.effect == Effect::Fade);
        EXPECT_EQ(f.a->HoverBitmap() != nullptr, row.effect == Effect::Fade);
        // LookFor maps the state to what is drawn, and several states may share one look:
        // stFocused, for example, is drawn like hover. This is why the looks are compared and the
        // state is checked separately above.
        if (row.effect == Effect::Repaint) {
            EXPECT_EQ(Name(f.BoxLook(f.a)), Name(LookFor(row.next)));
        } else if (row.paints > 0) {
            // A toggle repainted the pressed look with its new check; the fade has not begun.
            EXPECT_EQ(Name(f.BoxLook(f.a)), Name(Shown::Down));
        } else {
            EXPECT_EQ(f.Box(f.a), box) << "the box changed without a repaint";
        }
        // TabStop follows the value written even when the state does not change. Writing false to
        // an already disabled A expects no repaint, yet TabStop must be false.
        if (row.input == Input::EnableTrue || row.input == Input::EnableFalse) {
            EXPECT_EQ(f.a->TabStop(), row.input == Input::EnableTrue);
        }
        EXPECT_TRUE(f.app.Errors.empty());
    }
}

// ---- Event orders -------------------------------------------------------------------------------

// Radio buttons R and S on one form. R was clicked (checked, its shadow running), then S (which
// cleared R): R is unchecked, S checked, and R's first shadow still shows.
struct RadioPair : ControlForm {
    // The last argument makes these two radio buttons, so checking one clears its sibling on the
    // same form.
    ProbeOrbel* r = Add(form, "R", 10, 10, true);
    ProbeOrbel* s = Add(form, "S", 10, 40, true);
    // Holds the id of R's first popup, read after S was clicked, so it also shows that clearing R
    // left its shadow alone. An id of 0 means that there is no popup.
    plat::WindowId oldShadow = 0;
    RadioPair() {
        Show();
        Click(r);
        Click(s);
        oldShadow = PopupId(r);
    }
};

TEST(EventOrder, PointerClickCheckingARadioWithACheckedSiblingAndARunningShadow) {
    RadioPair f;
    ASSERT_FALSE(f.r->Checked());
    ASSERT_TRUE(f.s->Checked());
    ASSERT_TRUE(f.r->ShadowTimer()->Enabled());
    // The pointer moves to R before Clear(), so S's leave and R's enter stay out of the log, which
    // then begins with the press.
    f.Over(f.r);
    f.Clear();

    f.Press(f.r);
    // S loses the focus (focused -> normal), R keeps its hover through the focus, then goes down.
    EXPECT_EQ(f.log, (Log{"S.Paint", "R.Paint", "R.OnMouseDown"}));
    EXPECT_TRUE(f.r->Focused());
    EXPECT_EQ(f.r->State(), stDown);
    f.Clear();

    f.Release(f.r);
    // The sibling comes first: S is cleared, painted and reported before R paints its new check.
    // OnClick falls between R's two OnChange, and the old shadow is stopped only after the second
    // one.
    EXPECT_EQ(f.log, (Log{"S.Paint", "S.OnChange", "R.Paint", "R.OnChange", "R.OnClick", "R.OnChange",
                          "R.OnStopShadow", "R.OnMouseUp"}));
    const auto& snaps = f.rec.Snapshots;
    // Snapshots are taken for events but not for paints, so the eight log entries give six: 0 is
    // S.OnChange, 1 R.OnChange, 2 R.OnClick, 3 the second R.OnChange, 4 R.OnStopShadow and 5
    // R.OnMouseUp.
    ASSERT_EQ(snaps.size(), 6u);
    EXPECT_FALSE(snaps[0].second.checked) << "S is cleared before its OnChange";
    EXPECT_TRUE(snaps[1].second.checked) << "R's flag is stored before its first OnChange";
    EXPECT_EQ(snaps[1].second.state, stDown);
    EXPECT_EQ(snaps[2].second.state, stHover) << "R is hovered by its OnClick";
    EXPECT_TRUE(snaps[2].second.fading) << "... and its fade has started";
    EXPECT_EQ(snaps[3].second.shadow, f.oldShadow) << "the old shadow still runs at the second OnChange";
    EXPECT_EQ(snaps[4].second.shadow, 0u) << "OnStopShadow comes after the old popup closed";
    EXPECT_FALSE(snaps[4].second.shadowing);
    EXPECT_TRUE(snaps[5].second.shadowing) << "the new shadow runs by OnMouseUp";
    EXPECT_NE(snaps[5].second.shadow, 0u);
    EXPECT_NE(snaps[5].second.shadow, f.oldShadow);
    // The backend still finds a popup after it was destroyed, so the old id can be looked up here
    // and its destroyed flag read.
    EXPECT_TRUE(f.app.Backend->FindPopup(f.oldShadow)->destroyed);
    EXPECT_EQ(f.app.Backend->LivePopups(), 2) << "R's new popup and S's";
    EXPECT_EQ(f.r->ShadowAlpha(), 255);
}

TEST(EventOrder, SpaceCheckingARadioWithACheckedSiblingAndARunningShadow) {
    RadioPair f;
    f.Tap(VK_UP);  // the focus moves from S to R, its neighbour
    ASSERT_TRUE(f.r->Focused());
    ASSERT_EQ(f.r->State(), stFocused);
    f.Clear();

    f.KeyDown(VK_SPACE);
    EXPECT_EQ(f.log, (Log{"R.Paint", "R.OnKeyDown"}));
    f.Clear();

    f.KeyUp(VK_SPACE);
    // Completion by key runs in another order than completion by pointer. Both OnChange come
    // first, with a paint for the focused look between them, then the old shadow stops, and
    // OnClick comes last before OnKeyUp. Code that merges the two paths would break one of these
    // logs.
    EXPECT_EQ(f.log, (Log{"S.Paint", "S.OnChange", "R.Paint", "R.OnChange", "R.Paint", "R.OnChange", "R.OnStopShadow",
                          "R.OnClick", "R.OnKeyUp"}));
    const auto& snaps = f.rec.Snapshots;
    // Nine log entries less three paints leave six snapshots, so index 2 is R's second OnChange
    // and index 4 is R.OnClick.
    ASSERT_EQ(snaps.size(), 6u);
    EXPECT_EQ(snaps[2].second.state, stFocused) << "R is focused by its second OnChange";
    EXPECT_EQ(snaps[2].second.shadow, f.oldShadow);
    EXPECT_TRUE(snaps[4].second.shadowing) << "the new shadow starts before OnClick";
    EXPECT_NE(snaps[4].second.shadow, f.oldShadow);
    EXPECT_FALSE(f.r->HoverTimer()->Enabled()) << "a key completion does not fade";
    EXPECT_TRUE(f.r->Checked());
    EXPECT_FALSE(f.s->Checked());
}

// A checked radio stays checked when it is clicked again, so the release stores no new flag: S is
// not painted for it, and only the one OnChange after OnClick fires. Settle() first lets the
// shadows from the fixture run out, otherwise an OnStopShadow would appear in the log. The click
// still starts a new shadow.
TEST(EventOrder, ClickingTheCheckedRadioAgainFiresOnceWithoutSetChecked) {
    RadioPair f;
    f.Settle();
    f.Over(f.s);
    f.Clear();
    f.Click(f.s);
    EXPECT_TRUE(f.s->Checked());
    EXPECT_EQ(f.log, (Log{"S.Paint", "S.OnMouseDown", "S.OnClick", "S.OnChange", "S.OnMouseUp"}));
    EXPECT_TRUE(f.s->ShadowTimer()->Enabled());
}

// ---- Disabled controls --------------------------------------------------------------------------

TEST(Disabled, PointerAndKeysFireTheirEventsAndChangeNothing) {
    TwoControls f;
    f.a->SetEnabled(false);
    f.Tap(VK_TAB);  // B
    f.Tap(VK_UP);   // the arrow reaches A although it is no tab stop
    ASSERT_TRUE(f.a->Focused());
    const int paints = f.a->Paints;
    const std::vector<plat::Pixel> box = f.Box(f.a);
    f.Clear();

    f.Over(f.a);
    f.Press(f.a);
    EXPECT_TRUE(f.Events("A") == Events{"A.OnMouseEnter"}) << "a press fires nothing";
    f.Release(f.a);
    f.Click(f.a, mbRight);
    f.Tap(VK_SPACE);
    f.Tap(VK_RETURN);
    f.Tap('X');
    f.Away();
    f.Settle();
    // Ten events: one enter, one mouse-up for the left release and one for the right click, three
    // key-down and key-up pairs, and one leave. Neither button press adds an OnMouseDown.
    EXPECT_EQ(f.Events("A"), (Events{"A.OnMouseEnter", "A.OnMouseUp", "A.OnMouseUp", "A.OnKeyDown", "A.OnKeyUp",
                                     "A.OnKeyDown", "A.OnKeyUp", "A.OnKeyDown", "A.OnKeyUp", "A.OnMouseLeave"}));
    EXPECT_EQ(f.a->State(), stDisabled);
    EXPECT_FALSE(f.a->Checked());
    EXPECT_EQ(f.a->Paints, paints);
    EXPECT_EQ(f.Box(f.a), box);
    EXPECT_EQ(f.app.Backend->LivePopups(), 0);
    EXPECT_EQ(f.app.Backend->Popups().size(), 0u) << "no completed press, no shadow";
}

// With A disabled, B is the only tab stop, so Tab and Shift+Tab both come round to B again. The
// arrows go by the controls of the parent and not by TabStop, so Down wraps from B to A.
TEST(Disabled, APressDoesNotTakeTheFocusAndTabSkipsIt) {
    TwoControls f;
    f.a->SetEnabled(false);
    f.Tap(VK_TAB);
    ASSERT_TRUE(f.b->Focused());
    f.Over(f.a);
    f.Press(f.a);
    f.Release(f.a);
    EXPECT_TRUE(f.b->Focused()) << "the focus stays where it was";
    EXPECT_EQ(f.b->State(), stFocused);
    for (int i = 0; i < 3; ++i) {
        f.Tap(VK_TAB);
        EXPECT_TRUE(f.b->Focused()) << "Tab never lands on the disabled control";
    }
    f.Tap(VK_TAB, plat::ssShift);
    EXPECT_TRUE(f.b->Focused());
    f.Tap(VK_DOWN);
    EXPECT_TRUE(f.a->Focused()) << "the arrows wrap within the parent onto it";
    EXPECT_EQ(f.a->State(), stDisabled);
    EXPECT_EQ(f.b->State(), stNormal);
}

// ---- Double clicks ------------------------------------------------------------------------------

struct SecondClick {
    // The delay and the horizontal offset apply to the second click, measured from the first at
    // (5, 9). The button is used for both clicks, so the right and middle cases are pairs of the
    // same button.
    const char* what;
    plat::TimeMs delay;
    int dx;
    TMouseButton button;
    bool isDouble;
};

TEST(DoubleClick, OnlyTwoLeftPressesCloseInTimeAndPlaceMakeOne) {
    // Both limits are inclusive: 500 ms and 2 px still make a double click, while 501 ms and 3 px
    // do not.
    const SecondClick cases[] = {
        {"at once", 0, 0, mbLeft, true},
        {"500 ms later", 500, 0, mbLeft, true},
        {"501 ms later", 501, 0, mbLeft, false},
        {"2 px away", 0, 2, mbLeft, true},
        {"3 px away", 0, 3, mbLeft, false},
        {"right button", 0, 0, mbRight, false},
        {"middle button", 0, 0, mbMiddle, false},
    };
    for (const SecondClick& c : cases) {
        SCOPED_TRACE(c.what);
        TwoControls f;
        f.app.Click(f.a, 5, 9, c.button);
        f.app.JumpBy(c.delay);
        f.app.Click(f.a, 5 + c.dx, 9, c.button);
        const Events ev = f.Events("A");
        EXPECT_EQ(std::count(ev.begin(), ev.end(), "A.OnDblClick"), c.isDouble ? 1 : 0);
        // A starts unchecked and two completed clicks bring it back to unchecked. A second press
        // swallowed by the double click would leave it checked and give only one OnClick.
        EXPECT_FALSE(f.a->Checked()) << "both presses toggle, double or not";
        EXPECT_EQ(std::count(ev.begin(), ev.end(), "A.OnClick"), 2);
    }
}

TEST(DoubleClick, OnACheckBoxTogglesTwiceAndFiresOnDblClickBeforeTheSecondPress) {
    TwoControls f;
    f.Over(f.a);
    f.Clear();
    f.Click(f.a);
    f.Click(f.a);
    // OnDblClick is an extra event ahead of the second OnMouseDown and replaces nothing. The
    // second completion also stops the shadow of the first, so OnStopShadow appears only in the
    // second half.
    EXPECT_EQ(f.Events(), (Events{"A.OnMouseDown", "A.OnChange", "A.OnClick", "A.OnChange", "A.OnMouseUp",
                                  "A.OnDblClick", "A.OnMouseDown", "A.OnChange", "A.OnClick", "A.OnChange",
                                  "A.OnStopShadow", "A.OnMouseUp"}));
    EXPECT_FALSE(f.a->Checked());
    f.Clear();
    f.Click(f.a);  // a third press is no second double click
    EXPECT_EQ(f.Events().front(), "A.OnMouseDown");
    EXPECT_TRUE(f.a->Checked());
}

// The first click checks the radio and fires OnChange before and after OnClick. The second finds
// it already checked and fires only the later OnChange, yet it still closes the first popup and
// opens another with a new id.
TEST(DoubleClick, OnAnUncheckedRadioChecksOnceAndRestartsTheShadow) {
    ControlForm f;
    ProbeOrbel* r = f.Add(f.form, "R", 10, 10, true);
    f.Show();
    f.Over(r);
    f.Clear();
    f.Click(r);
    const plat::WindowId first = PopupId(r);
    ASSERT_NE(first, 0u);
    f.Click(r);
    EXPECT_EQ(f.Events(), (Events{"R.OnMouseDown", "R.OnChange", "R.OnClick", "R.OnChange", "R.OnMouseUp",
                                  "R.OnDblClick", "R.OnMouseDown", "R.OnClick", "R.OnChange", "R.OnStopShadow",
                                  "R.OnMouseUp"}));
    EXPECT_TRUE(r->Checked());
    EXPECT_NE(PopupId(r), 0u);
    EXPECT_NE(PopupId(r), first);
    EXPECT_TRUE(f.app.Backend->FindPopup(first)->destroyed);
    EXPECT_EQ(f.app.Backend->LivePopups(), 1);
}

TEST(Buttons, EveryButtonTogglesACheckBox) {
    for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
        TwoControls f;
        f.Click(f.a, b);
        EXPECT_TRUE(f.a->Checked());
        EXPECT_EQ(f.a->State(), stHover);
        EXPECT_TRUE(f.a->Focused()) << "every press asks for the focus";
        EXPECT_EQ(f.Events("A"), (Events{"A.OnMouseEnter", "A.OnMouseDown", "A.OnChange", "A.OnClick", "A.OnChange",
                                         "A.OnMouseUp"}));
    }
}

// ---- Capture and leaving ------------------------------------------------------------------------

TEST(Capture, ReleasingOffTheControlTogglesNothing) {
    TwoControls f;
    f.Over(f.a);
    f.Press(f.a);
    f.Away();
    EXPECT_EQ(f.a->State(), stFocused) << "the press gave it the focus";
    // The left press gave A the capture, so this release over the form is delivered to A and fires
    // its OnMouseUp. The leave had already moved A out of stDown, so there is no press left to
    // complete.
    f.app.Button(f.form, 290, 130, false);  // released over the form
    EXPECT_FALSE(f.a->Checked());
    EXPECT_EQ(f.a->State(), stFocused);
    EXPECT_EQ(f.Events("A"), (Events{"A.OnMouseEnter", "A.OnMouseDown", "A.OnMouseLeave", "A.OnMouseUp"}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(f.app.Backend->Popups().size(), 0u);
}

// Coming back does not restore the press. The leave moved A to stFocused, the enter moves it to
// stHover, and a release toggles only from stDown.
TEST(Capture, ComingBackWhileHeldHoversAndTheReleaseTogglesNothing) {
    TwoControls f;
    f.Over(f.a);
    f.Press(f.a);
    f.Away();
    f.Over(f.a);
    EXPECT_EQ(f.a->State(), stHover);
    EXPECT_TRUE(f.a->HoverTimer()->Enabled());
    f.Release(f.a);
    EXPECT_FALSE(f.a->Checked());
    EXPECT_EQ(f.Events("A"),
              (Events{"A.OnMouseEnter", "A.OnMouseDown", "A.OnMouseLeave", "A.OnMouseEnter", "A.OnMouseUp"}));
}

TEST(Capture, OtherControlsHearNothingWhileTheButtonIsHeld) {
    TwoControls f;
    f.Over(f.a);
    f.Press(f.a);
    f.Over(f.b);
    // B is under the pointer, but neither the move nor the release is reported to it. The Away()
    // and Over() that follow make a new enter, which B hears because the release ended the
    // capture.
    f.app.Button(f.b, 5, 9, false);  // the release still goes to A, which holds the capture
    EXPECT_EQ(f.Events("B"), Events{});
    EXPECT_EQ(f.b->State(), stNormal);
    EXPECT_EQ(f.Events("A").back(), "A.OnMouseUp");
    EXPECT_FALSE(f.a->Checked());
    f.Away();
    f.Over(f.b);
    EXPECT_EQ(f.b->State(), stHover) << "tracking is back to normal after the release";
}

// Leaving the window must count as a leave even though no other control of the form is entered.
// The focused run ends in stFocused, which is drawn like hover, so its box keeps that look while
// the unfocused one returns to normal.
TEST(Capture, LeavingForAnotherProgramsWindowIsALeave) {
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "unfocused");
        TwoControls f;
        if (focused) f.Tap(VK_TAB);
        f.Over(f.a);
        f.Clear();
        f.app.LeaveWindow(f.form);
        EXPECT_EQ(f.Events("A"), Events{"A.OnMouseLeave"});
        EXPECT_EQ(f.a->State(), focused ? stFocused : stNormal);
        EXPECT_EQ(Name(f.BoxLook(f.a)), Name(focused ? Shown::Hover : Shown::Normal));
    }
}

TEST(Capture, LeavingTheWindowWhilePressedCancelsThePress) {
    TwoControls f;
    f.Over(f.a);
    f.Press(f.a);
    f.app.LeaveWindow(f.form);
    EXPECT_EQ(f.a->State(), stFocused);
    f.app.Button(f.form, -30, -30, false);  // released outside, still delivered to the capture
    EXPECT_FALSE(f.a->Checked());
    EXPECT_EQ(f.a->State(), stFocused);
    EXPECT_EQ(f.Events("A"), (Events{"A.OnMouseEnter", "A.OnMouseDown", "A.OnMouseLeave", "A.OnMouseUp"}));
}

// A move and the press right behind it, queued up while the program was busy and so handled
// with no idle turn between them, are heard as when a person moves first and presses later: A's
// leave and B's enter come before the press (not between press and release, where the enter
// would undo the press), and the release toggles B.
TEST(Capture, AClickQueuedRightBehindAMoveIsHeardAsAfterAPause) {
    // Indexed by the bool of the loop: [0] holds the events of the click made after a pause, [1]
    // those of the queued one.
    std::vector<std::string> heard[2];
    for (const bool queued : {false, true}) {
        TwoControls f;
        f.Over(f.a);
        f.Clear();
        if (queued) {
            // Inject() only queues the event. The move and the press therefore wait together and
            // are handled in one Process() call, where f.Click() lets the program take them one by
            // one.
            f.app.Backend->Inject(f.app.Motion(f.b, 5, 9));
            f.app.Backend->Inject(f.app.ButtonEvent(f.b, 5, 9, true));
            f.app.Process();
            f.Release(f.b);
        } else {
            f.Click(f.b);
        }
        EXPECT_TRUE(f.b->Checked()) << (queued ? "queued" : "paused");
        EXPECT_EQ(f.b->State(), stHover);
        EXPECT_EQ(f.a->State(), stNormal);
        EXPECT_EQ(GetCapture(), nullptr);
        heard[queued] = f.Events();
    }
    EXPECT_EQ(heard[true], heard[false]);
}

// ---- Keys, buttons and Enabled ------------------------------------------------------------------

TEST(Keys, HoldingSpaceRepeatsKeyDownAndChangesTheStateOnce) {
    TwoControls f;
    f.Tap(VK_TAB);
    f.Clear();
    const int paints = f.a->Paints;
    f.KeyDown(VK_SPACE);
    // The first key-down moves A to stDown and paints it. The five repeats find it there already
    // and only fire OnKeyDown, which gives six OnKeyDown, one paint and, after the key-up, one
    // OnClick.
    for (int i = 0; i < 5; ++i) f.KeyDown(VK_SPACE, true);
    EXPECT_EQ(f.a->Paints - paints, 1);
    EXPECT_EQ(f.a->State(), stDown);
    f.KeyUp(VK_SPACE);
    EXPECT_TRUE(f.a->Checked());
    const Events ev = f.Events("A");
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "A.OnKeyDown"), 6);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "A.OnClick"), 1);
}

// Button and key share the one stDown state, so whichever is released first completes the press.
// Space does so here and leaves A in stFocused, and the later button release finds nothing to
// complete. A goes back to hover only after a real leave and enter, as the last lines show.
TEST(Keys, SpaceCompletesAPressThatAButtonBegan) {
    TwoControls f;
    f.Over(f.a);
    f.Press(f.a);
    f.Tap(VK_SPACE);
    EXPECT_TRUE(f.a->Checked());
    EXPECT_EQ(f.a->State(), stFocused);
    f.Clear();
    f.Release(f.a);
    EXPECT_EQ(f.Events(), Events{"A.OnMouseUp"});
    EXPECT_TRUE(f.a->Checked());
    EXPECT_EQ(f.a->State(), stFocused) << "completed by key while the pointer rests on it";
    f.app.MoveTo(f.a, 60, 12);
    EXPECT_EQ(f.a->State(), stFocused) << "moving within the control is no entering";
    f.Away();
    f.Over(f.a);
    EXPECT_EQ(f.a->State(), stHover);
}

// The mirror case: the button press finds A already down, and its release completes the press and
// ends in stHover. The key-up of Space then comes outside stDown and fires only OnKeyUp, so the
// check is not toggled back.
TEST(Keys, AButtonCompletesAPressThatSpaceBegan) {
    TwoControls f;
    f.Tap(VK_TAB);
    f.Over(f.a);
    f.KeyDown(VK_SPACE);
    ASSERT_EQ(f.a->State(), stDown);
    f.Click(f.a);
    EXPECT_TRUE(f.a->Checked());
    EXPECT_EQ(f.a->State(), stHover);
    f.Clear();
    f.KeyUp(VK_SPACE);
    EXPECT_EQ(f.Events(), Events{"A.OnKeyUp"});
    EXPECT_TRUE(f.a->Checked());
}

// The form takes the key-downs of Tab and the arrows; their key-ups reach the control that has
// the focus by then.
TEST(Keys, TabAndArrowKeyDownsNeverReachTheControl) {
    TwoControls f;
    f.Tap(VK_TAB);
    f.Tap(VK_DOWN);
    f.Tap(VK_UP);
    f.Tap(VK_TAB);
    // One key-up for each tap, sent to the control that was just given the focus: Tab to A, Down
    // to B, Up to A, Tab to B.
    EXPECT_EQ(f.Events(), (Events{"A.OnKeyUp", "B.OnKeyUp", "A.OnKeyUp", "B.OnKeyUp"}));
}

TEST(Keys, KeysSentWithAltHeldReachTheControlToo) {
    TwoControls f;
    f.Tap(VK_TAB);
    f.Clear();
    f.app.Key(f.form, VK_SPACE, true, plat::ssAlt);
    EXPECT_EQ(f.a->State(), stDown);
    f.app.Key(f.form, VK_SPACE, false, plat::ssAlt);
    EXPECT_TRUE(f.a->Checked());
    EXPECT_EQ(f.Events(), (Events{"A.OnKeyDown", "A.OnChange", "A.OnChange", "A.OnClick", "A.OnKeyUp"}));
}

// Without the capture A hears the leave as soon as the pointer moves to B, which ends its press. B
// then gets the release without ever having been down, so neither control toggles.
TEST(Buttons, OnlyTheLeftButtonCapturesThePointer) {
    for (TMouseButton b : {mbRight, mbMiddle}) {
        TwoControls f;
        f.Over(f.a);
        f.Press(f.a, b);
        EXPECT_EQ(GetCapture(), nullptr);
        f.Over(f.b);
        EXPECT_EQ(f.b->State(), stHover) << "B hears the pointer while the button is held";
        f.app.Button(f.b, 5, 9, false, b);
        EXPECT_EQ(f.Events("A"), (Events{"A.OnMouseEnter", "A.OnMouseDown", "A.OnMouseLeave"}));
        EXPECT_EQ(f.Events("B"), (Events{"B.OnMouseEnter", "B.OnMouseUp"}));
        EXPECT_FALSE(f.a->Checked());
        EXPECT_FALSE(f.b->Checked());
    }
}

TEST(Enabled, EveryWriteSetsTabStopAndOnlyAChangeOfStateRepaints) {
    TwoControls f;
    // TabStop is first set to the opposite value, so the write of Enabled := true has something
    // visible to correct while the state stays stNormal. The same trick comes before the second
    // Enabled := false, which must reset TabStop without adding to the single repaint.
    f.a->SetTabStop(false);
    const int paints = f.a->Paints;
    f.a->SetEnabled(true);
    EXPECT_TRUE(f.a->TabStop());
    EXPECT_EQ(f.a->Paints, paints) << "stNormal stays stNormal";
    f.a->SetEnabled(false);
    f.a->SetTabStop(true);
    f.a->SetEnabled(false);
    EXPECT_FALSE(f.a->TabStop());
    EXPECT_EQ(f.a->Paints, paints + 1);
    // Window creation sets TabStop from Enabled again.
    f.b->SetTabStop(false);
    f.b->RecreateWnd();
    EXPECT_TRUE(f.b->TabStop());
    f.a->RecreateWnd();
    EXPECT_FALSE(f.a->TabStop());
    EXPECT_EQ(f.a->State(), stDisabled);
}

// ---- Focus --------------------------------------------------------------------------------------

TEST(Focus, ArrivingWhileHoveredKeepsHoverAndLeavingThenShowsFocused) {
    TwoControls f;
    f.Over(f.a);
    f.Settle();
    f.Tap(VK_TAB);
    EXPECT_TRUE(f.a->Focused());
    EXPECT_EQ(f.a->State(), stHover);
    f.Away();
    EXPECT_EQ(f.a->State(), stFocused);
    EXPECT_EQ(Name(f.BoxLook(f.a)), Name(Shown::Hover)) << "focused looks hovered, at once";
}

// Losing the focus takes A out of stFocused or stDown but not out of hover. The focus does count
// at the next leave: without it A ends in stNormal, where a focused control would end in
// stFocused.
TEST(Focus, LostWhileHoveredKeepsHover) {
    TwoControls f;
    f.Tap(VK_TAB);
    f.Over(f.a);
    f.Settle();
    f.Tap(VK_TAB);
    EXPECT_TRUE(f.b->Focused());
    EXPECT_EQ(f.a->State(), stHover);
    f.Away();
    EXPECT_EQ(f.a->State(), stNormal);
}

TEST(Focus, WindowDeactivationAndReactivation) {
    TwoControls f;
    f.Tap(VK_TAB);
    f.Tap(VK_TAB);
    ASSERT_TRUE(f.b->Focused());
    f.app.Activate(f.form, false);
    EXPECT_FALSE(f.b->Focused());
    EXPECT_EQ(f.b->State(), stNormal);
    EXPECT_EQ(Name(f.BoxLook(f.b)), Name(Shown::Normal));
    f.app.Activate(f.form, true);
    EXPECT_TRUE(f.b->Focused()) << "the focus returns to the control that had it";
    EXPECT_EQ(f.b->State(), stFocused);
    EXPECT_EQ(f.a->State(), stNormal);
}

TEST(Focus, TabAndShiftTabCrossContainersArrowsWrapWithinAParent) {
    ControlForm f;
    ProbeOrbel* a = f.Add(f.form, "A", 10, 10);
    ProbeOrbel* b = f.Add(f.form, "B", 10, 40);
    TGroupBox* g = f.AddGroup("G", 150, 10, 140, 110);
    ProbeOrbel* c = f.Add(g, "C", 10, 20, true);
    ProbeOrbel* d = f.Add(g, "D", 10, 45, true);
    ProbeOrbel* e = f.Add(g, "E", 10, 70, true);
    f.Show();
    // Returns the tag of the focused control, or "none", so a step on which the focus gets lost
    // shows up in the collected string and does not go unnoticed.
    auto focused = [&] {
        for (ProbeOrbel* o : {a, b, c, d, e})
            if (o->Focused()) return o->Tag;
        return std::string("none");
    };
    std::string order;
    for (int i = 0; i < 6; ++i) {
        f.Tap(VK_TAB);
        order += focused();
    }
    // Tab runs through the form and on into the group box, and the sixth tap wraps from E to A.
    // Shift+Tab then goes back from A by way of E, D and C.
    EXPECT_EQ(order, "ABCDEA");
    order.clear();
    for (int i = 0; i < 3; ++i) {
        f.Tap(VK_TAB, plat::ssShift);
        order += focused();
    }
    EXPECT_EQ(order, "EDC");
    order.clear();
    for (uint16_t k : {VK_DOWN, VK_DOWN, VK_DOWN, plat::VK_RIGHT, VK_UP, plat::VK_LEFT}) {
        f.Tap(k);
        order += focused();
    }
    // The arrows start at C and stay inside the group box: Down to D, Down to E, Down wraps to C,
    // Right goes to D like Down, Up returns to C, and Left wraps back to E like Up. A and B are
    // never reached.
    EXPECT_EQ(order, "DECDCE");
    const Events ev = f.Events();
    EXPECT_TRUE(std::none_of(ev.begin(), ev.end(), [](const std::string& entry) { return entry.ends_with("OnKeyDown"); }))
        << "navigation keys reach no control's OnKeyDown";
    EXPECT_FALSE(c->Checked()) << "moving the focus checks nothing";
}

// ---- Exceptions from handlers -------------------------------------------------------------------

// How the sequence under test is started.
enum class Start { Press, Click, Space };

struct Throwing {
    const char* event;   // the handler that throws, on its first call
    Start start;
    CheckState state;    // where the control stays
    bool checked;
    bool shadow;         // a new shadow was started before the handler threw
    const char* events;  // what fired, in order
};

TEST(Exceptions, AHandlerThatThrowsEndsTheSequenceAndTheLoopGoesOn) {
    // What was done before the throw stays, and what would have followed does not happen. An
    // OnChange that throws on a click finds the check stored but A still in stDown. An OnClick
    // that throws leaves no shadow on the pointer path, where the shadow starts later, but leaves
    // one on the key path, where it starts before OnClick.
    const Throwing cases[] = {
        {"OnMouseDown", Start::Press, stDown, false, false, "OnMouseDown"},
        {"OnChange", Start::Click, stDown, true, false, "OnMouseDown OnChange"},
        {"OnClick", Start::Click, stHover, true, false, "OnMouseDown OnChange OnClick"},
        {"OnStopShadow", Start::Click, stHover, true, false, "OnMouseDown OnChange OnClick OnChange OnStopShadow"},
        {"OnChange", Start::Space, stDown, true, false, "OnKeyDown OnChange"},
        {"OnStopShadow", Start::Space, stFocused, true, false, "OnKeyDown OnChange OnChange OnStopShadow"},
        {"OnClick", Start::Space, stFocused, true, true, "OnKeyDown OnChange OnChange OnClick"},
    };
    for (const Throwing& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + std::to_string(static_cast<int>(c.start)));
        TwoControls f;
        if (c.start == Start::Space) f.Tap(VK_TAB);
        f.Over(f.a);
        f.Settle();
        plat::WindowId oldShadow = 0;
        // OnStopShadow fires during a completion only if an earlier shadow is still running, so
        // one is made first. The pointer path uses the right button for it, which keeps the left
        // click under test from becoming a double click. Wrapping in string_view compares the
        // text, where two char pointers would compare addresses.
        if (std::string_view(c.event) == "OnStopShadow") {
            // A first completion leaves a shadow running; the program clears the check again.
            if (c.start == Start::Space) f.Tap(VK_SPACE);
            else f.Click(f.a, mbRight);
            // Clearing the check makes the completion under test set it again, so these rows
            // expect checked to be true like the others.
            f.a->SetChecked(false);
            oldShadow = PopupId(f.a);
            ASSERT_NE(oldShadow, 0u);
        }
        f.Clear();
        // The hook throws only once. The flag is cleared before the throw, because nothing after
        // it runs, and later events with the same name, including B's in the second half, pass
        // normally.
        bool armed = true;
        f.rec.Hook = [&](TObject*, std::string_view event) {
            if (armed && event == c.event) {
                armed = false;
                throw EInvalidOperation("handler failed");
            }
        };
        switch (c.start) {
        case Start::Press: f.Press(f.a); break;
        case Start::Click: f.Click(f.a); break;
        case Start::Space: f.Tap(VK_SPACE); break;
        }

        // The exception ends the handler's sequence but not the loop: its message is collected in
        // Errors, and the injecting call returns normally.
        EXPECT_EQ(f.app.Errors, std::vector<std::string>{"handler failed"});
        EXPECT_EQ(f.a->State(), c.state);
        EXPECT_EQ(f.a->Checked(), c.checked);
        EXPECT_EQ(f.Events("A"), Split(c.events, "A"));
        EXPECT_EQ(f.a->ShadowWnd() != nullptr, c.shadow);
        EXPECT_EQ(f.a->ShadowTimer()->Enabled(), c.shadow);
        // When OnStopShadow throws, the old popup is already closed and the new one not yet
        // opened, so no popup is left.
        EXPECT_EQ(f.app.Backend->LivePopups(), c.shadow ? 1 : 0);
        if (oldShadow) {
            EXPECT_TRUE(f.app.Backend->FindPopup(oldShadow)->destroyed);
        }

        // The loop goes on: the next input is handled as usual.
        f.Clear();
        // Ends whatever the failed sequence left behind. After Start::Press the left button is
        // still held and A has the capture, so without this release B would hear nothing of the
        // click that follows.
        f.Away();
        f.app.Button(f.form, 290, 130, false);
        f.Over(f.b);
        f.Click(f.b);
        EXPECT_TRUE(f.b->Checked());
        EXPECT_TRUE(f.app.Errors.empty());
        f.Settle();
        EXPECT_EQ(f.app.Backend->LivePopups(), 0);
    }
}

// This time the shadow ends by its own timer and not by a second completion. The timer must be off
// although its handler threw, or the same error would be reported again on later ticks. The exact
// Errors list and the empty deadline check both rule that out.
TEST(Exceptions, AThrowingTimerHandlerIsShownAndTheTimerStaysOff) {
    TwoControls f;
    f.Click(f.a);
    f.rec.Hook = [](TObject*, std::string_view event) {
        if (event == "OnStopShadow") throw EInvalidOperation("stop failed");
    };
    f.Settle();
    EXPECT_EQ(f.app.Errors, std::vector<std::string>{"stop failed"});
    EXPECT_FALSE(f.a->ShadowTimer()->Enabled());
    EXPECT_EQ(f.app.Backend->LivePopups(), 0);
    EXPECT_FALSE(plat::WS().NextDeadline().has_value()) << "no timer left running";
}

TEST(Exceptions, EnterAndLeaveHandlersThatThrowAreShownAfterTheStateChanged) {
    TwoControls f;
    f.rec.Hook = [](TObject*, std::string_view event) {
        // The event name is used as the message, so the Errors list also shows which handlers
        // threw and in what order.
        if (event == "OnMouseEnter" || event == "OnMouseLeave") throw EInvalidOperation(std::string(event));
    };
    f.Over(f.a);
    EXPECT_EQ(f.a->State(), stHover);
    EXPECT_TRUE(f.a->HoverTimer()->Enabled());
    // Long enough for the hover fade to finish, so the box must show the full hover look although
    // the enter handler threw.
    f.app.RunFor(300);
    EXPECT_EQ(f.BoxLook(f.a), Shown::Hover) << "the loop went on painting and presenting";
    f.Away();
    EXPECT_EQ(f.a->State(), stNormal);
    EXPECT_EQ(f.BoxLook(f.a), Shown::Normal);
    EXPECT_EQ(f.app.Errors, (std::vector<std::string>{"OnMouseEnter", "OnMouseLeave"}));
}

// The pointer moves straight from A to B: A's leave handler throws, yet B is told it was entered.
TEST(Exceptions, AThrowingLeaveHandlerDoesNotCostTheNextControlItsEnter) {
    ControlForm f;
    ProbeOrbel* a = f.Add(f.form, "A", 10, 10);
    ProbeOrbel* b = f.Add(f.form, "B", 10, 29);  // right below A, no gap
    f.Show();
    f.rec.Hook = [a](TObject* sender, std::string_view event) {
        if (sender == a && event == "OnMouseLeave") throw EInvalidOperation("leave failed");
    };
    // A starts at y = 10 and B at y = 29, so A is 19 px high and its row 18 is form row 28. The
    // next move goes to B's row 0, form row 29, so the leave of A and the enter of B come from a
    // single move with no stretch of form between them.
    f.app.MoveTo(a, 5, 18);
    f.app.MoveTo(b, 5, 0);
    EXPECT_EQ(f.app.Errors, std::vector<std::string>{"leave failed"});
    EXPECT_EQ(a->State(), stNormal);
    EXPECT_EQ(b->State(), stHover);
    EXPECT_EQ(f.Events(), (Events{"A.OnMouseEnter", "A.OnMouseLeave", "B.OnMouseEnter"}));
}

// ---- Handlers that free their sender ------------------------------------------------------------

// Input for the freeing cases, by form coordinates: the control may be gone half-way.
void OverA(TwoControls& f) { f.app.MoveTo(f.form, 15, 19); }
// A lies at (10, 10), so form point (15, 19) is its inner point (5, 9). Addressing the form keeps
// the call valid after a handler has freed A, when f.a is null.
void ClickA(TwoControls& f, TMouseButton b = mbLeft) { f.app.Click(f.form, 15, 19, b); }

struct Freeing {
    const char* event;
    void (*input)(TwoControls&);
};

TEST(FreedSender, AHandlerMayFreeTheControlThatCalledIt) {
    // Some events appear more than once because they are reached by different paths. OnStopShadow
    // fires from its timer in the first case and from a second completion in the other. OnChange
    // and OnClick are tried by pointer and by Space, since the two paths continue differently
    // after those events.
    const Freeing cases[] = {
        {"OnMouseEnter", [](TwoControls& f) { OverA(f); }},
        {"OnMouseLeave", [](TwoControls& f) { OverA(f); f.Away(); }},
        {"OnMouseDown", [](TwoControls& f) { ClickA(f); }},
        {"OnChange", [](TwoControls& f) { ClickA(f); }},
        {"OnClick", [](TwoControls& f) { ClickA(f); }},
        {"OnMouseUp", [](TwoControls& f) { ClickA(f); }},
        {"OnDblClick", [](TwoControls& f) { ClickA(f); ClickA(f); }},
        {"OnStopShadow", [](TwoControls& f) { ClickA(f); f.Settle(); }},
        {"OnStopShadow", [](TwoControls& f) { ClickA(f); ClickA(f, mbRight); }},
        {"OnKeyDown", [](TwoControls& f) { f.Tap(VK_TAB); f.Tap(VK_SPACE); }},
        {"OnChange", [](TwoControls& f) { f.Tap(VK_TAB); f.Tap(VK_SPACE); }},
        {"OnClick", [](TwoControls& f) { f.Tap(VK_TAB); f.Tap(VK_SPACE); }},
        {"OnKeyUp", [](TwoControls& f) { f.Tap(VK_TAB); f.Tap(VK_SPACE); }},
    };
    for (const Freeing& c : cases) {
        SCOPED_TRACE(c.event);
        TwoControls f;
        // The tracker expires when the control is destroyed. It can still be asked once f.a is
        // null, and so proves that the hook really ran and freed A.
        const auto alive = f.a->Tracker();
        f.rec.Hook = [&](TObject* sender, std::string_view event) {
            // Setting f.a to null after the delete also disarms the hook: no later sender equals
            // it, so the control cannot be deleted twice.
            if (event == c.event && sender == f.a) {
                delete f.a;
                f.a = nullptr;
            }
        };
        c.input(f);
        f.Settle();
        EXPECT_TRUE(alive.expired()) << "the handler ran";
        // The log holds strings and not pointers, so A's events can still be read after A is gone.
        // Settle() has run by then, so a late timer event of the freed control would show up here
        // as well.
        EXPECT_EQ(f.Events("A").back(), "A." + std::string(c.event)) << "nothing fires after the freeing handler";
        EXPECT_TRUE(f.app.Errors.empty());
        EXPECT_EQ(f.app.Backend->LivePopups(), 0) << "the freed control's popup went with it";
        EXPECT_EQ(f.form->ControlCount(), 1);
        // The form goes on working.
        f.rec.Hook = nullptr;
        f.Click(f.b);
        f.Tap(VK_TAB);
        f.Settle();
        EXPECT_TRUE(f.b->Checked());
    }
}

// The same with a lambda bound straight to the event in place of the recorder: it frees the
// control, then still reads its own captures (they live until the call returns), and nothing of
// the freed control fires after it.
TEST(FreedSender, ALambdaHandlerMayFreeTheControlThatCalledIt) {
    const struct {
        const char* event;
        // A pointer to member picks the event to be replaced, so one loop can bind the lambda to
        // different events of the control.
        TNotifyEvent TOrbel::*field;
        void (*input)(TwoControls&);
    } cases[] = {
        {"OnClick", &TOrbel::OnClick, [](TwoControls& f) { ClickA(f); }},
        {"OnChange", &TOrbel::OnChange, [](TwoControls& f) { ClickA(f); }},
        {"OnClick", &TOrbel::OnClick, [](TwoControls& f) { f.Tap(VK_TAB); f.Tap(VK_SPACE); }},
        {"OnChange", &TOrbel::OnChange, [](TwoControls& f) { f.Tap(VK_TAB); f.Tap(VK_SPACE); }},
        {"OnMouseDown", &TOrbel::OnMouseDown, [](TwoControls& f) { ClickA(f); }},
        {"OnStopShadow", &TOrbel::OnStopShadow, [](TwoControls& f) { ClickA(f); f.Settle(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        TwoControls f;
        const auto alive = f.a->Tracker();
        std::vector<std::string> said;
        size_t logged = 0;  // A's events when the handler ran
        // This assignment replaces the recorder on the one event under test, so that event itself
        // is not logged and the count covers A's others. The 64 characters are more than common
        // string implementations store inline, so reading them after the delete touches both the
        // closure and its heap memory, which must outlive the control.
        f.a->*c.field = [&f, &said, &logged, words = std::string(64, 'w')](TObject* Sender) {
            logged = f.Events("A").size();
            delete Sender;
            f.a = nullptr;
            said.push_back(words);
        };
        c.input(f);
        f.Settle();
        EXPECT_TRUE(alive.expired()) << "the handler ran";
        EXPECT_EQ(said, std::vector<std::string>{std::string(64, 'w')});
        EXPECT_EQ(f.Events("A").size(), logged) << "nothing fires after the freeing handler";
        EXPECT_TRUE(f.app.Errors.empty());
        EXPECT_EQ(f.app.Backend->LivePopups(), 0);
        f.Click(f.b);
        EXPECT_TRUE(f.b->Checked());
    }
}

// The platform's OnEnter runs inside the focus request that a press or Tab makes.
struct Freer : TObject {
    // The victim is set to null after the delete, which tells the test that the handler ran and
    // turns a second call into a delete of null, which does nothing.
    TOrbel* victim = nullptr;
    void Free(TObject*) {
        delete victim;
        victim = nullptr;
    }
};

TEST(FreedSender, OnEnterMayFreeTheControlThatIsGettingTheFocus) {
    for (bool byTab : {false, true}) {
        SCOPED_TRACE(byTab ? "by Tab" : "by a press");
        TwoControls f;
        Freer freer;
        freer.victim = f.a;
        // Binds a method of another object, so unlike in the lambda test the handler's own data
        // does not belong to the control being freed.
        f.a->OnEnter = TNotifyEvent(&freer, &Freer::Free);
        if (byTab) f.Tap(VK_TAB);
        else ClickA(f);
        f.Settle();
        EXPECT_EQ(freer.victim, nullptr);
        EXPECT_EQ(f.form->ControlCount(), 1);
        // The press asks for the focus before it fires OnMouseDown, so freeing A inside that
        // request leaves only the earlier OnMouseEnter in the log. By Tab the pointer never came
        // near A, and the key-up that would have gone to it fires nothing, so the log stays empty.
        EXPECT_EQ(f.Events("A"), byTab ? Events{} : Events{"A.OnMouseEnter"});
        f.Tap(VK_TAB);
        EXPECT_TRUE(f.b->Focused());
    }
}

}  // namespace
