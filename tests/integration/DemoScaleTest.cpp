// The real demo under Xvfb at the screen's scale: Xft.dpi set with xrdb, ORBEL_SCALE in the
// environment (good and bad), and Ctrl+Plus while it runs.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "DemoFixture.h"

namespace orbel_test {
namespace {

class DemoScaleTest : public ProbedXvfbTest {
protected:
    void SetUp() override {
        ProbedXvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (std::system("command -v xrdb >/dev/null 2>&1") != 0) GTEST_SKIP() << "xrdb is not installed";
        errors = ::testing::TempDir() + "orbel-scale-stderr-" + std::to_string(getpid());
    }
    void TearDown() override {
        if (window != None && demo.Running()) Close();
        demo.Stop();
        if (probe) Xrdb("-remove");
        std::remove(errors.c_str());
    }

    // Runs xrdb on the test's server with `input` on its standard input.
    void Xrdb(const std::string& options, const std::string& input = "") {
        FILE* pipe = popen(("xrdb " + options + " 2>/dev/null").c_str(), "w");
        ASSERT_NE(pipe, nullptr);
        fputs(input.c_str(), pipe);
        ASSERT_EQ(pclose(pipe), 0) << "xrdb " << options;
    }

    // Starts the demo with ORBEL_SCALE set to scale (unset when null), its standard error kept
    // in a file, and waits for its window.
    void Start(const char* scale) {
        const std::string path = errors;
        demo.StartFunction([scale, path] {
            if (scale) setenv("ORBEL_SCALE", scale, 1);
            else unsetenv("ORBEL_SCALE");
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) dup2(fd, 2);
            execl(ORBEL_DEMO_PATH, ORBEL_DEMO_PATH, static_cast<char*>(nullptr));
            return 127;
        });
        window = probe->WaitForWindow(kDemoTitle, demo.Pid());
        ASSERT_NE(window, None) << "the demo's window did not appear";
    }
    // Closes the window as a person does; the demo ends with status 0.
    void Close() {
        EXPECT_EQ(Probe::EndsCleanly(demo, [&] { probe->RequestClose(window); }), "") << "closing the demo's window";
        window = None;
    }
    // The client area's size once the window has its final size.
    std::pair<int, int> ClientSize(int width = 0) {
        Geometry g;
        WaitUntil([&] {
            g = probe->GeometryOf(window);
            return width == 0 || g.width == width;
        }, milliseconds(3000));
        return {g.width, g.height};
    }
    std::string Errors() const {
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ChildProcess demo;
    Window window = None;
    std::string errors;
};

TEST_F(DemoScaleTest, FollowsXftDpiAndOrbelScaleAndIgnoresABadValue) {
    const struct {
        const char* resources;  // for xrdb, or none
        const char* scale;      // ORBEL_SCALE, or unset
        int width, height;
        bool message;
    } cases[] = {
        {"Xft.dpi: 192\n", nullptr, 584, 252, false},
        {nullptr, "1.5", 438, 189, false},
        {"Xft.dpi: 192\n", "1.5", 438, 189, false},  // the environment comes first
        {nullptr, "huge", 292, 126, true},
        {"Xft.dpi: 120\n", "0", 365, 158, true},     // bad: the resource decides
        {nullptr, nullptr, 292, 126, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.resources ? c.resources : "no Xft.dpi; ") + "ORBEL_SCALE=" +
                     (c.scale ? c.scale : "(unset)"));
        Xrdb("-remove");
        if (c.resources) Xrdb("-merge -", c.resources);
        Start(c.scale);
        if (HasFatalFailure()) return;
        EXPECT_EQ(ClientSize(c.width), std::make_pair(c.width, c.height));
        Close();
        const std::string said = Errors();
        EXPECT_EQ(said.find("ORBEL_SCALE") != std::string::npos, c.message) << said;
    }
}

TEST_F(DemoScaleTest, CtrlPlusGrowsTheWindowAndANewXftDpiResizesIt) {
    Start(nullptr);
    if (HasFatalFailure()) return;
    ASSERT_EQ(ClientSize(292), std::make_pair(292, 126));
    probe->Click(probe->GeometryOf(window).x + 250, probe->GeometryOf(window).y + 110);  // the form, not a box
    probe->Key(XK_Control_L, true);
    probe->Tap(XK_equal);
    probe->Key(XK_Control_L, false);
    EXPECT_EQ(ClientSize(365), std::make_pair(365, 158));
    // The screen's scale changes under the running program.
    Xrdb("-merge -", "Xft.dpi: 192\n");
    EXPECT_EQ(ClientSize(584), std::make_pair(584, 252));
    // Still a fixed-size window at the new size.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(probe->Dpy(), window, &hints, &supplied));
    EXPECT_EQ(hints.min_width, 584);
    EXPECT_EQ(hints.max_width, 584);
    EXPECT_EQ(hints.max_height, 252);
}

}  // namespace
}  // namespace orbel_test
