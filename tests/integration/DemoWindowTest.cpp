// The demo's window as the desktop and a person see it right after start: its title, size,
// fixed border without maximise, centred place, icon, and the pixels of its eight boxes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DemoFixture.h"

namespace orbel_test {
namespace {

using DemoWindowTest = DemoTest;

TEST_F(DemoWindowTest, IsAFixedSizeWindowCentredOnTheScreenWithTitleAndIcon) {
    EXPECT_EQ(probe->Utf8Property(window, "_NET_WM_NAME"), kDemoTitle);
    EXPECT_EQ(origin.width, kClientWidth);
    EXPECT_EQ(origin.height, kClientHeight);

    // With no window manager the requested place is the place: the middle of the screen.
    EXPECT_EQ(origin.x, (probe->RootWidth() - kClientWidth) / 2);
    EXPECT_EQ(origin.y, (probe->RootHeight() - kClientHeight) / 2);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(probe->Dpy(), window, &hints, &supplied));
    ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, kClientWidth);
    EXPECT_EQ(hints.max_width, kClientWidth);
    EXPECT_EQ(hints.min_height, kClientHeight);
    EXPECT_EQ(hints.max_height, kClientHeight);

    // Motif hints: flags, functions, decorations, ...; maximise is neither a function nor a button.
    constexpr long kFunctionsFlag = 1, kDecorationsFlag = 2, kFuncMaximize = 16, kDecorMaximize = 64;
    const std::vector<long> motif = probe->Cardinals(window, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    ASSERT_TRUE(motif[0] & kFunctionsFlag);
    EXPECT_FALSE(motif[1] & kFuncMaximize);
    if (motif[0] & kDecorationsFlag) {
        EXPECT_FALSE(motif[2] & kDecorMaximize);
    }

    const std::vector<long> icon = probe->Cardinals(window, "_NET_WM_ICON");
    ASSERT_GE(icon.size(), 2u);
    EXPECT_EQ(icon[0], 32);
    EXPECT_EQ(icon[1], 32);
    ASSERT_EQ(icon.size(), 2u + 32u * 32u + 2u + 64u * 64u);  // at 32 and at 64 pixels
    EXPECT_EQ(icon[2 + 32 * 32], 64);
    EXPECT_EQ(icon[2 + 32 * 32 + 1], 64);
}

TEST_F(DemoWindowTest, ShowsTheEightBoxesInTheirStoredStates) {
    const Image image = Settled();
    ASSERT_FALSE(image.pixels.empty());
    const struct {
        BoxId id;
        int look;
        bool checked;
    } expected[] = {
        {Box1, Normal, false},  {Box2, Normal, true},   {Box3, Normal, false}, {Box4, Normal, true},
        {Box5, Disabled, false}, {Radio1, Normal, false}, {Radio2, Normal, true}, {Radio3, Normal, false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(kBoxes[size_t(e.id)].caption);
        const BoxView view = ViewOf(image, e.id);
        EXPECT_EQ(view.look, e.look) << LookName(view.look);
        EXPECT_EQ(view.glyph, e.checked);
        // The marks are clearly darker than the light gradient under them.
        if (e.checked) {
            EXPECT_GE(view.glyphDarkness, 120);
        }
        // The disabled style is grey all over; the others are blue.
        EXPECT_EQ(view.greyFill, e.look == Disabled);
    }
}

// The window's first frame is whole: read from outside the moment the server tells of the map,
// the window already shows what it shows once settled (nothing empty or half-drawn first).
class DemoFirstFrameTest : public ProbedXvfbTest {};

TEST_F(DemoFirstFrameTest, TheWindowIsCompleteTheMomentItIsMapped) {
    Display* dpy = probe->Dpy();
    XSelectInput(dpy, probe->Root(), SubstructureNotifyMask);
    XSync(dpy, False);
    ChildProcess demo;
    demo.StartProgram(ORBEL_DEMO_PATH);
    Window window = None;
    Image first;
    ASSERT_TRUE(WaitUntil([&] {
        while (window == None && XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type != MapNotify || probe->Cardinals(event.xmap.window, "_NET_WM_PID") != std::vector<long>{demo.Pid()})
                continue;
            window = event.xmap.window;
            first = probe->ReadAll(window);
        }
        return window != None;
    }, milliseconds(20000), milliseconds(1)))
        << "the demo's window was not mapped";
    XSelectInput(dpy, probe->Root(), NoEventMask);
    const Image settled = probe->ReadSettled(window, [](const Image& image) { return Shows(image, StartScene()); });
    ASSERT_FALSE(settled.pixels.empty()) << "the window never settled on its start";
    ASSERT_EQ(first.width, settled.width);
    ASSERT_EQ(first.height, settled.height);
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            ASSERT_EQ(first.At(x, y), settled.At(x, y))
                << "at the map, pixel (" << x << ", " << y << ") was not yet what the window settles on";
    EXPECT_EQ(Probe::EndsCleanly(demo, [&] { probe->RequestClose(window); }), "");
}

// What the first start drew is kept for the next start once it is on screen, not only when the
// program ends: the next start then draws the same picture without mapping the text engine's
// module or any text library (fontconfig, FreeType, HarfBuzz, FriBidi).
class DemoWarmStartTest : public ProbedXvfbTest {};

TEST_F(DemoWarmStartTest, TheNextStartDrawsWhatTheFirstKeptWithoutTheTextLibraries) {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    ASSERT_TRUE(cacheHome && cacheHome[0] == '/') << "the tests run with a cache folder of their own";
    const std::string glyphs = std::string(cacheHome) + "/orbel/glyphs";
    ASSERT_FALSE(std::filesystem::exists(glyphs));
    const auto mapsText = [](pid_t pid) {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        for (const char* file : {"orbel-text.so", "libfontconfig", "libfreetype", "libharfbuzz", "libfribidi"})
            if (text.find(file) != std::string::npos) return true;
        return false;
    };
    Image pictures[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the first start" : "the next start");
        ChildProcess demo;
        demo.StartProgram(ORBEL_DEMO_PATH);
        const Window window = probe->WaitForWindow(kDemoTitle, demo.Pid());
        ASSERT_NE(window, None);
        pictures[run] = probe->ReadSettled(window, [](const Image& image) { return Shows(image, StartScene()); });
        ASSERT_FALSE(pictures[run].pixels.empty()) << "the window never settled on its start";
        if (run == 0) {
            EXPECT_TRUE(mapsText(demo.Pid()));
            EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(glyphs); }, milliseconds(10000)))
                << "what the first start drew is not kept while it runs";
        } else {
            EXPECT_FALSE(mapsText(demo.Pid()));
        }
        EXPECT_EQ(Probe::EndsCleanly(demo, [&] { probe->RequestClose(window); }), "");
    }
    EXPECT_EQ(pictures[0].pixels, pictures[1].pixels);
}

}  // namespace
}  // namespace orbel_test
