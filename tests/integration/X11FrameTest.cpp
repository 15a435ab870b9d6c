// A window centred on the desktop: its whole frame, decorations included, under a real window
// manager (openbox, started for these tests), and its client area without one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <thread>

#include "X11Fixture.h"
#include "support/WindowManager.h"

#include <X11/Xatom.h>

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
        if (!WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
        FManager = std::make_unique<WindowManager>(Probe());
        ASSERT_TRUE(FManager->Running()) << "openbox did not start";
    }
    void TearDown() override {
        FManager.reset();
        X11BackendTest::TearDown();
    }

private:
    std::unique_ptr<WindowManager> FManager;
};

TEST_F(X11WindowManagerTest, ACentredWindowHasItsWholeFrameInTheMiddleOfTheDesktop) {
    const TRect desktop = backend->DesktopRect();
    const WindowId window = backend->CreateWindow(Centred(292, 126, desktop));
    backend->ShowWindow(window, true);
    // The manager maps it inside its frame, and may answer the request for its extents only
    // after the map (a busy machine): wait, pumping the backend's events as the loop does, until
    // the whole frame lies in the middle of the desktop.
    std::vector<long> extents;
    TPoint origin;
    long offX = 0, offY = 0;  // twice the distance between the frame's and the desktop's middle
    const auto centred = [&] {
        Event event;
        while (backend->NextEvent(event)) {
        }
        Sync();
        extents = Read(window, "_NET_FRAME_EXTENTS").values;
        int x = 0, y = 0;
        ::Window child = None;
        XTranslateCoordinates(Probe(), window, Root(), 0, 0, &x, &y, &child);
        origin = {x, y};
        if (Attributes(window).map_state != IsViewable || extents.size() != 4) return false;
        const long left = extents[0], right = extents[1], top = extents[2], bottom = extents[3];
        offX = (origin.X - left) + (origin.X + 292 + right) - (desktop.Left + desktop.Right);
        offY = (origin.Y - top) + (origin.Y + 126 + bottom) - (desktop.Top + desktop.Bottom);
        // Centred within the rounding of a half pixel.
        return std::abs(offX) <= 1 && std::abs(offY) <= 1;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!centred() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(extents.size(), 4u) << "the window was never framed";
    EXPECT_GT(extents[2], 0) << "openbox draws a title bar";
    EXPECT_LE(std::abs(offX), 1) << "the frame is off centre horizontally";
    EXPECT_LE(std::abs(offY), 1) << "the frame is off centre vertically";
    EXPECT_EQ(backend->ClientOrigin(window), origin);
}

// A window manager that answers late: it owns the manager selection but sets the frame extents
// only after the window is mapped (as a busy one does). The centring waits for them.
TEST_F(X11BackendTest, ACentredWindowIsCentredWhenTheManagerGivesItsFrameAfterTheMap) {
    const ::Window owner = XCreateSimpleWindow(Probe(), Root(), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(Probe(), AtomOf("WM_S0"), owner, CurrentTime);
    XSync(Probe(), False);
    const TRect desktop = backend->DesktopRect();
    const WindowId window = backend->CreateWindow(Centred(292, 126, desktop));
    backend->ShowWindow(window, true);
    ASSERT_TRUE(WaitFor(Event::Type::Exposed, window) || Attributes(window).map_state == IsViewable);
    const long extents[4] = {3, 5, 24, 4};  // left, right, top, bottom
    XChangeProperty(Probe(), window, AtomOf("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
    XSync(Probe(), False);
    // No real manager moves the window into a frame: it goes where the frame's corner belongs.
    const TPoint want{desktop.Left + (desktop.Width() - (292 + 3 + 5)) / 2,
                      desktop.Top + (desktop.Height() - (126 + 24 + 4)) / 2};
    TPoint origin;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        Event event;
        while (backend->NextEvent(event)) {
        }
        Sync();
        const XWindowAttributes a = Attributes(window);
        origin = {a.x, a.y};
        if (origin == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(origin, want) << "the frame was not centred once its extents came";
    XDestroyWindow(Probe(), owner);
}

}  // namespace
}  // namespace orbel_test
