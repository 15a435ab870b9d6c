#pragma once
// The demo program "TOrbel Example" under Xvfb: started as a child process for each test, found
// by its title, read back pixel by pixel and driven with XTest. Knows where the eight boxes lie
// and how each state of a box looks, so tests can say what a person sees.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "ProbedXvfbTest.h"

#include <X11/keysym.h>

namespace orbel_test {

inline constexpr const char* kDemoTitle = "TOrbel Example";
inline constexpr int kClientWidth = 292;
inline constexpr int kClientHeight = 126;
inline constexpr int kBoxSize = 14;

// The boxes in the order of their captions; each box's top-left in the window's client area.
enum BoxId { Box1, Box2, Box3, Box4, Box5, Radio1, Radio2, Radio3, BoxCount };
struct BoxPlace {
    const char* caption;
    int x, y;
};
inline constexpr std::array<BoxPlace, BoxCount> kBoxes = {{
    {"OrbelBox1", 18, 9},
    {"OrbelBox2", 18, 29},
    {"OrbelBox3", 18, 49},
    {"OrbelBox4", 18, 69},
    {"OrbelBox5", 18, 90},
    // Inside the group box at (139, 16).
    {"OrbelRadioBox1", 149, 32},
    {"OrbelRadioBox2", 149, 50},
    {"OrbelRadioBox3", 149, 68},
}};

// The frame colours of the four colour styles of the demo's boxes (focused looks like hover).
enum Look { Normal, Hover, Down, Disabled, LookCount };
struct StyleColors {
    Rgb outer, inner;
};
inline constexpr std::array<StyleColors, LookCount> kStyles = {{
    {RgbOf(175, 206, 224), RgbOf(241, 247, 250)},
    {RgbOf(102, 159, 193), RgbOf(241, 247, 250)},
    {RgbOf(82, 137, 167), RgbOf(165, 199, 207)},
    {RgbOf(209, 209, 209), RgbOf(242, 242, 242)},
}};
inline const char* LookName(int look) {
    static const char* const names[] = {"normal", "hover", "down", "disabled", "none"};
    return names[look];
}

// What one box shows.
struct BoxView {
    int look = LookCount;  // the style whose frames it shows; LookCount: none of them
    bool glyph = false;    // a check or radio mark lies on it
    int glyphDarkness = 0; // how much darker than the gradient its darkest mark pixel is (sum of channels)
    bool greyFill = true;  // every fill pixel is a grey (as in the disabled style)
};

// The box's frames and its 10 x 10 fill. The fill is a vertical gradient, so each of its rows
// is one colour; the glyph's first column is empty in both glyphs, so the row's colour is read
// there, and a pixel of the row that differs from it belongs to the glyph.
inline BoxView ViewOf(const Image& window, BoxId id) {
    const BoxPlace& b = kBoxes[size_t(id)];
    BoxView view;
    const auto ring = [&](int inset, Rgb colour) {
        const int lo = inset, hi = kBoxSize - 1 - inset;
        for (int i = lo; i <= hi; ++i)
            for (const auto& [x, y] : {std::pair{i, lo}, std::pair{i, hi}, std::pair{lo, i}, std::pair{hi, i}})
                if (window.At(b.x + x, b.y + y) != colour) return false;
        return true;
    };
    for (int look = 0; look < LookCount; ++look)
        if (ring(0, kStyles[size_t(look)].outer) && ring(1, kStyles[size_t(look)].inner)) view.look = look;
    const auto sum = [](Rgb c) { return Red(c) + Green(c) + Blue(c); };
    int marks = 0;
    for (int y = 2; y < 12; ++y) {
        const Rgb fill = window.At(b.x + 2, b.y + y);
        for (int x = 2; x < 12; ++x) {
            const Rgb c = window.At(b.x + x, b.y + y);
            view.greyFill = view.greyFill && Red(c) == Green(c) && Green(c) == Blue(c);
            if (c == fill) continue;
            ++marks;
            view.glyphDarkness = std::max(view.glyphDarkness, sum(fill) - sum(c));
        }
    }
    view.glyph = marks >= 8;
    return view;
}

inline std::string Describe(const BoxView& v) {
    return std::string(LookName(v.look)) + (v.glyph ? ", marked" : ", unmarked");
}

// What each box should show: its look and whether it is checked.
struct Want {
    int look = Normal;
    bool checked = false;
};
using Scene = std::array<Want, BoxCount>;

// The window right after start: boxes 2 and 4 and radio 2 checked, box 5 disabled.
inline Scene StartScene() {
    Scene scene;
    scene[Box5].look = Disabled;
    for (BoxId id : {Box2, Box4, Radio2}) scene[id].checked = true;
    return scene;
}

// The start's looks with exactly the given boxes checked and `hover` (if any) in the hover look.
inline Scene SceneWith(std::initializer_list<BoxId> checked, std::optional<BoxId> hover = std::nullopt) {
    Scene scene = StartScene();
    for (Want& w : scene) w.checked = false;
    for (BoxId id : checked) scene[id].checked = true;
    if (hover) scene[*hover].look = Hover;
    return scene;
}

inline bool Shows(const Image& image, const Scene& scene) {
    for (int id = 0; id < BoxCount; ++id) {
        const BoxView view = ViewOf(image, BoxId(id));
        if (view.look != scene[size_t(id)].look || view.glyph != scene[size_t(id)].checked) return false;
    }
    return true;
}

class DemoTest : public ProbedXvfbTest {
protected:
    void SetUp() override {
        ProbedXvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        BeforeStart();
        if (IsSkipped() || HasFatalFailure()) return;
        demo.StartProgram(ORBEL_DEMO_PATH);
        window = probe->WaitForWindow(kDemoTitle, demo.Pid());
        ASSERT_NE(window, None) << "the demo's window did not appear";
        origin = probe->GeometryOf(window);
        ASSERT_FALSE(Settled().pixels.empty()) << "the demo's window was never painted";
    }
    // Every test ends the demo as a person does, by closing its window, and expects it to end
    // with status 0 (under the sanitizers too, which end a faulty program otherwise).
    void TearDown() override {
        if (window != None && demo.Running()) Close();
        demo.Stop();
    }

    // What a test sets up on the display before the demo starts.
    virtual void BeforeStart() {}

    // Closes the window as its close button does and checks how the demo ended.
    virtual void CloseWindow() { probe->RequestClose(window); }
    void Close() {
        const std::string fault = Probe::EndsCleanly(demo, [&] { CloseWindow(); });
        EXPECT_EQ(fault, "") << "closing the demo's window" << closeCircumstances;
        window = None;
    }

    // The window's content once no popup is left and it no longer changes, with its eight boxes
    // painted in one of their styles.
    Image Settled() {
        WaitUntil([&] { return ShadowWindows().empty(); });
        return probe->ReadSettled(window, [](const Image& image) {
            for (int id = 0; id < BoxCount; ++id)
                if (ViewOf(image, BoxId(id)).look == LookCount) return false;
            return true;
        });
    }

    // Waits until the window shows scene with no popup left (animations end in their final
    // look); otherwise reports each box that differs.
    void ExpectScene(const Scene& scene, milliseconds timeout = milliseconds(3000)) {
        Image image;
        const bool shown = WaitUntil([&] {
            if (!ShadowWindows().empty()) return false;
            image = probe->ReadAll(window);
            return !image.pixels.empty() && Shows(image, scene);
        }, timeout, milliseconds(5));
        if (shown) return;
        ASSERT_FALSE(image.pixels.empty()) << "the window is gone";
        for (int id = 0; id < BoxCount; ++id) {
            const Want& want = scene[size_t(id)];
            EXPECT_EQ(Describe(ViewOf(image, BoxId(id))), Describe({want.look, want.checked}))
                << kBoxes[size_t(id)].caption;
        }
    }

    // The screen point at the middle of a box.
    std::pair<int, int> Centre(BoxId id) const {
        return {origin.x + kBoxes[size_t(id)].x + kBoxSize / 2, origin.y + kBoxes[size_t(id)].y + kBoxSize / 2};
    }
    void ClickBox(BoxId id) {
        const auto [x, y] = Centre(id);
        probe->Click(x, y);
    }

    // The shadow popups there are (mapped or not).
    std::vector<Window> ShadowWindows() {
        std::vector<Window> found;
        for (Window w : probe->TopLevels())
            if (probe->WmClass(w).find("ShadowClass") != std::string::npos) found.push_back(w);
        return found;
    }

    ChildProcess demo;
    Window window = None;
    std::string closeCircumstances;  // what a failed close reports about the moment of closing
    Geometry origin;  // of the client area on the screen
};

}  // namespace orbel_test
