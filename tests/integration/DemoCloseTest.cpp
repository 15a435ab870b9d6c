// The demo closed as a person closes it, after what a person does first: a click, Tab, Space,
// while the shadow popup is up or a hover fade runs; without a window manager (the close request
// its close button sends) and under openbox, by Alt+F4 and by the manager's own close asked for
// from outside (as a task bar does). Each time it ends with status 0.
#include <functional>

#include "DemoFixture.h"
#include "support/WindowManager.h"

namespace orbel_test {
namespace {

struct BeforeClose {
    const char* name;
    std::function<void(class DemoCloseTest&)> act;
};

// How the window is closed.
enum class CloseBy { Request, AltF4, ManagersClose };

const char* NameOf(CloseBy how) {
    switch (how) {
    case CloseBy::Request: return "WithoutAWindowManager";
    case CloseBy::AltF4: return "ByAltF4UnderOpenbox";
    case CloseBy::ManagersClose: return "ByOpenboxsOwnClose";
    }
    return "";
}

class DemoCloseTest : public DemoTest, public ::testing::WithParamInterface<std::tuple<size_t, CloseBy>> {
public:
    static const std::vector<BeforeClose>& Cases();

    CloseBy How() const { return std::get<1>(GetParam()); }
    bool WithManager() const { return How() != CloseBy::Request; }

    void Click(BoxId id) { ClickBox(id); }
    void Tap(KeySym key) { probe->Tap(key); }
    void Hover(BoxId id) {
        const auto [x, y] = Centre(id);
        probe->MoveTo(x, y);
    }
    void WaitForPopup() {
        ASSERT_TRUE(WaitUntil([&] {
            for (Window w : ShadowWindows())
                if (probe->Viewable(w)) return true;
            return false;
        }, milliseconds(10000), milliseconds(1))) << "no shadow popup appeared";
    }
    void WaitUntilSettled() { ASSERT_FALSE(Settled().pixels.empty()); }

protected:
    void BeforeStart() override {
        if (!WithManager()) return;
        if (!WindowManager::Installed()) GTEST_SKIP() << "openbox is not installed";
        if (How() == CloseBy::ManagersClose && !WindowManager::CloseToolInstalled())
            GTEST_SKIP() << "wmctrl is not installed";
        manager = std::make_unique<WindowManager>(probe->Dpy());
        ASSERT_TRUE(manager->Running()) << "openbox did not start";
    }
    void CloseWindow() override {
        if (!WithManager()) return DemoTest::CloseWindow();
        if (How() == CloseBy::ManagersClose) {
            XSync(probe->Dpy(), False);
            EXPECT_TRUE(WindowManager::AskToClose(window)) << "wmctrl could not ask openbox to close the window";
            return;
        }
        // A person presses it on the window the manager shows as active.
        const auto active = [&] {
            return probe->Cardinals(DefaultRootWindow(probe->Dpy()), "_NET_ACTIVE_WINDOW") ==
                   std::vector<long>{long(window)};
        };
        EXPECT_TRUE(WaitUntil(active, milliseconds(10000))) << "openbox never showed the demo's window as active";
        closeCircumstances = std::string("; at Alt+F4 the focus was ") + (probe->HasFocus(window) ? "on" : "off") +
                             " the window, openbox's active window " +
                             (active() ? "was" : "was not") + " the window, and openbox " +
                             (manager->Alive() ? "ran" : "had ended");
        probe->Key(XK_Alt_L, true);
        probe->Tap(XK_F4);
        probe->Key(XK_Alt_L, false);
    }
    void TearDown() override {
        DemoTest::TearDown();
        manager.reset();
    }

    std::unique_ptr<WindowManager> manager;
};

const std::vector<BeforeClose>& DemoCloseTest::Cases() {
    static const std::vector<BeforeClose> cases = {
        {"AfterAClick", [](DemoCloseTest& t) { t.Click(Box1); t.WaitUntilSettled(); }},
        {"AfterTab", [](DemoCloseTest& t) { t.Tap(XK_Tab); t.WaitUntilSettled(); }},
        {"AfterTabAndSpace", [](DemoCloseTest& t) { t.Tap(XK_Tab); t.Tap(XK_space); t.WaitUntilSettled(); }},
        {"WhileThePopupIsUp", [](DemoCloseTest& t) { t.Click(Radio1); t.WaitForPopup(); }},
        {"DuringTheHoverFade", [](DemoCloseTest& t) { t.Hover(Box3); }},
    };
    return cases;
}

TEST_P(DemoCloseTest, EndsWithStatusZero) {
    DemoCloseTest::Cases()[std::get<0>(GetParam())].act(*this);
    if (HasFatalFailure()) return;
    Close();
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoCloseTest,
                         ::testing::Combine(::testing::Range<size_t>(0, DemoCloseTest::Cases().size()),
                                            ::testing::Values(CloseBy::Request, CloseBy::AltF4, CloseBy::ManagersClose)),
                         [](const auto& test) {
                             return std::string(DemoCloseTest::Cases()[std::get<0>(test.param)].name) +
                                    NameOf(std::get<1>(test.param));
                         });

}  // namespace
}  // namespace orbel_test
