// The message box: on a real X server a window with the application's title, the message wrapped
// to a readable width and an OK button, closed by OK, Enter, Space, Escape or the window
// manager's close; nothing shown on the headless backend or when there is no display; while it
// is up, the program's other windows take no presses and no close requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <X11/keysym.h>

#include "ProbedXvfbTest.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace orbel_test {
namespace {

constexpr const char* kTitle = "Box Test";
constexpr int kFooterHeight = 50;   // the grey band with the button
constexpr int kTextPadding = 16;

const std::string kLongText =
    "The quick brown fox jumps over the lazy dog, and then it jumps back again because the dog "
    "did not notice the first time. A path that cannot break at a space follows: "
    "/usr/share/orbel/a/very/long/path/without/any/space/in/it/that/is/wider/than/one/line.txt";

// Text is drawn in a dark grey; anti-aliased edges are lighter, the cores are dark.
bool Ink(Rgb c) { return Red(c) < 128 && Green(c) < 128 && Blue(c) < 128; }

// Rows of the area that hold ink, grouped into runs of neighbouring rows: the lines of text.
int InkLines(const Image& image, int top, int bottom) {
    int lines = 0;
    bool previous = false;
    for (int y = top; y < bottom; ++y) {
        bool any = false;
        for (int x = 0; x < image.width && !any; ++x) any = Ink(image.At(x, y));
        if (any && !previous) ++lines;
        previous = any;
    }
    return lines;
}

class MessageBoxTest : public ProbedXvfbTest {
protected:
    // Shows the box the way a program shows an error, in a child process (the box's loop keeps
    // it until the box is closed); the child exits with 0 when the call returns.
    Window Open(const std::string& text) {
        box.StartFunction([text] {
            Application->Title = kTitle;
            try {
                Application->Initialize();
            } catch (const std::exception&) {
                return 2;
            }
            Application->ShowException(Exception(text));
            return 0;
        });
        return probe->WaitForWindow(kTitle, box.Pid());
    }

    // The box has gone and the call has returned.
    void ExpectClosed() {
        const std::optional<int> status = box.WaitExit(milliseconds(5000));
        ASSERT_TRUE(status.has_value()) << "the box did not close";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
        // The server removes the windows of a client that has gone soon after.
        EXPECT_TRUE(WaitUntil([&] { return probe->ViewableNamed(kTitle).empty(); }));
    }

    ChildProcess box;
};

TEST_F(MessageBoxTest, ShowsTheTitleAndTheWrappedTextAboveAnOkButton) {
    const Window w = Open(kLongText);
    ASSERT_NE(w, None) << "no window titled " << kTitle;
    const Geometry g = probe->GeometryOf(w);

    // A fixed-size box, centred on the screen, narrow enough that long text wraps.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(probe->Dpy(), w, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, hints.max_width);
    EXPECT_EQ(hints.min_height, hints.max_height);
    EXPECT_LE(g.width, 360 + 2 * kTextPadding);
    EXPECT_NEAR(g.CentreX2(), probe->RootWidth(), 1);
    EXPECT_NEAR(g.CentreY2(), probe->RootHeight(), 1);

    // The content may arrive a moment after the window is mapped.
    // (An unpainted window reads black, so the white and grey areas tell that it is painted.)
    const Image image = probe->ReadSettled(w, [](const Image& i) {
        return i.At(0, 0) == RgbOf(255, 255, 255) && i.At(0, i.height - 1) == RgbOf(240, 240, 240);
    });
    ASSERT_GT(image.width, 0) << "no text was drawn";
    // Several lines of text inside the padding of the white area; none cut off at the sides.
    EXPECT_GE(InkLines(image, 0, image.height - kFooterHeight), 4);
    for (int y = 0; y < image.height - kFooterHeight; ++y) {
        for (int x : {0, kTextPadding / 2, image.width - kTextPadding / 2, image.width - 1})
            EXPECT_EQ(image.At(x, y), RgbOf(255, 255, 255)) << "at " << x << "," << y;
    }
    // "OK" is written on the button at the bottom right.
    EXPECT_EQ(InkLines(image, image.height - kFooterHeight, image.height), 1);
    bool okInk = false;
    for (int y = image.height - kFooterHeight; y < image.height; ++y)
        for (int x = image.width - 92; x < image.width - 12; ++x) okInk = okInk || Ink(image.At(x, y));
    EXPECT_TRUE(okInk);

    probe->Tap(XK_Return);
    ExpectClosed();
}

TEST_F(MessageBoxTest, ClosesOnOkEnterSpaceEscapeAndTheWindowManager) {
    const struct {
        const char* name;
        std::function<void(Probe&, Window)> close;
    } cases[] = {
        {"Enter", [](Probe& p, Window) { p.Tap(XK_Return); }},
        {"Space", [](Probe& p, Window) { p.Tap(XK_space); }},
        {"Escape", [](Probe& p, Window) { p.Tap(XK_Escape); }},
        {"click on OK",
         [](Probe& p, Window w) {
             const Geometry g = p.GeometryOf(w);
             p.Click(g.x + g.width - 12 - 40, g.y + g.height - 12 - 13);
         }},
        {"window manager", [](Probe& p, Window w) { p.RequestClose(w); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Window w = Open("Closing by " + std::string(c.name));
        ASSERT_NE(w, None);
        c.close(*probe, w);
        ExpectClosed();
        box.Stop();  // one that failed to close must not stand in for the next
    }
}

TEST_F(MessageBoxTest, OtherKeysAndClicksBesideTheButtonLeaveItOpen) {
    const Window w = Open("Stay");
    ASSERT_NE(w, None);
    const Geometry g = probe->GeometryOf(w);
    probe->Tap(XK_a);
    probe->Tap(XK_Tab);
    probe->Click(g.x + 4, g.y + 4);                               // the text area
    probe->Click(g.x + g.width - 12 - 80 - 6, g.y + g.height - 25);  // just left of the button
    EXPECT_FALSE(box.WaitExit(milliseconds(400)).has_value()) << "the box closed";
    probe->Tap(XK_Escape);
    ExpectClosed();
}

// The demo's exception display runs with the headless backend in tests and snapshots, and
// after a failed start with no window system at all: the box then shows nothing and returns.
TEST(MessageBoxWithoutDisplay, ShowsNothingOnTheHeadlessBackend) {
    plat::InstallWindowSystem(std::make_unique<plat::HeadlessBackend>());
    auto& backend = static_cast<plat::HeadlessBackend&>(plat::WS().GetBackend());
    ShowMessageBox("Title", "Text");
    EXPECT_EQ(backend.LiveWindows(), 0);
    EXPECT_EQ(backend.FindWindow(1), nullptr);
    plat::RemoveWindowSystem();
}

TEST(MessageBoxWithoutDisplay, ReturnsAfterAFailedStart) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("ORBEL_HEADLESS");
    plat::RemoveWindowSystem();
    std::optional<Exception> failure;
    try {
        Application->Initialize();
    } catch (const Exception& e) {
        failure = e;
    }
    ASSERT_TRUE(failure.has_value()) << "the start did not fail without a display";
    Application->ShowException(*failure);
    EXPECT_FALSE(plat::HasWindowSystem());
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

// While a modal window is up, the program's other windows take no presses and cannot be closed;
// the modal window takes both, a close request reaching its form. Destroying it ends that.
class TPressCounter : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int presses = 0;

protected:
    void MouseDown(TMouseButton, TShiftState, int, int) override { ++presses; }
};

void RequestClose(HeadlessApp& app, const TCustomForm* form) {
    plat::Event e;
    e.type = plat::Event::Type::CloseRequest;
    e.window = app.Native(form);
    app.Send(e);
}

TEST(ModalWindow, OtherWindowsTakeNoPressesOrCloseRequests) {
    orbel_test::HeadlessApp app;
    std::vector<TObject*> closed;
    const auto formWithCounter = [&](int left) {
        auto* form = new TForm(&app.app);
        form->SetBounds(left, 0, 100, 50);
        form->OnClose = [&closed](TObject* sender) { closed.push_back(sender); };
        auto* counter = new TPressCounter(form);
        counter->SetBounds(10, 10, 30, 30);
        counter->SetParent(form);
        app.Show(form);
        return std::pair{form, counter};
    };
    auto [main, mainCounter] = formWithCounter(0);
    auto [box, boxCounter] = formWithCounter(200);

    plat::WS().BeginModal(box->Handle());
    app.Click(mainCounter, 5, 5);
    RequestClose(app, main);
    EXPECT_EQ(mainCounter->presses, 0);
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(main->Visible());
    app.Click(boxCounter, 5, 5);
    RequestClose(app, box);
    EXPECT_EQ(boxCounter->presses, 1);
    EXPECT_EQ(closed, std::vector<TObject*>{box});
    EXPECT_FALSE(box->Visible());

    delete box;
    EXPECT_EQ(plat::WS().ModalWindow(), nullptr);
    app.Click(mainCounter, 5, 5);
    EXPECT_EQ(mainCounter->presses, 1);
    RequestClose(app, main);
    EXPECT_EQ(closed, (std::vector<TObject*>{box, main}));
}

// The headless backend, as if a person sat before it: the message box runs its own loop there.
class TInteractiveHeadless : public plat::HeadlessBackend {
public:
    bool Interactive() const override { return true; }
};

// With the message box up, a close request for the main form reaches nobody, one for the box
// closes the box; once it is gone nothing of it is left behind: a close request reaches the
// main form, which ends the program.
TEST(ModalWindow, TheMessageBoxTakesTheCloseRequestsWhileItIsUp) {
    orbel_test::HeadlessApp app(std::make_unique<TInteractiveHeadless>());
    TForm* main = nullptr;
    app.app.CreateForm(main);
    main->SetBounds(0, 0, 100, 50);
    int mainCloses = 0;
    main->OnClose = [&mainCloses](TObject*) { ++mainCloses; };
    app.Show(main);

    // The box's loop runs this timer: each tick is one step of a person's, the last a way out
    // should the box not close.
    HWND box = nullptr;
    bool boxVisibleAfterMainClose = false;
    int tick = 0;
    const auto closeOf = [](HWND w) {
        plat::Event e;
        e.type = plat::Event::Type::CloseRequest;
        e.window = w->native;
        return e;
    };
    const auto timer = plat::WS().SetTimer(10, [&] {
        switch (++tick) {
        case 1:
            box = plat::WS().ModalWindow();
            ASSERT_NE(box, nullptr);
            app.Backend->Inject(closeOf(main->Handle()));
            break;
        case 2:
            boxVisibleAfterMainClose = plat::WS().IsVisible(box);
            app.Backend->Inject(closeOf(box));
            break;
        default:
            if (tick < 10) break;
            ADD_FAILURE() << "the box did not close";
            if (auto* form = dynamic_cast<TCustomForm*>(FindControl(plat::WS().TopLevels().back()))) form->Close();
        }
    });
    ShowMessageBox("Title", "Text");
    plat::WS().KillTimer(timer);

    EXPECT_TRUE(boxVisibleAfterMainClose);
    EXPECT_EQ(mainCloses, 0);
    EXPECT_LT(tick, 10);
    EXPECT_FALSE(plat::WS().IsWindow(box));
    EXPECT_EQ(plat::WS().ModalWindow(), nullptr);
    EXPECT_TRUE(main->Visible());

    RequestClose(app, main);
    EXPECT_EQ(mainCloses, 1);
    EXPECT_FALSE(main->Visible());
    EXPECT_TRUE(app.app.Terminated());
}

}  // namespace
}  // namespace orbel_test
