// A window centred on the desktop: its whole frame, decorations included, under a real window
// manager (openbox, started for these tests), and its client area without one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <thread>

#include "X11Fixture.h"

namespace orbel_test {
namespace {

using namespace plat;

WindowParams Centred(int32_t width, int32_t height, TRect desktop) {
    WindowParams params;
    params.title = "Centred";
    params.className = "TestClass";
    params.clientWidth = width;
    params.clientHeight = height;
    // What the layer asks for: the client area centred.
    params.position = {desktop.Left + (desktop.Width() - width) / 2, desktop.Top + (desktop.Height() - height) / 2};
    params.centerOnDesktop = true;
    params.fixedSize = true;
    return params;
}

TEST_F(X11BackendTest, ACentredWindowWithoutAWindowManagerHasItsClientAreaCentred) {
    const TRect desktop = backend->DesktopRect();
    const WindowId window = ShowWindow(Centred(292, 126, desktop));
    Sync();
    EXPECT_EQ(backend->ClientOrigin(window), (TPoint{(1280 - 292) / 2, (1024 - 126) / 2}));
}

// The same Xvfb with openbox managing it; stopped by its PID after each test.
class X11WindowManagerTest : public X11BackendTest {
protected:
    void SetUp() override {
        X11BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "openbox is not installed";
        FManager = fork();
        if (FManager == 0) {
            execl("/usr/bin/openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(FManager, 0);
        // Running once it owns the manager selection of the screen.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (XGetSelectionOwner(Probe(), AtomOf("WM_S0")) == None) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "openbox did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void TearDown() override {
        if (FManager > 0) {
            kill(FManager, SIGTERM);
            int status = 0;
            waitpid(FManager, &status, 0);
        }
        X11BackendTest::TearDown();
    }

private:
    pid_t FManager = -1;
};

TEST_F(X11WindowManagerTest, ACentredWindowHasItsWholeFrameInTheMiddleOfTheDesktop) {
    const TRect desktop = backend->DesktopRect();
    const WindowId window = backend->CreateWindow(Centred(292, 126, desktop));
    backend->ShowWindow(window, true);
    // The manager maps it inside its frame; wait until the frame has settled.
    std::vector<long> extents;
    TPoint origin;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // The loop's part: the backend hears of the mapping.
        Event event;
        while (backend->NextEvent(event)) {
        }
        Sync();
        extents = Read(window, "_NET_FRAME_EXTENTS").values;
        int x = 0, y = 0;
        ::Window child = None;
        XTranslateCoordinates(Probe(), window, Root(), 0, 0, &x, &y, &child);
        const bool settled = Attributes(window).map_state == IsViewable && extents.size() == 4 && origin == TPoint{x, y};
        origin = {x, y};
        if (settled) break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window was never framed";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const long left = extents[0], right = extents[1], top = extents[2], bottom = extents[3];
    EXPECT_GT(top, 0) << "openbox draws a title bar";
    const long frameLeft = origin.X - left, frameRight = origin.X + 292 + right;
    const long frameTop = origin.Y - top, frameBottom = origin.Y + 126 + bottom;
    // Centred: the frame's middle is the desktop's middle (within the rounding of a half pixel).
    EXPECT_LE(std::abs(frameLeft + frameRight - (desktop.Left + desktop.Right)), 1);
    EXPECT_LE(std::abs(frameTop + frameBottom - (desktop.Top + desktop.Bottom)), 1);
    EXPECT_EQ(backend->ClientOrigin(window), origin);
}

}  // namespace
}  // namespace orbel_test
