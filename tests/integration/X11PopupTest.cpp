// Layered popups of the X11 backend: how the desktop sees them, where and what they show, that
// the pointer goes through them, that they stay on top, and how they go away.
#include <algorithm>
#include <set>
#include <string>

#include "X11Fixture.h"

namespace orbel_test {
namespace {

using namespace plat;

using X11PopupTest = X11BackendTest;

Surface Pattern(int32_t width, int32_t height) {
    Surface surface(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            surface.Set(x, y, MakePixel(uint8_t(x * 9), uint8_t(y * 11), uint8_t(200 - x), 255));
    return surface;
}

PopupParams Shadow() { return {"ShadowClass", "Shadow"}; }

TEST_F(X11PopupTest, PopupIsAnUnmanagedClickThroughShadow) {
    const WindowId popup = backend->CreatePopup(Shadow());
    Sync();

    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(Probe(), popup, &hint));
    EXPECT_STREQ(hint.res_class, "ShadowClass");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(Read(popup, "WM_NAME").bytes, "Shadow");
    EXPECT_EQ(Read(popup, "_NET_WM_NAME").bytes, "Shadow");

    const XWindowAttributes attributes = Attributes(popup);
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(attributes.map_state, IsUnmapped) << "nothing shows before the first update";

    int count = -1;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(Probe(), popup, ShapeInput, &count, &ordering);
    if (rectangles) XFree(rectangles);
    EXPECT_EQ(count, 0) << "the input region is empty";

    XWMHints* wmHints = XGetWMHints(Probe(), popup);
    ASSERT_NE(wmHints, nullptr);
    EXPECT_TRUE(wmHints->flags & InputHint);
    EXPECT_FALSE(wmHints->input) << "never focused";
    XFree(wmHints);

    EXPECT_EQ(Read(popup, "_NET_WM_WINDOW_TYPE").values,
              std::vector<long>{long(AtomOf("_NET_WM_WINDOW_TYPE_TOOLTIP"))});
    const std::vector<long> state = Read(popup, "_NET_WM_STATE").values;
    const std::set<long> states(state.begin(), state.end());
    for (const char* wanted : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(states.count(long(AtomOf(wanted)))) << wanted;
}

// Each update sets position, size, image and opacity at once; without a compositor the image
// is opaque and the opacity is a property for the window system.
// Without a compositor the popup's window is opaque and shows each frame blended at its opacity
// over what the screen showed there before the popup covered it; a frame of opacity 0 shows just
// that, never the image.
TEST_F(X11PopupTest, UpdateShowsTheImageWhereAndHowItIsTold) {
    const struct {
        TRect rect;
        int32_t imageWidth, imageHeight;
        uint8_t opacity;
    } updates[] = {
        {{300, 200, 340, 230}, 40, 30, 200},
        {{310, 190, 370, 215}, 60, 25, 255},
        {{304, 196, 334, 226}, 30, 30, 10},
        {{304, 196, 334, 226}, 30, 30, 0},
        {{0, 0, 16, 16}, 16, 16, 0},
        {{500, 400, 520, 410}, 30, 30, 90},   // the image is larger: its top-left part shows
    };
    // What lies beneath, before any popup: a window with a pattern of its own.
    const WindowId below = ShowWindow(Params({0, 0, 600, 450}));
    const Surface belowPattern = Pattern(600, 450);
    backend->Present(below, belowPattern, belowPattern.Bounds());
    Sync();
    const std::vector<unsigned long> screen = ReadPixels(Root(), {0, 0, 600, 450});
    ASSERT_EQ(screen.size(), 600u * 450u);

    const WindowId popup = backend->CreatePopup(Shadow());
    for (const auto& u : updates) {
        SCOPED_TRACE(testing::Message() << u.rect.Left << "," << u.rect.Top << " at " << int(u.opacity));
        const Surface image = Pattern(u.imageWidth, u.imageHeight);
        backend->UpdatePopup(popup, image, u.rect, u.opacity);
        Sync();

        const XWindowAttributes attributes = Attributes(popup);
        EXPECT_EQ(attributes.map_state, IsViewable);
        EXPECT_EQ(attributes.width, u.rect.Width());
        EXPECT_EQ(attributes.height, u.rect.Height());
        int x = 0, y = 0;
        ::Window child = None;
        XTranslateCoordinates(Probe(), popup, Root(), 0, 0, &x, &y, &child);
        EXPECT_EQ(x, u.rect.Left);
        EXPECT_EQ(y, u.rect.Top);

        const std::vector<unsigned long> shown = ReadPixels(popup, {0, 0, u.rect.Width(), u.rect.Height()});
        ASSERT_EQ(shown.size(), size_t(u.rect.Width() * u.rect.Height()));
        for (int32_t py = 0; py < u.rect.Height(); ++py)
            for (int32_t px = 0; px < u.rect.Width(); ++px) {
                const auto beneath = static_cast<Pixel>(screen[size_t((u.rect.Top + py) * 600 + u.rect.Left + px)]);
                const Pixel over = image.At(px, py);
                const auto mix = [&](uint8_t a, uint8_t b) { return unsigned(a * u.opacity + b * (255 - u.opacity)) / 255; };
                const unsigned expected = mix(PixelR(over), PixelR(beneath)) << 16 |
                                          mix(PixelG(over), PixelG(beneath)) << 8 | mix(PixelB(over), PixelB(beneath));
                ASSERT_EQ(shown[size_t(py * u.rect.Width() + px)], expected) << "at " << px << "," << py;
                if (u.opacity == 0) {
                    ASSERT_EQ(expected, beneath & 0xFFFFFFu);
                }
            }
    }
}

// Without a compositor each frame is blended over the program's own window as it is drawn now,
// not over what the screen showed when the popup first covered it.
TEST_F(X11PopupTest, WithoutACompositorAFrameBlendsOverTheProgramsWindowAsItIsNow) {
    const WindowId below = ShowWindow(Params({0, 0, 200, 100}));
    const TPoint origin = backend->ClientOrigin(below);
    const Surface before(200, 100, MakePixel(10, 20, 30, 255));
    backend->Present(below, before, before.Bounds());
    const WindowId popup = backend->CreatePopup(Shadow());
    const Surface image(20, 20, MakePixel(200, 200, 200, 255));
    const TRect rect{origin.X + 50, origin.Y + 30, origin.X + 70, origin.Y + 50};
    const auto mix = [](unsigned over, unsigned beneath) { return (over * 128 + beneath * 127) / 255; };
    for (const Pixel now : {MakePixel(10, 20, 30, 255), MakePixel(250, 100, 0, 255)}) {
        SCOPED_TRACE(testing::Message() << std::hex << now);
        const Surface drawn(200, 100, now);  // the window's buffer; presented or not yet
        const OwnPixels own[] = {{&drawn, origin}};
        backend->UpdatePopup(popup, image, rect, 128, own);
        Sync();
        const std::vector<unsigned long> shown = ReadPixels(popup, {0, 0, 20, 20});
        ASSERT_EQ(shown.size(), 400u);
        const unsigned long want = mix(200, PixelR(now)) << 16 | mix(200, PixelG(now)) << 8 | mix(200, PixelB(now));
        for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], want) << "pixel " << i;
    }
}

TEST_F(X11PopupTest, WhatASmallerImageLeavesIsBlack) {
    const WindowId popup = backend->CreatePopup(Shadow());
    const Surface image(10, 10, MakePixel(255, 255, 255, 255));
    backend->UpdatePopup(popup, image, {50, 50, 70, 60}, 255);
    Sync();
    const std::vector<unsigned long> shown = ReadPixels(popup, {0, 0, 20, 10});
    ASSERT_EQ(shown.size(), 200u);
    for (int32_t x = 0; x < 20; ++x) {
        EXPECT_EQ(shown[size_t(x)], x < 10 ? 0xFFFFFFu : 0u) << x;
    }
}

// With a compositor the popup has an alpha channel and its pixels carry the opacity,
// premultiplied. The test owns the compositor selection; the server keeps the 32-bit window's
// content off screen, where it can be read back.
TEST_F(X11PopupTest, WithACompositorPixelsCarryTheOpacity) {
    XVisualInfo argb{};
    if (!XMatchVisualInfo(Probe(), DefaultScreen(Probe()), 32, TrueColor, &argb))
        GTEST_SKIP() << "the server has no 32-bit visual";
    const ::Window owner = XCreateSimpleWindow(Probe(), Root(), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(Probe(), AtomOf("_NET_WM_CM_S0"), owner, CurrentTime);
    XSync(Probe(), False);

    const WindowId popup = backend->CreatePopup(Shadow());
    const Surface image = Pattern(24, 16);
    const uint8_t opacity = 128;
    backend->UpdatePopup(popup, image, {100, 100, 124, 116}, opacity);
    Sync();

    EXPECT_EQ(Attributes(popup).depth, 32);
    EXPECT_EQ(Read(popup, "_NET_WM_WINDOW_OPACITY").type, None) << "the pixels say it";
    const std::vector<unsigned long> shown = ReadPixels(popup, {0, 0, 24, 16});
    ASSERT_EQ(shown.size(), 24u * 16u);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            const Pixel p = image.At(x, y);
            const auto scaled = [&](uint8_t c) { return uint8_t(c * opacity / 255); };
            const Pixel expected = MakePixel(scaled(PixelR(p)), scaled(PixelG(p)), scaled(PixelB(p)), opacity);
            ASSERT_EQ(shown[size_t(y * 24 + x)], expected) << "at " << x << "," << y;
        }
    }
    XDestroyWindow(Probe(), owner);
    XSync(Probe(), False);
}

// A click on the shadow lands on the window below it.
TEST_F(X11PopupTest, ClicksGoThroughToTheWindowBelow) {
    MoveTo(0, 0);
    const WindowId window = ShowWindow(Params({100, 100, 400, 300}));
    const WindowId popup = backend->CreatePopup(Shadow());
    backend->UpdatePopup(popup, Pattern(100, 100), {150, 150, 250, 250}, 255);
    Sync();
    ASSERT_EQ(Stack().back(), ::Window(popup)) << "the popup covers the point";

    MoveTo(200, 200);
    Button(1, true);
    Button(1, false);
    const auto press = WaitFor(Event::Type::ButtonDown, window);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->x, 100);
    EXPECT_EQ(press->y, 100);
}

// Windows mapped after the popup do not stay above it past its next update.
TEST_F(X11PopupTest, EveryUpdateRaisesThePopup) {
    const WindowId popup = backend->CreatePopup(Shadow());
    const Surface image = Pattern(20, 20);
    backend->UpdatePopup(popup, image, {10, 10, 30, 30}, 255);
    const WindowId later = ShowWindow(Params({0, 0, 100, 100}));
    Sync();
    std::vector<::Window> stack = Stack();
    ASSERT_EQ(stack.back(), ::Window(later));

    backend->UpdatePopup(popup, image, {12, 12, 32, 32}, 255);
    Sync();
    stack = Stack();
    EXPECT_EQ(stack.back(), ::Window(popup));
}

TEST_F(X11PopupTest, EmptyRectHidesUntilTheNextUpdate) {
    const WindowId popup = backend->CreatePopup(Shadow());
    const Surface image = Pattern(20, 20);
    backend->UpdatePopup(popup, image, {10, 10, 30, 30}, 255);
    backend->UpdatePopup(popup, image, {}, 255);
    Sync();
    EXPECT_EQ(Attributes(popup).map_state, IsUnmapped);
    backend->UpdatePopup(popup, image, {10, 10, 30, 30}, 255);
    Sync();
    EXPECT_EQ(Attributes(popup).map_state, IsViewable);
}

TEST_F(X11PopupTest, DestroyedPopupIsGoneAndItsIdHarmless) {
    const WindowId popup = backend->CreatePopup(Shadow());
    const Surface image = Pattern(20, 20);
    backend->UpdatePopup(popup, image, {10, 10, 30, 30}, 255);
    backend->DestroyWindow(popup);
    Sync();
    const std::vector<::Window> stack = Stack();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), ::Window(popup)), 0);

    backend->DestroyWindow(popup);
    backend->UpdatePopup(popup, image, {10, 10, 30, 30}, 255);
    Sync();
    const std::vector<::Window> after = Stack();
    EXPECT_EQ(std::count(after.begin(), after.end(), ::Window(popup)), 0);
    // The backend still works.
    const WindowId next = backend->CreatePopup(Shadow());
    backend->UpdatePopup(next, image, {10, 10, 30, 30}, 255);
    Sync();
    EXPECT_EQ(Attributes(next).map_state, IsViewable);
}

// A popup that changed size and look many times leaves nothing behind on the server.
TEST_F(X11PopupTest, DestroyedPopupFreesItsServerResources) {
    const Surface image = Pattern(40, 40);
    const WindowId first = backend->CreatePopup(Shadow());
    backend->UpdatePopup(first, image, {0, 0, 10, 10}, 255);
    backend->DestroyWindow(first);
    Sync();
    // What the connection keeps for good (graphics contexts, colormaps) is made by now.
    const std::map<std::string, int> before = ResourcesOfOwner(Probe(), first);
    ASSERT_FALSE(before.empty()) << "the backend's connection was not found";

    const WindowId popup = backend->CreatePopup(Shadow());
    for (int32_t size = 5; size <= 40; size += 5)
        backend->UpdatePopup(popup, image, {size, size, 2 * size, 3 * size}, uint8_t(size * 6));
    Sync();
    EXPECT_NE(ResourcesOfOwner(Probe(), first), before) << "the count sees the live popup";
    backend->DestroyWindow(popup);
    Sync();
    EXPECT_EQ(ResourcesOfOwner(Probe(), first), before);
}

}  // namespace
}  // namespace orbel_test
