// A program's form on a real X server: the hint window that appears when the pointer rests on a
// control and goes when it leaves or presses, the pointer's shape over a control with a Cursor,
// and a form that follows when its window is resized the way a window manager resizes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CursorImage.h"
#include "ProbedXvfbTest.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PointerTracking.h"
#include "support/FilledControl.h"

using namespace orbel;

namespace orbel_test {
namespace {

constexpr const char* kTitle = "Feedback Test";
constexpr Rgb kFormColor = RgbOf(240, 240, 240);
constexpr Rgb kSwatchColor = RgbOf(0, 0, 200);

using TSwatch = orbel_test::TFilledControl;

// A sizeable 300 x 200 form at (60, 50) with a swatch in its bottom right corner, anchored there,
// with a hint and the hand pointer.
class TFeedbackForm : public TForm {
public:
    explicit TFeedbackForm(TComponent* AOwner) : TForm(AOwner) {
        SetText(kTitle);
        SetBounds(60, 50, 300, 200);
        SetColor(RGB(240, 240, 240));
        auto* swatch = new TSwatch(this);
        swatch->SetBounds(200, 140, 80, 40);
        swatch->SetColor(RGB(0, 0, 200));
        swatch->SetAnchors((1u << akRight) | (1u << akBottom));
        swatch->SetHint("Swatch hint");
        swatch->SetShowHint(true);
        swatch->SetCursor(crHandPoint);
        swatch->SetParent(this);
    }
};

class X11FormFeedback : public ProbedXvfbTest {
protected:
    void SetUp() override {
        ProbedXvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        program.StartFunction([] {
            Application->Title = "Feedback";
            try {
                Application->Initialize();
            } catch (const std::exception&) {
                return 2;
            }
            TFeedbackForm* form = nullptr;
            Application->CreateForm(form);
            Application->Run();
            return 0;
        });
        window = probe->WaitForWindow(kTitle, program.Pid());
        ASSERT_NE(window, None) << "no window titled " << kTitle;
        // Painted: the swatch shows in its corner.
        ASSERT_GT(probe->ReadSettled(window, [](const Image& i) { return i.At(240, 160) == kSwatchColor; }).width, 0);
        at = probe->GeometryOf(window);
    }
    void TearDown() override {
        if (window == None || !program.Running()) return;
        EXPECT_EQ(Probe::EndsCleanly(program, [&] { probe->RequestClose(window); }), "") << "closing the form";
    }

    // The program's hint windows on the screen.
    std::vector<Window> HintWindows() {
        std::vector<Window> found;
        const std::string name = std::string(plat::kHintClassName) + "/" + plat::kHintClassName;
        for (Window w : probe->TopLevels())
            if (probe->Viewable(w) && probe->WmClass(w) == name) found.push_back(w);
        return found;
    }

    ChildProcess program;
    Window window = None;
    Geometry at;
};

// The hint window appears below and right of the resting pointer, pale yellow with the text in
// it, and goes when the pointer leaves the control, and when a button is pressed.
TEST_F(X11FormFeedback, HintWindowAppearsAndGoes) {
    const int px = at.x + 240, py = at.y + 160;
    for (const char* leave : {"leave", "press"}) {
        SCOPED_TRACE(leave);
        probe->MoveTo(px, py);
        ASSERT_TRUE(WaitUntil([&] { return HintWindows().size() == 1; }, milliseconds(5000))) << "no hint window";
        const Window hint = HintWindows().front();
        const Geometry g = probe->GeometryOf(hint);
        EXPECT_GE(g.x, px);
        EXPECT_LE(g.x, px + 16);
        EXPECT_GT(g.y, py);
        EXPECT_LE(g.y, py + 32);
        const Image image = probe->ReadSettled(hint, [](const Image& i) { return i.At(2, 2) == RgbOf(255, 255, 225); });
        ASSERT_GT(image.width, 0) << "the hint window is not pale yellow";
        EXPECT_TRUE(std::any_of(image.pixels.begin(), image.pixels.end(),
                                [](Rgb c) { return Red(c) < 128 && Green(c) < 128 && Blue(c) < 128; }))
            << "no text in the hint window";
        if (std::string(leave) == "leave") {
            probe->MoveTo(at.x + 20, at.y + 20);
        } else {
            probe->Button(1, true);
            probe->Button(1, false);
        }
        EXPECT_TRUE(WaitUntil([&] { return HintWindows().empty(); }, milliseconds(5000))) << "the hint stayed";
        probe->MoveTo(at.x + 20, at.y + 20);
    }
}

// Over the control with crHandPoint the server shows the hand, over the form the arrow.
TEST_F(X11FormFeedback, CursorOverAControlIsItsShape) {
    if (!HasXFixes(probe->Dpy())) GTEST_SKIP() << "the server has no XFIXES";
    const CursorImage hand = FontCursorImage(probe->Dpy(), XC_hand2, 600, 500);
    const CursorImage arrow = FontCursorImage(probe->Dpy(), XC_left_ptr, 600, 500);
    ASSERT_NE(hand, arrow);
    probe->MoveTo(at.x + 240, at.y + 160);
    EXPECT_TRUE(WaitUntil([&] { return CurrentCursor(probe->Dpy()) == hand; }, milliseconds(5000)));
    probe->MoveTo(at.x + 20, at.y + 20);
    EXPECT_TRUE(WaitUntil([&] { return CurrentCursor(probe->Dpy()) == arrow; }, milliseconds(5000)));
}

// The window resized as a window manager resizes it: the form lays out, the anchored swatch keeps
// its distances to the right and bottom edges, and the window shows it there.
TEST_F(X11FormFeedback, ResizedWindowLaysOutTheForm) {
    XResizeWindow(probe->Dpy(), window, 400, 260);
    XSync(probe->Dpy(), False);
    const Image image = probe->ReadSettled(window, [](const Image& i) {
        return i.width == 400 && i.height == 260 && i.At(340, 220) == kSwatchColor;
    });
    ASSERT_EQ(image.width, 400) << "the swatch did not move to the new corner";
    EXPECT_EQ(image.At(240, 160), kFormColor) << "its old place is erased";
    EXPECT_EQ(image.At(395, 255), kFormColor);
    EXPECT_EQ(image.At(300, 200), kSwatchColor);
    EXPECT_EQ(image.At(379, 239), kSwatchColor);
    EXPECT_EQ(image.At(380, 240), kFormColor);
    EXPECT_EQ(probe->GeometryOf(window).width, 400) << "the window keeps the size it was given";
}

}  // namespace
}  // namespace orbel_test
