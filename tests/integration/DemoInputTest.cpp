// The demo driven with real input through the X server: clicks toggle boxes and show a shadow
// popup over the box that the pointer goes through; Tab walks the boxes in tab order and Space
// toggles the focused one; a radio button clears its sibling; the disabled box ignores clicks.
#include "DemoFixture.h"

namespace orbel_test {
namespace {

using DemoInputTest = DemoTest;

// One look at a popup while it lives.
struct PopupSample {
    Window window;
    Geometry geometry;
};

TEST_F(DemoInputTest, AClickTogglesTheBoxAndShowsAGrowingShadowOverIt) {
    ClickBox(Box1);

    std::vector<PopupSample> samples;
    const auto sample = [&] {
        for (Window w : ShadowWindows())
            if (probe->Viewable(w)) samples.push_back({w, probe->GeometryOf(w)});
    };
    ASSERT_TRUE(WaitUntil([&] {
        sample();
        return !samples.empty();
    }, milliseconds(3000), milliseconds(1))) << "no shadow popup appeared";
    const Window popup = samples.front().window;
    EXPECT_EQ(probe->Utf8Property(popup, "_NET_WM_NAME"), "Shadow");
    EXPECT_TRUE(probe->Attributes(popup).override_redirect);
    const auto firstSeen = Clock::now();
    EXPECT_TRUE(WaitUntil([&] {
        sample();
        return ShadowWindows().empty();
    }, milliseconds(1000), milliseconds(1))) << "the popup did not go away within a second";
    EXPECT_LT(Clock::now() - firstSeen, milliseconds(1000));

    // Every frame is a square of 18 to 30 pixels centred on the box.
    const auto [cx, cy] = Centre(Box1);
    for (const PopupSample& s : samples) {
        if (s.geometry.width == 0) continue;  // read as it went away
        EXPECT_EQ(s.geometry.width, s.geometry.height);
        EXPECT_GE(s.geometry.width, 18);
        EXPECT_LE(s.geometry.width, 30);
        EXPECT_EQ(s.geometry.CentreX2(), 2 * cx);
        EXPECT_EQ(s.geometry.CentreY2(), 2 * cy);
    }

    // The pointer rests on the box: it ends in the hover look, now checked.
    ExpectScene(SceneWith({Box1, Box2, Box4, Radio2}, Box1));
}

TEST_F(DemoInputTest, ClicksGoThroughThePopupToTheBoxBelow) {
    const auto [x, y] = Centre(Box1);
    ClickBox(Box1);
    // The second click lands while the popup covers the point.
    ASSERT_TRUE(WaitUntil([&, x = x, y = y] {
        for (Window w : ShadowWindows()) {
            const Geometry g = probe->GeometryOf(w);
            if (probe->Viewable(w) && x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height) return true;
        }
        return false;
    }, milliseconds(3000), milliseconds(1))) << "no popup over the box";
    ClickBox(Box1);
    ExpectScene(SceneWith({Box2, Box4, Radio2}, Box1));
}

TEST_F(DemoInputTest, TabWalksTheBoxesInTabOrderAndSpaceTogglesTheFocusedOne) {
    // Box 5 is disabled and skipped; the radio buttons are in tab order bottom first.
    const struct {
        BoxId focus;
        std::initializer_list<BoxId> checkedAfterSpace;
    } steps[] = {
        {Box1, {Box1, Box2, Box4, Radio2}},   {Box2, {Box1, Box4, Radio2}},
        {Box3, {Box1, Box3, Box4, Radio2}},   {Box4, {Box1, Box3, Radio2}},
        {Radio3, {Box1, Box3, Radio3}},       {Radio2, {Box1, Box3, Radio2}},
        {Radio1, {Box1, Box3, Radio1}},       {Box1, {Box3, Radio1}},
    };
    Scene scene = StartScene();
    for (const auto& step : steps) {
        SCOPED_TRACE(kBoxes[size_t(step.focus)].caption);
        probe->Tap(XK_Tab);
        // The focused box looks hovered; the one before loses that look.
        for (Want& w : scene)
            if (w.look == Hover) w.look = Normal;
        scene[step.focus].look = Hover;
        ExpectScene(scene);
        probe->Tap(XK_space);
        for (Want& w : scene) w.checked = false;
        for (BoxId id : step.checkedAfterSpace) scene[id].checked = true;
        ExpectScene(scene);
        if (HasFailure()) break;
    }
}

TEST_F(DemoInputTest, ClickingARadioButtonChecksItAndClearsItsSibling) {
    ClickBox(Radio1);
    ExpectScene(SceneWith({Box2, Box4, Radio1}, Radio1));
}

TEST_F(DemoInputTest, ClickingTheDisabledBoxChangesNothingAndShowsNoPopup) {
    const Image before = Settled();
    ASSERT_FALSE(before.pixels.empty());
    ClickBox(Box5);
    // A popup would come within a few milliseconds; watch for well over its lifetime.
    const bool popup = WaitUntil([&] { return !ShadowWindows().empty(); }, milliseconds(600), milliseconds(1));
    EXPECT_FALSE(popup);
    const Image after = Settled();
    EXPECT_TRUE(after == before) << "the window changed";
}

}  // namespace
}  // namespace orbel_test
