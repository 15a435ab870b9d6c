// A few hundred random moves, clicks and keys over the demo's window, through the real X server:
// afterwards the program still runs, no popup is left over, and all eight boxes are still drawn.
#include <random>

#include "DemoFixture.h"

namespace orbel_test {
namespace {

using DemoStressTest = DemoTest;

TEST_F(DemoStressTest, SurvivesRandomInputAndCleansUpItsPopups) {
    std::mt19937 random(20240611);  // fixed: a failure can be replayed
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const KeySym keys[] = {XK_Tab, XK_space, XK_Return, XK_Left, XK_Right, XK_Up, XK_Down, XK_a, XK_Escape};
    // Moves reach a little beyond the window, so the pointer also leaves it.
    const auto move = [&] { probe->MoveTo(origin.x + pick(-10, kClientWidth + 10), origin.y + pick(-10, kClientHeight + 10)); };

    for (int action = 0; action < 400; ++action) {
        switch (pick(0, 5)) {
        case 0:
        case 1: move(); break;
        case 2: {  // a click of any button, sometimes dragged
            const auto button = unsigned(pick(1, 3));
            probe->Button(button, true);
            if (pick(0, 3) == 0) move();
            probe->Button(button, false);
            break;
        }
        case 3: {  // a key held across other input
            const KeySym key = keys[pick(0, int(std::size(keys)) - 1)];
            probe->Key(key, true);
            if (pick(0, 2) == 0) move();
            probe->Key(key, false);
            break;
        }
        case 4: {  // Shift+Tab
            probe->Key(XK_Shift_L, true);
            probe->Tap(XK_Tab);
            probe->Key(XK_Shift_L, false);
            break;
        }
        default: probe->Tap(keys[pick(0, int(std::size(keys)) - 1)]); break;
        }
        std::this_thread::sleep_for(milliseconds(pick(0, 4)));
    }

    ASSERT_TRUE(demo.Running()) << "the demo ended";
    std::this_thread::sleep_for(milliseconds(1000));
    EXPECT_TRUE(ShadowWindows().empty()) << "popups are left over a second after the input";
    // Each box shows one of its styles (whichever its state), the disabled one unchanged.
    const Image image = Settled();
    ASSERT_FALSE(image.pixels.empty()) << "the window no longer shows its eight boxes";
    for (int id = 0; id < BoxCount; ++id) {
        const BoxView view = ViewOf(image, BoxId(id));
        EXPECT_EQ(view.look == Disabled, id == Box5) << kBoxes[size_t(id)].caption;
    }
    // The user can check another radio button but never clear the checked one.
    int radiosChecked = 0;
    for (BoxId id : {Radio1, Radio2, Radio3}) radiosChecked += ViewOf(image, id).glyph ? 1 : 0;
    EXPECT_EQ(radiosChecked, 1);
    EXPECT_TRUE(demo.Running());
}

}  // namespace
}  // namespace orbel_test
