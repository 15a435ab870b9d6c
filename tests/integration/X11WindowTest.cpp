// Top-level windows of the X11 backend: what the desktop reads of them, their geometry, what
// Present puts on the screen, exposure, the close request and the desktop's work area.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <set>

#include "X11Fixture.h"
#include "CursorImage.h"

namespace orbel_test {
namespace {

using namespace plat;

using X11WindowTest = X11BackendTest;

// Motif hint bits, as window managers read them.
enum : long { FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32 };
enum : long { DecorMinimize = 32, DecorMaximize = 64 };

Surface Pattern(int32_t width, int32_t height, uint8_t seed) {
    Surface surface(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            surface.Set(x, y, MakePixel(uint8_t(x * 7 + seed), uint8_t(y * 5 + seed), uint8_t(x ^ y), uint8_t(255 - x)));
    return surface;
}

// Without a reachable display there is no backend (the program then renders off screen).
TEST(X11Backend, NoDisplayNoBackend) {
    const char* saved = std::getenv("DISPLAY");
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const char* display : {static_cast<const char*>(nullptr), ":997"}) {
        SCOPED_TRACE(display ? display : "DISPLAY unset");
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        EXPECT_EQ(CreateX11Backend(), nullptr);
    }
    if (previous)
        setenv("DISPLAY", previous->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST_F(X11WindowTest, FixedWindowTellsTheDesktopItsNameClassSizeAndIcon) {
    const Surface icon = Pattern(32, 32, 3);
    WindowParams params = Params({40, 30, 332, 230});
    params.title = "TOrbel Example";
    params.fixedSize = true;
    params.maximizeButton = false;
    params.icon = &icon;
    const WindowId window = backend->CreateWindow(params);
    Sync();

    const Property name = Read(window, "WM_NAME");
    EXPECT_EQ(name.type, XA_STRING);
    EXPECT_EQ(name.bytes, "TOrbel Example");
    const Property netName = Read(window, "_NET_WM_NAME");
    EXPECT_EQ(netName.type, AtomOf("UTF8_STRING"));
    EXPECT_EQ(netName.bytes, "TOrbel Example");

    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(Probe(), window, &hint));
    EXPECT_STREQ(hint.res_name, program_invocation_short_name);
    EXPECT_STREQ(hint.res_class, "TestClass");
    XFree(hint.res_name);
    XFree(hint.res_class);

    XSizeHints size{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(Probe(), window, &size, &supplied));
    EXPECT_EQ(size.flags & (PMinSize | PMaxSize | USPosition), PMinSize | PMaxSize | USPosition);
    EXPECT_EQ(size.min_width, 292);
    EXPECT_EQ(size.max_width, 292);
    EXPECT_EQ(size.min_height, 200);
    EXPECT_EQ(size.max_height, 200);

    const Property iconProperty = Read(window, "_NET_WM_ICON");
    // Offered at 32 and at 64 pixels (each pixel a 2 x 2 block) for scaled desktops.
    ASSERT_EQ(iconProperty.values.size(), 2u + 32 * 32 + 2u + 64 * 64);
    EXPECT_EQ(iconProperty.values[0], 32);
    EXPECT_EQ(iconProperty.values[1], 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(uint32_t(iconProperty.values[2 + size_t(y) * 32 + size_t(x)]), icon.At(x, y)) << x << "," << y;
    const size_t large = 2 + 32 * 32;
    EXPECT_EQ(iconProperty.values[large], 64);
    EXPECT_EQ(iconProperty.values[large + 1], 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(uint32_t(iconProperty.values[large + 2 + size_t(y) * 64 + size_t(x)]), icon.At(x / 2, y / 2))
                << x << "," << y;

    EXPECT_EQ(Read(window, "_NET_WM_PID").values, std::vector<long>{getpid()});
}

TEST_F(X11WindowTest, CloseBoxIsTheDeleteWindowProtocol) {
    const WindowId window = backend->CreateWindow(Params({0, 0, 100, 100}));
    Sync();
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(Probe(), window, &protocols, &count));
    const std::set<Atom> listed(protocols, protocols + count);
    XFree(protocols);
    EXPECT_TRUE(listed.count(AtomOf("WM_DELETE_WINDOW")));

    // What a window manager sends when the close box is clicked.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = AtomOf("WM_PROTOCOLS");
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(AtomOf("WM_DELETE_WINDOW"));
    XSendEvent(Probe(), window, False, NoEventMask, &message);
    XSync(Probe(), False);
    EXPECT_TRUE(WaitFor(Event::Type::CloseRequest, window));
}

// Which title-bar functions the Motif hints leave; a window with every button and a sizeable
// frame says nothing and keeps the desktop's defaults.
TEST_F(X11WindowTest, MotifHintsRemoveWhatTheWindowLacks) {
    const struct {
        const char* name;
        bool fixedSize, maximizeButton, minimizeButton;
        bool hinted;
        long functionsOn, functionsOff, decorationsOff;
    } cases[] = {
        {"sizeable, all buttons", false, true, true, false, 0, 0, 0},
        {"fixed, no maximise", true, false, true, true, FuncMove | FuncClose | FuncMinimize,
         FuncMaximize | FuncResize, DecorMaximize},
        {"fixed with maximise button", true, true, true, true, FuncMinimize,
         FuncMaximize | FuncResize, DecorMaximize},
        {"sizeable, no minimise", false, true, false, true, FuncResize | FuncMaximize,
         FuncMinimize, DecorMinimize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowParams params = Params({0, 0, 120, 80});
        params.fixedSize = c.fixedSize;
        params.maximizeButton = c.maximizeButton;
        params.minimizeButton = c.minimizeButton;
        const WindowId window = backend->CreateWindow(params);
        Sync();
        const Property hints = Read(window, "_MOTIF_WM_HINTS");
        if (!c.hinted) {
            EXPECT_EQ(hints.type, None);
            continue;
        }
        ASSERT_EQ(hints.values.size(), 5u);
        EXPECT_EQ(hints.values[0] & 3, 3) << "functions and decorations are both given";
        EXPECT_EQ(hints.values[1] & c.functionsOn, c.functionsOn);
        EXPECT_EQ(hints.values[1] & c.functionsOff, 0);
        EXPECT_EQ(hints.values[2] & c.decorationsOff, 0);
        backend->DestroyWindow(window);
    }
}

// WM_NAME holds a Latin-1 title as STRING and any other as UTF8_STRING; _NET_WM_NAME is the
// UTF-8 title; both byte for byte, also after SetTitle.
TEST_F(X11WindowTest, TitlesInEveryEncoding) {
    const struct {
        const char* title;
        const char* wmNameType;
        std::string wmName;
    } cases[] = {
        {"Plain", "STRING", "Plain"},
        {"Gr\xC3\xB6\xC3\x9F" "e", "STRING", "Gr\xF6\xDF" "e"},
        {"Stops \xE2\x80\xA2 4", "UTF8_STRING", "Stops \xE2\x80\xA2 4"},
        {"", "STRING", ""},
    };
    const WindowId window = backend->CreateWindow(Params({0, 0, 100, 100}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        backend->SetTitle(window, c.title);
        Sync();
        const Property name = Read(window, "WM_NAME");
        EXPECT_EQ(name.type, AtomOf(c.wmNameType));
        EXPECT_EQ(name.bytes, c.wmName);
        EXPECT_EQ(Read(window, "_NET_WM_NAME").bytes, c.title);
    }
}

// A caption of megabytes is no title for a window manager: what the window system gets is cut to
// a few kilobytes at a character boundary, ends with an ellipsis, and a short title is whole.
TEST_F(X11WindowTest, HugeTitlesAreCutAtACharacterBoundary) {
    const std::string bullet = "\xE2\x80\xA2";
    std::string bullets;
    while (bullets.size() < (5u << 20)) bullets += bullet;
    const struct {
        const char* what;
        std::string title;
    } cases[] = {
        {"5 MB of ASCII", std::string(5u << 20, 'T')},
        {"5 MB of three-byte characters", bullets},
        {"one byte past the bound", "a" + bullets.substr(0, MaxWindowTitle)},
    };
    const WindowId window = backend->CreateWindow(Params({0, 0, 100, 100}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend->SetTitle(window, c.title);
        Sync();
        for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME", "WM_NAME"}) {
            SCOPED_TRACE(property);
            const std::string sent = Read(window, property).bytes;
            ASSERT_LE(sent.size(), MaxWindowTitle);
            EXPECT_GT(sent.size(), MaxWindowTitle - 8);
            ASSERT_EQ(sent.substr(sent.size() - 3), "\xE2\x80\xA6");
            const std::string kept = sent.substr(0, sent.size() - 3);
            EXPECT_EQ(c.title.compare(0, kept.size(), kept), 0) << "a prefix of the title";
            EXPECT_NE(static_cast<unsigned char>(c.title[kept.size()]) & 0xC0, 0x80) << "cut between characters";
        }
    }
    const std::string whole(MaxWindowTitle, 'w');
    backend->SetTitle(window, whole);
    Sync();
    EXPECT_EQ(Read(window, "_NET_WM_NAME").bytes, whole);
}

TEST_F(X11WindowTest, ShownWindowHasItsClientSizeAndPosition) {
    const WindowId window = ShowWindow(Params({100, 80, 392, 280}));
    Sync();
    const XWindowAttributes attributes = Attributes(window);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 292);
    EXPECT_EQ(attributes.height, 200);
    EXPECT_EQ(attributes.depth, 24);

    int x = 0, y = 0;
    ::Window child = None;
    XTranslateCoordinates(Probe(), window, Root(), 0, 0, &x, &y, &child);
    EXPECT_EQ(backend->ClientOrigin(window), (TPoint{x, y}));
    EXPECT_EQ(backend->ClientOrigin(window), (TPoint{100, 80})) << "no window manager moves it";

    backend->ShowWindow(window, false);
    Sync();
    EXPECT_EQ(Attributes(window).map_state, IsUnmapped);
}

// Present copies exactly the given area (clipped to the buffer) and nothing else.
TEST_F(X11WindowTest, PresentPutsTheAreaOfTheBufferOnScreen) {
    const WindowId window = ShowWindow(Params({10, 10, 74, 58}));
    const Surface first = Pattern(64, 48, 0);
    const Surface second = Pattern(64, 48, 100);
    const TRect inner{8, 4, 40, 30};
    const TRect corner{50, 40, 100, 100};   // reaches past the buffer
    backend->Present(window, first, first.Bounds());
    backend->Present(window, second, inner);
    backend->Present(window, second, corner);
    Sync();

    const std::vector<unsigned long> screen = ReadPixels(window, first.Bounds());
    ASSERT_EQ(screen.size(), 64u * 48u);
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const bool updated = inner.Contains({x, y}) || corner.Contains({x, y});
            const Pixel expected = (updated ? second : first).At(x, y) & 0xFFFFFF;
            ASSERT_EQ(screen[size_t(y) * 64 + size_t(x)], expected) << "at " << x << "," << y;
        }
    }
}

// What is presented while the window is hidden is what it shows the moment it is mapped, before
// anything is presented again; the picture held for that is let go by the first present after
// the map, and a window hidden and shown again appears with what was presented meanwhile.
TEST_F(X11WindowTest, PresentedWhileHiddenShowsWithTheMap) {
    const WindowId window = backend->CreateWindow(Params({10, 10, 74, 58}));
    const Surface first = Pattern(64, 48, 0);
    const Surface second = Pattern(64, 48, 100);
    const auto pixmaps = [&] { return ResourcesOfOwner(Probe(), window)["PIXMAP"]; };
    const auto shows = [&](const Surface& picture) {
        const std::vector<unsigned long> screen = ReadPixels(window, picture.Bounds());
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < picture.Width(); ++x)
                if (screen.size() != 64u * 48u || screen[size_t(y) * 64 + size_t(x)] != (picture.At(x, y) & 0xFFFFFF))
                    return false;
        return true;
    };
    Sync();
    const int before = pixmaps();
    for (const Surface* picture : {&first, &second}) {
        SCOPED_TRACE(picture == &first ? "the first show" : "shown again");
        backend->Present(window, *picture, picture->Bounds());
        backend->ShowWindow(window, true);
        ASSERT_TRUE(WaitFor(Event::Type::Exposed, window));
        EXPECT_TRUE(shows(*picture)) << "the map showed the picture presented before it";
        EXPECT_EQ(pixmaps(), before + 1);
        backend->Present(window, *picture, {0, 0, 8, 8});
        Sync();
        EXPECT_EQ(pixmaps(), before) << "the picture for the map is let go";
        EXPECT_TRUE(shows(*picture));
        backend->ShowWindow(window, false);
        Sync();
    }
}

TEST_F(X11WindowTest, MappingAndUncoveringExposeTheArea) {
    const WindowParams params = Params({200, 150, 360, 270});
    const WindowId window = backend->CreateWindow(params);
    backend->ShowWindow(window, true);
    const auto mapped = WaitFor(Event::Type::Exposed, window);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->area, (TRect{0, 0, 160, 120}));

    // Another program's window covers part of ours and goes away again.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const ::Window cover = XCreateWindow(Probe(), Root(), 210, 170, 30, 20, 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(Probe(), cover);
    XSync(Probe(), False);
    XDestroyWindow(Probe(), cover);
    XSync(Probe(), False);
    const auto uncovered = WaitFor(Event::Type::Exposed, window);
    ASSERT_TRUE(uncovered);
    EXPECT_EQ(uncovered->area, (TRect{10, 20, 40, 40}));
}

// With a window manager, mapping waits for it and activation is a request to it; the focus
// follows once the manager has mapped the window. The probe plays the window manager.
TEST_F(X11WindowTest, ActivationWithAWindowManager) {
    const ::Window manager = XCreateSimpleWindow(Probe(), Root(), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(Probe(), AtomOf("WM_S0"), manager, CurrentTime);
    XSelectInput(Probe(), Root(), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(Probe(), False);

    const WindowId window = backend->CreateWindow(Params({0, 0, 100, 100}));
    backend->ShowWindow(window, true);
    backend->Activate(window);
    Sync();
    EXPECT_EQ(Attributes(window).map_state, IsUnmapped) << "the manager has not mapped it yet";

    bool mapRequested = false;
    bool activationRequested = false;
    while (XPending(Probe())) {
        XEvent event;
        XNextEvent(Probe(), &event);
        if (event.type == MapRequest && event.xmaprequest.window == window) mapRequested = true;
        if (event.type == ClientMessage && event.xclient.window == window &&
            event.xclient.message_type == AtomOf("_NET_ACTIVE_WINDOW"))
            activationRequested = event.xclient.data.l[0] == 1;
    }
    EXPECT_TRUE(mapRequested);
    EXPECT_TRUE(activationRequested) << "an application's request to activate";

    XSelectInput(Probe(), Root(), NoEventMask);
    XMapWindow(Probe(), window);
    XSync(Probe(), False);
    EXPECT_TRUE(WaitFor(Event::Type::FocusGained, window));
    XDestroyWindow(Probe(), manager);
    XSync(Probe(), False);
}

// The work area the window manager publishes for the current desktop, else the whole screen.
TEST_F(X11WindowTest, DesktopRectIsTheCurrentWorkArea) {
    EXPECT_EQ(backend->DesktopRect(), (TRect{0, 0, 1280, 1024}));

    const long workAreas[] = {0, 0, 1280, 1024, 10, 20, 1000, 900};
    const long current = 1;
    XChangeProperty(Probe(), Root(), AtomOf("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(workAreas), 8);
    XChangeProperty(Probe(), Root(), AtomOf("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&current), 1);
    XSync(Probe(), False);
    EXPECT_EQ(backend->DesktopRect(), (TRect{10, 20, 1010, 920}));

    XDeleteProperty(Probe(), Root(), AtomOf("_NET_CURRENT_DESKTOP"));
    XSync(Probe(), False);
    EXPECT_EQ(backend->DesktopRect(), (TRect{0, 0, 1280, 1024})) << "no current desktop: the first";
    XDeleteProperty(Probe(), Root(), AtomOf("_NET_WORKAREA"));
    XSync(Probe(), False);
}

// Any client may set the root window's properties: a desktop index past the list (0xFFFFFFFF is
// sign-extended by Xlib), areas of another format or type, too short or off the screen give the
// screen, and nothing is read out of bounds.
TEST_F(X11WindowTest, HostileRootPropertiesGiveTheScreen) {
    const TRect screen{0, 0, 1280, 1024};
    const long areas[] = {0, 0, 1280, 1024, 10, 20, 1000, 900};
    const short shortAreas[] = {10, 20, 1000, 900};
    const long offScreen[] = {60000, 60000, 100, 100};
    const long hugeArea[] = {-1, -1, -1, -1};
    const long desktopMax = long(0xFFFFFFFFu), desktopOne = 1, desktopWraps = 0x3FFFFFFF;
    auto set = [&](const char* name, Atom type, int format, const void* data, int count) {
        XChangeProperty(Probe(), Root(), AtomOf(name), type, format, PropModeReplace,
                        static_cast<const unsigned char*>(data), count);
    };
    const struct {
        const char* what;
        std::function<void()> setUp;
    } cases[] = {
        {"desktop 0xFFFFFFFF", [&] { set("_NET_WORKAREA", XA_CARDINAL, 32, areas, 8);
                                      set("_NET_CURRENT_DESKTOP", XA_CARDINAL, 32, &desktopMax, 1); }},
        {"desktop 0x3FFFFFFF", [&] { set("_NET_WORKAREA", XA_CARDINAL, 32, areas, 8);
                                      set("_NET_CURRENT_DESKTOP", XA_CARDINAL, 32, &desktopWraps, 1); }},
        {"desktop 0xFFFFFFFF, no work area", [&] { set("_NET_CURRENT_DESKTOP", XA_CARDINAL, 32, &desktopMax, 1); }},
        {"work area of format 16", [&] { set("_NET_WORKAREA", XA_CARDINAL, 16, shortAreas, 4); }},
        {"work area of format 8", [&] { set("_NET_WORKAREA", XA_CARDINAL, 8, "0123456789abcdef", 16); }},
        {"work area as a string", [&] { set("_NET_WORKAREA", XA_STRING, 8, "10 20 1000 900", 14); }},
        {"work area of three values", [&] { set("_NET_WORKAREA", XA_CARDINAL, 32, areas + 4, 3); }},
        {"second area cut short", [&] { set("_NET_WORKAREA", XA_CARDINAL, 32, areas, 7);
                                         set("_NET_CURRENT_DESKTOP", XA_CARDINAL, 32, &desktopOne, 1); }},
        {"work area off the screen", [&] { set("_NET_WORKAREA", XA_CARDINAL, 32, offScreen, 4); }},
        {"work area of 0xFFFFFFFF", [&] { set("_NET_WORKAREA", XA_CARDINAL, 32, hugeArea, 4); }},
        {"desktop of format 8", [&] { set("_NET_WORKAREA", XA_CARDINAL, 32, areas, 8);
                                       set("_NET_CURRENT_DESKTOP", XA_CARDINAL, 8, "\xFF\xFF\xFF\xFF", 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XDeleteProperty(Probe(), Root(), AtomOf("_NET_WORKAREA"));
        XDeleteProperty(Probe(), Root(), AtomOf("_NET_CURRENT_DESKTOP"));
        c.setUp();
        XSync(Probe(), False);
        EXPECT_EQ(backend->DesktopRect(), screen);
    }
    XDeleteProperty(Probe(), Root(), AtomOf("_NET_WORKAREA"));
    XDeleteProperty(Probe(), Root(), AtomOf("_NET_CURRENT_DESKTOP"));
    XSync(Probe(), False);
}

// The resource database is read one way at start-up and at every change: its first MiB, in
// whole lines. An Xft.dpi beyond it counts at neither, an entry cut at the MiB's end is not read
// as another value, and a change elsewhere in the database leaves the scale as it was.
TEST_F(X11WindowTest, TheResourceDatabaseIsReadTheSameWayAtStartAndAtEveryChange) {
    const char* saved = std::getenv("ORBEL_SCALE");
    const std::optional<std::string> scaleEnv = saved ? std::optional<std::string>(saved) : std::nullopt;
    unsetenv("ORBEL_SCALE");
    constexpr size_t kMiB = 1 << 20;
    // Lines of filler up to `size` bytes.
    const auto filler = [](size_t size) {
        std::string text;
        for (int i = 0; text.size() < size; ++i) text += "*filler" + std::to_string(i) + ":\tsome value\n";
        text.resize(size - 1);
        return text + "\n";
    };
    const auto setDatabase = [&](const std::string& text) {
        XChangeProperty(Probe(), Root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        XSync(Probe(), False);
    };
    const std::string beyond = filler(kMiB + 100) + "Xft.dpi:\t192\n";
    const std::string cut = filler(kMiB - 11) + "Xft.dpi:\t192\n";  // the MiB ends in "Xft.dpi:\t19"
    const struct {
        const char* what;
        std::string database;
        double scale;
    } starts[] = {
        {"Xft.dpi within the first MiB", "Xft.dpi:\t192\n" + filler(kMiB + 100), 2},
        {"Xft.dpi beyond the first MiB", beyond, 1},
        {"Xft.dpi cut at the end of the first MiB", cut, 1},
    };
    for (const auto& c : starts) {
        SCOPED_TRACE(c.what);
        backend.reset();
        setDatabase(c.database);
        testing::internal::CaptureStderr();
        backend = plat::CreateX11Backend();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->ScreenScale(), c.scale);
        EXPECT_NE(said.find("larger than 1 MiB"), std::string::npos) << said;
    }

    // Started with Xft.dpi beyond the first MiB: a change elsewhere keeps scale 1, so the first
    // change of scale that arrives is the one a new Xft.dpi at the start makes.
    backend.reset();
    setDatabase(beyond);
    backend = plat::CreateX11Backend();
    ASSERT_NE(backend, nullptr);
    ASSERT_EQ(backend->ScreenScale(), 1);
    Sync();
    setDatabase("*unrelated:\ttrue\n" + beyond);
    setDatabase("Xft.dpi:\t144\n" + beyond);
    EXPECT_TRUE(WaitFor([](const Event& e) { return e.type == Event::Type::ScaleChanged; }));
    EXPECT_EQ(backend->ScreenScale(), 1.5);

    XDeleteProperty(Probe(), Root(), XA_RESOURCE_MANAGER);
    XSync(Probe(), False);
    if (scaleEnv) setenv("ORBEL_SCALE", scaleEnv->c_str(), 1);
}

// A destroyed window is gone from the screen; later calls with its id change nothing.
TEST_F(X11WindowTest, DestroyedWindowIsGoneAndItsIdHarmless) {
    const WindowId window = ShowWindow(Params({0, 0, 50, 50}));
    const WindowId other = ShowWindow(Params({60, 0, 110, 50}));
    backend->DestroyWindow(window);
    Sync();
    const std::vector<::Window> stack = Stack();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), ::Window(window)), 0);
    EXPECT_EQ(std::count(stack.begin(), stack.end(), ::Window(other)), 1);

    const Surface buffer(50, 50);
    backend->DestroyWindow(window);
    backend->DestroyWindow(0);
    backend->ShowWindow(window, true);
    backend->SetTitle(window, "gone");
    backend->Present(window, buffer, buffer.Bounds());
    backend->Activate(window);
    EXPECT_EQ(backend->ClientOrigin(window), (TPoint{}));
    Sync();
    EXPECT_EQ(Attributes(other).map_state, IsViewable);
}

// The window manager (played by the probe) resizes the window: Resized with the new client size.
// The configure events that confirm the sizes the layer asked for tell nothing, nor does a move.
TEST_F(X11WindowTest, ResizedTellsOnlySizesTheLayerDidNotAskFor) {
    const WindowId window = ShowWindow(Params({100, 80, 300, 230}));
    backend->ResizeWindow(window, 240, 170);
    backend->ResizeWindow(window, 260, 180);
    Sync();
    XMoveWindow(Probe(), window, 120, 90);
    XResizeWindow(Probe(), window, 310, 205);
    XSync(Probe(), False);
    const auto resized = WaitFor([](const Event& e) { return e.type == Event::Type::Resized; });
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->window, window);
    EXPECT_EQ(resized->area, (TRect{0, 0, 310, 205}));

    // A size asked for after the window manager's is again only confirmed.
    backend->ResizeWindow(window, 330, 220);
    Sync();
    XResizeWindow(Probe(), window, 150, 120);
    XSync(Probe(), False);
    const auto next = WaitFor([](const Event& e) { return e.type == Event::Type::Resized; });
    ASSERT_TRUE(next);
    EXPECT_EQ(next->area, (TRect{0, 0, 150, 120}));
}

// The pointer over a window shows the shape set for it: the server's cursor there is the cursor
// font's glyph for the shape (a blank one for the hidden pointer).
TEST_F(X11WindowTest, PointerShapeIsTheCursorTheServerShows) {
    if (!HasXFixes(Probe())) GTEST_SKIP() << "the server has no XFIXES";
    const WindowId window = ShowWindow(Params({100, 100, 200, 200}));
    const struct {
        PointerShape shape;
        unsigned glyph;
    } cases[] = {
        {PointerShape::Arrow, XC_left_ptr}, {PointerShape::IBeam, XC_xterm}, {PointerShape::Hand, XC_hand2},
        {PointerShape::Cross, XC_crosshair}, {PointerShape::Wait, XC_watch}, {PointerShape::SizeWE, XC_sb_h_double_arrow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.shape));
        const CursorImage expected = FontCursorImage(Probe(), c.glyph, 400, 400);
        ASSERT_GT(expected.width, 0);
        backend->SetPointerShape(window, c.shape);
        Sync();
        MoveTo(150, 150);
        EXPECT_EQ(CurrentCursor(Probe()), expected);
    }
    backend->SetPointerShape(window, PointerShape::Hidden);
    Sync();
    MoveTo(151, 150);
    const CursorImage hidden = CurrentCursor(Probe());
    EXPECT_TRUE(std::all_of(hidden.pixels.begin(), hidden.pixels.end(), [](unsigned long p) { return (p >> 24) == 0; }))
        << "every pixel of the hidden pointer is transparent";
}

}  // namespace
}  // namespace orbel_test
