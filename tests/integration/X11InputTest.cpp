// Input through the X11 backend: the pointer, buttons, keys and focus, injected with XTest as
// the user would give them, arriving as Events with the right fields.
#include <X11/keysym.h>

#include <optional>
#include <vector>

#include "X11Fixture.h"

namespace orbel_test {
namespace {

using namespace plat;

// A window at (100, 100) of 200 x 150 with the pointer outside it.
class X11InputTest : public X11BackendTest {
protected:
    static constexpr TRect Frame{100, 100, 300, 250};

    void SetUp() override {
        X11BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        MoveTo(0, 0);
        window = ShowWindow(Params(Frame));
    }

    // Moves the pointer to (x, y) of the window's client area and waits until it knows.
    void PointAt(int32_t x, int32_t y) {
        MoveTo(Frame.Left + x, Frame.Top + y);
        ASSERT_TRUE(WaitFor([&](const Event& e) {
            return e.type == Event::Type::Motion && e.window == window && e.x == x && e.y == y;
        }));
    }

    std::optional<Event> NextButtonEvent() {
        return WaitFor([&](const Event& e) {
            return e.window == window &&
                   (e.type == Event::Type::ButtonDown || e.type == Event::Type::ButtonUp);
        });
    }

    std::optional<Event> NextKeyEvent() {
        return WaitFor([&](const Event& e) {
            return e.window == window && (e.type == Event::Type::KeyDown || e.type == Event::Type::KeyUp);
        });
    }

    WindowId window = 0;
};

TEST_F(X11InputTest, PointerEnteringMovingAndLeaving) {
    MoveTo(Frame.Left + 30, Frame.Top + 45);
    const auto entered = WaitFor([&](const Event& e) { return e.window == window; });
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->type, Event::Type::Motion) << "entering is a motion";
    EXPECT_EQ(entered->x, 30);
    EXPECT_EQ(entered->y, 45);

    PointAt(199, 0);
    MoveTo(Frame.Right + 5, Frame.Top);
    EXPECT_TRUE(WaitFor(Event::Type::PointerLeave, window));
}

// Buttons 1, 2, 3 are left, middle, right; the shift state is the one after the event.
TEST_F(X11InputTest, ButtonsArriveWithPositionAndShiftState) {
    const struct {
        unsigned xButton;
        MouseButton button;
        uint32_t bit;
    } cases[] = {{1, MouseButton::Left, ssLeft}, {2, MouseButton::Middle, ssMiddle}, {3, MouseButton::Right, ssRight}};
    PointAt(20, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xButton);
        Button(c.xButton, true);
        const auto press = NextButtonEvent();
        ASSERT_TRUE(press);
        EXPECT_EQ(press->type, Event::Type::ButtonDown);
        EXPECT_EQ(press->button, c.button);
        EXPECT_EQ(press->x, 20);
        EXPECT_EQ(press->y, 30);
        EXPECT_EQ(press->shift, c.bit);
        Button(c.xButton, false);
        const auto release = NextButtonEvent();
        ASSERT_TRUE(release);
        EXPECT_EQ(release->type, Event::Type::ButtonUp);
        EXPECT_EQ(release->button, c.button);
        EXPECT_EQ(release->shift, 0u);
    }
}

TEST_F(X11InputTest, ButtonsCarryTheModifierKeysAndTheOtherButtons) {
    PointAt(5, 5);
    Key(XK_Shift_L, true);
    Key(XK_Control_L, true);
    Button(3, true);
    Button(1, true);
    Button(1, false);
    Button(3, false);
    Key(XK_Control_L, false);
    Key(XK_Shift_L, false);
    const std::vector<uint32_t> expected = {
        ssShift | ssCtrl | ssRight,            // right pressed
        ssShift | ssCtrl | ssRight | ssLeft,   // left pressed while right is down
        ssShift | ssCtrl | ssRight,            // left released
        ssShift | ssCtrl,                      // right released
    };
    for (const uint32_t shift : expected) {
        const auto event = NextButtonEvent();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->shift, shift);
    }
}

TEST_F(X11InputTest, WheelButtonsAreIgnored) {
    PointAt(5, 5);
    for (unsigned wheel : {4u, 5u, 6u, 7u}) {
        Button(wheel, true);
        Button(wheel, false);
    }
    Button(1, true);
    Button(1, false);
    const auto first = NextButtonEvent();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, Event::Type::ButtonDown);
    EXPECT_EQ(first->button, MouseButton::Left);
}

// A held key gives repeated key-downs and one key-up. The server repeats a key held through
// XTest too; a short delay keeps the test quick.
TEST_F(X11InputTest, HeldKeyRepeatsAndIsReleasedOnce) {
    unsigned delay = 0, interval = 0;
    ASSERT_TRUE(XkbGetAutoRepeatRate(Probe(), XkbUseCoreKbd, &delay, &interval));
    XkbSetAutoRepeatRate(Probe(), XkbUseCoreKbd, 30, 20);
    Focus(window);
    Key(XK_a, true);
    std::vector<Event> keys;
    while (keys.size() < 3) {
        const auto event = NextKeyEvent();
        ASSERT_TRUE(event) << "the key did not repeat";
        keys.push_back(*event);
    }
    Key(XK_a, false);
    std::optional<Event> up;
    do {
        up = NextKeyEvent();
        ASSERT_TRUE(up);
    } while (up->type == Event::Type::KeyDown);
    XkbSetAutoRepeatRate(Probe(), XkbUseCoreKbd, delay, interval);
    XSync(Probe(), False);

    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].type, Event::Type::KeyDown) << "no release while the key is held";
        EXPECT_EQ(keys[i].key, 'A');
        EXPECT_EQ(keys[i].repeat, i > 0);
    }
    EXPECT_EQ(up->key, 'A');

    // Pressed anew after its release, the key is no repeat.
    Key(XK_a, true);
    Key(XK_a, false);
    const auto again = NextKeyEvent();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type, Event::Type::KeyDown);
    EXPECT_FALSE(again->repeat);
}

// Each key also carries the window system's own names for a screen reader: the keysym, the
// keycode and the text it types; a key the layer has no code for reaches only that far.
TEST_F(X11InputTest, KeysArriveAsVirtualKeys) {
    const struct {
        KeySym sym;
        uint16_t key;
        const char* text;
    } cases[] = {
        {XK_space, VK_SPACE, " "}, {XK_Return, VK_RETURN, ""}, {XK_KP_Enter, VK_RETURN, ""}, {XK_Tab, VK_TAB, ""},
        {XK_Escape, VK_ESCAPE, ""}, {XK_Left, VK_LEFT, ""}, {XK_Up, VK_UP, ""}, {XK_Right, VK_RIGHT, ""},
        {XK_Down, VK_DOWN, ""}, {XK_z, 'Z', "z"}, {XK_7, '7', "7"}, {XK_F5, VK_F1 + 4, ""},
        {XK_KP_Begin, 0, ""}, {XK_KP_Divide, 0, "/"},
    };
    Focus(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.sym));
        Key(c.sym, true);
        Key(c.sym, false);
        const auto down = NextKeyEvent();
        const auto up = NextKeyEvent();
        ASSERT_TRUE(down && up);
        EXPECT_EQ(down->type, Event::Type::KeyDown);
        EXPECT_EQ(down->key, c.key);
        EXPECT_FALSE(down->repeat);
        EXPECT_EQ(up->type, Event::Type::KeyUp);
        EXPECT_EQ(up->key, c.key);
        EXPECT_EQ(down->native.sym, c.sym);
        EXPECT_EQ(down->native.code, XKeysymToKeycode(Probe(), c.sym));
        EXPECT_STREQ(down->native.text, c.text);
        EXPECT_NE(down->native.time, 0u);
    }
}

// Shift+Tab is Tab with ssShift; the Shift key itself reports the state after it.
TEST_F(X11InputTest, ShiftTabIsTabWithShift) {
    Focus(window);
    Key(XK_Shift_L, true);
    Key(XK_Tab, true);
    Key(XK_Tab, false);
    Key(XK_Shift_L, false);
    const struct {
        Event::Type type;
        uint16_t key;
        uint32_t shift;
    } expected[] = {
        {Event::Type::KeyDown, VK_SHIFT, ssShift},
        {Event::Type::KeyDown, VK_TAB, ssShift},
        {Event::Type::KeyUp, VK_TAB, ssShift},
        {Event::Type::KeyUp, VK_SHIFT, 0},
    };
    for (const auto& e : expected) {
        const auto event = NextKeyEvent();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->type, e.type);
        EXPECT_EQ(event->key, e.key);
        EXPECT_EQ(event->shift, e.shift);
    }
}

// Focus leaving the window is deactivation; a key released meanwhile is not held down when
// the window gets the focus back.
TEST_F(X11InputTest, FocusOutAndBackForgetsHeldKeys) {
    Focus(window);
    Key(XK_a, true);
    auto down = NextKeyEvent();
    ASSERT_TRUE(down);
    EXPECT_FALSE(down->repeat);

    XSetInputFocus(Probe(), Root(), RevertToNone, CurrentTime);
    XSync(Probe(), False);
    EXPECT_TRUE(WaitFor(Event::Type::FocusLost, window));
    Key(XK_a, false);

    Focus(window);
    Key(XK_a, true);
    Key(XK_a, false);
    down = NextKeyEvent();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->type, Event::Type::KeyDown);
    EXPECT_FALSE(down->repeat);
}

// Events are stamped with the backend's own clock when they are read.
TEST_F(X11InputTest, EventTimesAreOnTheMonotonicClock) {
    const TimeMs before = backend->Now();
    PointAt(1, 1);
    Button(1, true);
    Button(1, false);
    const auto press = NextButtonEvent();
    ASSERT_TRUE(press);
    EXPECT_GE(press->time, before);
    EXPECT_LE(press->time, backend->Now());
}

}  // namespace
}  // namespace orbel_test
