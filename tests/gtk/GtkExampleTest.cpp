// The GTK example program under Xvfb and openbox, driven as a person would: its window "TOrbel
// Example" shows, a click on the first check box checks it (its box shows the glyph once the
// animations are over), and Alt+F4 ends the program with status 0.
#include <cstdlib>

#include "integration/ProbedXvfbTest.h"
#include "support/WindowManager.h"

namespace orbel_test {
namespace {

class GtkExampleTest : public ProbedXvfbTest {};

TEST_F(GtkExampleTest, ShowsTheDemoWindowTakesAClickAndClosesCleanly) {
    if (!WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
    WindowManager manager(probe->Dpy());
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    setenv("GDK_BACKEND", "x11", 1);
    setenv("GTK_A11Y", "none", 1);
    ChildProcess program;
    program.StartProgram(ORBEL_GTK_EXAMPLE_PATH);
    const Window window = probe->WaitForWindow("TOrbel Example", program.Pid(), milliseconds(30000));
    ASSERT_NE(window, Window(None)) << "the window did not show (the program: " << program.State() << ")";

    // OrbelBox1 lies at (18, 7), 100 by 19, as in the demo; its box is 14 pixels square at its
    // left edge, centred in its height.
    const auto boxOf = [](const Image& all) {
        Image box;
        box.width = box.height = 14;
        for (int y = 9; y < 23; ++y)
            for (int x = 18; x < 32; ++x) box.pixels.push_back(all.At(x, y));
        return box;
    };
    const Image before = probe->ReadSettled(window, [&](const Image& all) { return all.width >= 120 && all.At(20, 10) != 0; },
                                            milliseconds(30000));
    ASSERT_FALSE(before.pixels.empty()) << "the window's content did not settle";
    const Geometry place = probe->GeometryOf(window);
    probe->Click(place.x + 18 + 7, place.y + 7 + 9);
    const Image after = probe->ReadSettled(window, [&](const Image& all) { return boxOf(all) != boxOf(before); },
                                           milliseconds(30000));
    EXPECT_FALSE(after.pixels.empty()) << "the first check box did not change";

    EXPECT_EQ(Probe::EndsCleanly(program, [&] {
        probe->Key(XK_Alt_L, true);
        probe->Tap(XK_F4);
        probe->Key(XK_Alt_L, false);
    }), "");
}

}  // namespace
}  // namespace orbel_test
