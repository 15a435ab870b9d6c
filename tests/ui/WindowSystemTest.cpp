// The window layer on its own, linked without any control or form: windows made by class, keys
// offered to the top-level window before the focused one, the focus given back on activation,
// close requests and scale changes told to the top-level windows, hooks with several handlers,
// timers that are an id and a callback, and the loop's one turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/WindowSystem.h"

using namespace orbel;

namespace orbel_test {
namespace {

struct Received {
    HWND window;
    uint32_t msg;
    WPARAM wParam;
};
std::vector<Received> gReceived;
// What the top-level window answers to a key preview.
LRESULT gPreviewAnswer = 0;

LRESULT RecordingProc(HWND w, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NCCREATE && msg != WM_CREATE && msg != WM_ERASEBKGND && msg != WM_PAINT)
        gReceived.push_back({w, msg, wParam});
    if (msg >= WL_PREVIEW && msg < WL_PLACEFOCUS) return gPreviewAnswer;
    return DefWindowProcA(w, msg, wParam, lParam);
}

class WindowLayer : public ::testing::Test {
protected:
    WindowLayer() {
        auto backend = std::make_unique<plat::HeadlessBackend>();
        Backend = backend.get();
        plat::InstallWindowSystem(std::move(backend));
        gReceived.clear();
        gPreviewAnswer = 0;
        WNDCLASSEXA wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "Probe";
        RegisterClassExA(&wc);
        top = CreateWindowExA(0, "Probe", "top", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowExA(0, "Probe", "child", WS_CHILD, 10, 10, 20, 20, top, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        ShowWindow(child, SW_SHOW);
    }
    ~WindowLayer() override { plat::RemoveWindowSystem(); }

    void Inject(plat::Event::Type type, uint16_t key = 0, uint32_t shift = 0) {
        plat::Event e;
        e.type = type;
        e.window = top->native;
        e.key = key;
        e.shift = shift;
        Backend->Inject(e);
        while (plat::WS().ProcessOne()) {
        }
    }
    std::vector<uint32_t> MessagesOf(HWND w) const {
        std::vector<uint32_t> out;
        for (const Received& r : gReceived)
            if (r.window == w) out.push_back(r.msg);
        return out;
    }

    plat::HeadlessBackend* Backend;
    HWND top;
    HWND child;
};

// Each key goes to the top-level window first (as WL_PREVIEW + the key message); unless it keeps
// it, the focused window gets it. Alt makes the system variants.
TEST_F(WindowLayer, TheTopLevelWindowSeesEachKeyFirstAndMayKeepIt) {
    SetFocus(child);
    struct Case {
        plat::Event::Type type;
        uint32_t shift;
        LRESULT answer;
        uint32_t msg;
        bool reachesChild;
    } cases[] = {
        {plat::Event::Type::KeyDown, 0, 0, WM_KEYDOWN, true},
        {plat::Event::Type::KeyUp, 0, 0, WM_KEYUP, true},
        {plat::Event::Type::KeyDown, plat::ssAlt, 0, WM_SYSKEYDOWN, true},
        {plat::Event::Type::KeyUp, plat::ssAlt, 0, WM_SYSKEYUP, true},
        {plat::Event::Type::KeyDown, 0, 1, WM_KEYDOWN, false},
        {plat::Event::Type::KeyUp, 0, 1, WM_KEYUP, false},
    };
    for (const Case& c : cases) {
        gReceived.clear();
        gPreviewAnswer = c.answer;
        Inject(c.type, plat::VK_TAB, c.shift);
        EXPECT_EQ(MessagesOf(top), std::vector<uint32_t>{WL_PREVIEW + c.msg}) << c.msg;
        EXPECT_EQ(MessagesOf(child), c.reachesChild ? std::vector<uint32_t>{c.msg} : std::vector<uint32_t>{})
            << c.msg << " answer " << c.answer;
        ASSERT_FALSE(gReceived.empty());
        EXPECT_EQ(gReceived.front().window, top) << "the preview comes first";
        EXPECT_EQ(gReceived.back().wParam, plat::VK_TAB);
    }
}

// A window that loses the activation loses the focus and hears WA_INACTIVE; activated again it
// hears WA_ACTIVE, then WL_PLACEFOCUS, and DefWindowProcA gives the focus back to the window that
// had it.
TEST_F(WindowLayer, ActivationTakesTheFocusAndDefWindowProcGivesItBack) {
    SetFocus(child);
    gReceived.clear();
    Inject(plat::Event::Type::FocusLost);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(MessagesOf(child), std::vector<uint32_t>{WM_KILLFOCUS});
    ASSERT_EQ(MessagesOf(top), std::vector<uint32_t>{WM_ACTIVATE});
    EXPECT_EQ(gReceived.back().wParam, WA_INACTIVE);

    gReceived.clear();
    Inject(plat::Event::Type::FocusGained);
    EXPECT_EQ(GetFocus(), child);
    ASSERT_EQ(MessagesOf(top), (std::vector<uint32_t>{WM_ACTIVATE, WL_PLACEFOCUS}));
    EXPECT_EQ(gReceived.front().wParam, WA_ACTIVE);
    EXPECT_EQ(MessagesOf(child), std::vector<uint32_t>{WM_SETFOCUS});

    // The window that had the focus is gone: activation gives it to nobody.
    Inject(plat::Event::Type::FocusLost);
    DestroyWindow(child);
    Inject(plat::Event::Type::FocusGained);
    EXPECT_EQ(GetFocus(), nullptr);
}

// A close request and a new scale reach the owners of the top-level windows as messages: the
// close only the window it was asked of, the scale every top-level window (a child hears
// nothing). While a modal window is up the others hear no close request; it ends when the modal
// window goes, and modal windows nest.
TEST_F(WindowLayer, CloseRequestsAndScaleChangesReachTopLevelWindows) {
    HWND second = CreateWindowExA(0, "Probe", "second", WS_POPUP, 200, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
    HWND third = CreateWindowExA(0, "Probe", "third", WS_POPUP, 300, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
    const auto requestClose = [&](HWND w) {
        plat::Event e;
        e.type = plat::Event::Type::CloseRequest;
        e.window = w->native;
        Backend->Inject(e);
        while (plat::WS().ProcessOne()) {
        }
    };
    plat::WindowSystem& ws = plat::WS();
    gReceived.clear();
    requestClose(second);
    EXPECT_EQ(MessagesOf(second), std::vector<uint32_t>{WM_CLOSE});
    EXPECT_TRUE(MessagesOf(top).empty());

    gReceived.clear();
    ws.SetScale(2);
    ws.SetScale(2);  // no change: nobody hears of it
    for (HWND w : {top, second, third}) EXPECT_EQ(MessagesOf(w), std::vector<uint32_t>{WL_SCALECHANGED});
    EXPECT_TRUE(MessagesOf(child).empty());

    ws.BeginModal(second);
    ws.BeginModal(third);
    gReceived.clear();
    for (HWND w : {top, second, third}) requestClose(w);
    EXPECT_EQ(MessagesOf(third), std::vector<uint32_t>{WM_CLOSE});
    EXPECT_TRUE(MessagesOf(top).empty() && MessagesOf(second).empty()) << "only the modal window hears it";

    DestroyWindow(third);  // the modal window before it is up again
    EXPECT_EQ(ws.ModalWindow(), second);
    gReceived.clear();
    for (HWND w : {top, second}) requestClose(w);
    EXPECT_EQ(MessagesOf(second), std::vector<uint32_t>{WM_CLOSE});
    EXPECT_TRUE(MessagesOf(top).empty());

    ws.EndModal(second);
    gReceived.clear();
    requestClose(top);
    EXPECT_EQ(MessagesOf(top), std::vector<uint32_t>{WM_CLOSE});
}

// The idle and input hooks hold several handlers, run in the order they were added. A handler
// may remove itself or one after it (which then does not run) and add one (which runs from the
// next round on).
TEST_F(WindowLayer, HooksHoldSeveralHandlers) {
    plat::WindowSystem& ws = plat::WS();
    std::string ran;
    plat::Hooks::Id b = 0, c = 0;
    const auto a = ws.OnIdle.Add([&] { ran += 'a'; });
    b = ws.OnIdle.Add([&] {
        ran += 'b';
        ws.OnIdle.Remove(b);
        ws.OnIdle.Remove(c);
        ws.OnIdle.Add([&] { ran += 'd'; });
    });
    c = ws.OnIdle.Add([&] { ran += 'c'; });
    ws.Idle();
    EXPECT_EQ(ran, "ab");
    ws.Idle();
    EXPECT_EQ(ran, "abad");
    ws.OnIdle.Remove(a);
    ws.Idle();
    EXPECT_EQ(ran, "abadd");

    // Presses and keys that are keys of the layer's reach every input handler; a key only
    // assistive technology has a use for reaches none.
    std::string input;
    ws.OnUserInput.Add([&] { input += '1'; });
    ws.OnUserInput.Add([&] { input += '2'; });
    Inject(plat::Event::Type::KeyDown, 0);
    EXPECT_EQ(input, "");
    Inject(plat::Event::Type::KeyDown, plat::VK_TAB);
    Inject(plat::Event::Type::ButtonDown);
    EXPECT_EQ(input, "1212");
}

// One turn handles one event or due timer. A turn that finds none does the idle work and then
// waits only when asked to and not told to stop; on the headless backend a wait moves the clock
// to the next deadline, so a turn that did not wait leaves the clock where it was.
TEST_F(WindowLayer, ATurnWaitsOnlyWhenAskedAndNotStopped) {
    using Wait = plat::WindowSystem::Wait;
    plat::WindowSystem& ws = plat::WS();
    while (ws.Turn(Wait::No)) {
    }
    int idles = 0, fired = 0;
    ws.OnIdle.Add([&] { ++idles; });
    ws.SetTimer(100, [&] { ++fired; });
    plat::Event e;
    e.type = plat::Event::Type::FocusGained;
    e.window = top->native;
    Backend->Inject(e);

    EXPECT_TRUE(ws.Turn(Wait::Yes));
    EXPECT_EQ(ws.ActiveWindow(), top) << "the event was handled";
    EXPECT_EQ(idles, 0);
    EXPECT_FALSE(ws.Turn(Wait::No));
    EXPECT_FALSE(ws.Turn(Wait::Yes, [] { return true; }));
    EXPECT_EQ(idles, 2);
    EXPECT_EQ(Backend->Now(), 0) << "no turn waited";
    EXPECT_EQ(ws.NextDeadline(), 100);

    EXPECT_FALSE(ws.Turn(Wait::Yes, [] { return false; }));
    EXPECT_EQ(Backend->Now(), 100) << "the turn waited for the timer";
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(ws.Turn(Wait::No));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ws.NextDeadline(), 200);
}

// Timers are ids with callbacks: each fires at its own deadline, re-armed from it; a late one
// fires once and skips what it missed; a callback may kill its own timer; ids are never reused,
// not even by a new window system.
TEST_F(WindowLayer, TimersAreIdsWithCallbacks) {
    plat::WindowSystem& ws = plat::WS();
    std::vector<std::pair<char, plat::TimeMs>> fired;
    const auto a = ws.SetTimer(30, [&] { fired.push_back({'a', Backend->Now()}); });
    plat::WindowSystem::TimerId b = 0;
    b = ws.SetTimer(50, [&] {
        fired.push_back({'b', Backend->Now()});
        ws.KillTimer(b);
    });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    for (plat::TimeMs t = 0; t <= 100; t += 10) {
        Backend->SetTime(t);
        while (ws.ProcessOne()) {
        }
    }
    EXPECT_EQ(fired, (std::vector<std::pair<char, plat::TimeMs>>{{'a', 30}, {'b', 50}, {'a', 60}, {'a', 90}}));
    EXPECT_EQ(ws.NextDeadline(), 120);

    fired.clear();
    Backend->SetTime(1000);  // late by many ticks
    while (ws.ProcessOne()) {
    }
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(ws.NextDeadline(), 1030);

    ws.KillTimer(a);
    EXPECT_FALSE(ws.NextDeadline().has_value());
    plat::InstallWindowSystem(std::make_unique<plat::HeadlessBackend>());
    const auto c = plat::WS().SetTimer(10, [] {});
    EXPECT_GT(c, b) << "an id kept from the old window system stops nothing new";
}

}  // namespace
}  // namespace orbel_test
