// The demo form under a long run of random input with a fixed seed: pointer moves, presses and
// releases of the three buttons, keys, window activation and clock steps. After every step the
// controls' invariants must hold; at the end, with everything released and the clock run out,
// nothing may be left over.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "app/Unit1.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

class Stress {
public:
    Stress() {
        app.Backend->KeepFrames = false;  // thousands of popups: count their frames, keep none
        app.app.CreateForm(form);
        app.Show(form);
        controls = {form->Orbel1, form->Orbel2, form->Orbel3, form->Orbel4,
                    form->Orbel5, form->Orbel6, form->Orbel7, form->Orbel8};
        targets = {form, form->GroupBox1};
        for (TOrbel* c : controls) targets.push_back(c);
    }

    // One random step; returns what it did, for the failure message.
    std::string Step() {
        const int roll = Pick(100);
        if (roll < 30) return Move();
        if (roll < 33) {
            app.LeaveWindow(form);
            inside = false;
            return "leave";
        }
        if (roll < 50) return Button();
        if (roll < 72) return Keyboard();
        if (roll < 76) {
            active = !active;
            app.Activate(form, active);
            return active ? "activate" : "deactivate";
        }
        if (roll < 95) {
            const int ms = 1 + Pick(40);
            app.RunFor(ms);
            return "run " + std::to_string(ms);
        }
        const int ms = 1 + Pick(300);
        app.JumpBy(ms);
        return "jump " + std::to_string(ms);
    }

    // The rules that hold between any two inputs.
    void CheckInvariants(const std::string& step) {
        SCOPED_TRACE(step);
        int withPopup = 0;
        for (TOrbel* c : controls) {
            SCOPED_TRACE(c->Name());
            ASSERT_EQ(c->State() == stDisabled, !c->Enabled());
            if (c->State() == stFocused) {
                ASSERT_TRUE(c->Focused()) << "focused look without the focus";
            }
            const bool popup = c->ShadowWnd() != nullptr;
            ASSERT_EQ(c->ShadowTimer()->Enabled(), popup);
            ASSERT_EQ(c->ShadowBitmap() != nullptr, popup);
            if (popup) {
                const auto* p = app.Backend->FindPopup(c->ShadowWnd()->native);
                ASSERT_NE(p, nullptr);
                ASSERT_FALSE(p->destroyed);
            }
            withPopup += popup;
            seen.insert(c->State());
            ASSERT_EQ(c->HoverTimer()->Enabled(), c->HoverBitmap() != nullptr);
        }
        // Every live popup belongs to one control, and no control has two.
        ASSERT_EQ(app.Backend->LivePopups(), withPopup);
        ASSERT_FALSE(form->Orbel5->Checked()) << "the disabled box never toggles";
        ASSERT_EQ(form->Orbel6->Checked() + form->Orbel7->Checked() + form->Orbel8->Checked(), 1)
            << "the user can check a radio button but never clear the group";
        ASSERT_TRUE(app.Errors.empty());
    }

    // Lets go of every button and key, then runs the clock until no timer is left.
    void ReleaseEverything() {
        for (TMouseButton b : std::set<TMouseButton>(held)) Press(b, false);
        for (uint16_t k : std::set<uint16_t>(keys)) app.Key(form, k, false);
        keys.clear();
        app.RunFor(1000);
    }

    orbel_test::HeadlessApp app;
    TForm1* form = nullptr;
    std::vector<TOrbel*> controls;
    std::vector<TControl*> targets;
    std::set<CheckState> seen;  // every state some control was in after some step

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    std::string Move() {
        const TControl* t = targets[static_cast<size_t>(Pick(static_cast<int>(targets.size())))];
        const TPoint p = app.InForm(t, Pick(t->Width()), Pick(t->Height()));
        at = p;
        inside = true;
        app.MoveTo(form, p.X, p.Y);
        std::ostringstream s;
        s << "move " << p.X << "," << p.Y;
        return s.str();
    }

    void Press(TMouseButton b, bool down) {
        app.Button(form, at.X, at.Y, down, b);
        if (down) held.insert(b);
        else held.erase(b);
    }

    std::string Button() {
        const auto b = static_cast<TMouseButton>(Pick(3));
        const bool down = !held.count(b);
        if (down && !inside) return Move();  // a press comes from a pointer over the window
        if (down && !active) {
            active = true;  // clicking an inactive window activates it first
            app.Activate(form, true);
        }
        Press(b, down);
        return std::string(down ? "press " : "release ") + std::to_string(static_cast<int>(b));
    }

    std::string Keyboard() {
        static constexpr uint16_t kHeldKeys[] = {plat::VK_SPACE, plat::VK_RETURN};
        static constexpr uint16_t kTapped[] = {plat::VK_TAB, plat::VK_LEFT, plat::VK_UP, plat::VK_RIGHT,
                                               plat::VK_DOWN, 'A', 'Q', '1'};
        if (Pick(2) == 0) {
            const uint16_t k = kHeldKeys[Pick(2)];
            const bool repeat = keys.count(k) != 0;
            if (repeat && Pick(2) == 0) {
                app.Key(form, k, false);
                keys.erase(k);
                return "key up " + std::to_string(k);
            }
            app.Key(form, k, true, 0, repeat);
            keys.insert(k);
            return "key down " + std::to_string(k);
        }
        const uint16_t k = kTapped[Pick(static_cast<int>(std::size(kTapped)))];
        const uint32_t shift = k == plat::VK_TAB && Pick(2) ? plat::ssShift : 0u;
        app.Tap(form, k, shift);
        return "tap " + std::to_string(k);
    }

    std::mt19937 rng{20240607};
    TPoint at;
    bool inside = false;
    bool active = true;
    std::set<TMouseButton> held;
    std::set<uint16_t> keys;
};

TEST(Stress, RandomInputOverTheDemoFormKeepsTheInvariants) {
    Stress s;
    s.CheckInvariants("start");
    for (int i = 0; i < 30000; ++i) {
        const std::string step = s.Step();
        s.CheckInvariants("step " + std::to_string(i) + ": " + step);
        if (HasFatalFailure()) return;
    }
    // The run went through what it was meant to: completed presses with popups, overlapping ones.
    EXPECT_EQ(s.seen.size(), 5u) << "every state was visited";
    EXPECT_GT(s.app.Backend->Popups().size(), 500u);
    EXPECT_GT(s.app.Backend->FramesSet, 10000);

    s.ReleaseEverything();
    s.CheckInvariants("released");
    EXPECT_FALSE(plat::WS().NextDeadline().has_value()) << "a timer still runs";
    EXPECT_EQ(s.app.Backend->LivePopups(), 0);
    for (TOrbel* c : s.controls) {
        SCOPED_TRACE(c->Name());
        EXPECT_EQ(c->HoverBitmap(), nullptr);
        EXPECT_EQ(c->ShadowBitmap(), nullptr);
        EXPECT_EQ(c->ShadowWnd(), nullptr);
        EXPECT_NE(c->State(), stDown) << "nothing is held any more";
    }
}

}  // namespace
