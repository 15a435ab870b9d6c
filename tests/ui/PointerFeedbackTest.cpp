// What a control shows of the pointer resting on it and what the window manager does to its form:
// the hint window (after a pause, near the pointer, on the desktop, gone on leave, press or key,
// only where ShowHint holds and there is a hint), the pointer's shape by Cursor, and a form that
// follows a resize of its window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/PointerTracking.h"
#include "platform/ui/WindowSystem.h"
#include "support/FilledControl.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

using Shape = plat::PointerShape;

using TBlock = orbel_test::TFilledControl;

class PointerFeedback : public ::testing::Test {
protected:
    PointerFeedback() {
        form = new TForm(&app.app);
        form->SetBounds(100, 80, 300, 200);
        a = Block(form, {10, 10, 90, 40});
        b = Block(form, {120, 10, 200, 40});
    }
    TBlock* Block(TWinControl* parent, TRect r) {
        auto* c = new TBlock(form);
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        c->SetParent(parent);
        return c;
    }

    // The hint window on the screen: the last frame of the live hint popup; none when no hint
    // window is there or it shows nothing yet.
    const plat::HeadlessBackend::PopupFrame* Hint() const {
        for (const auto& [id, popup] : app.Backend->Popups())
            if (!popup.destroyed && popup.params.className == plat::kHintClassName && !popup.frames.empty())
                return &popup.frames.back();
        return nullptr;
    }
    int LiveHintWindows() const {
        int n = 0;
        for (const auto& [id, popup] : app.Backend->Popups())
            n += !popup.destroyed && popup.params.className == plat::kHintClassName;
        return n;
    }
    // The pointer's screen position after MoveTo(c, x, y).
    TPoint ScreenPoint(const TControl* c, int x, int y) const { return c->ClientToScreen({x, y}); }
    const plat::HeadlessBackend::Window& Window() const { return *app.Backend->FindWindow(app.Native(form)); }

    orbel_test::HeadlessApp app;
    TForm* form;
    TBlock* a;
    TBlock* b;
};

bool IsInk(plat::Pixel p) { return plat::PixelR(p) < 128 && plat::PixelG(p) < 128 && plat::PixelB(p) < 128; }

// ---- the hint window --------------------------------------------------------------------------

// After the pause the hint window shows the hint text (ink inside a pale yellow area framed in
// a dark grey) below and right of the pointer, fully opaque; a longer hint is a wider window.
TEST_F(PointerFeedback, HintShowsItsTextNearThePointerAfterThePause) {
    a->SetHint("Apply");
    a->SetShowHint(true);
    b->SetHint("Apply the changes to every open file|long help for a status line");
    b->SetShowHint(true);
    app.Show(form);

    app.MoveTo(a, 20, 15);
    app.RunFor(plat::kHintPause - 20);
    EXPECT_EQ(Hint(), nullptr) << "not before the pause has passed";
    app.RunFor(40);
    const auto* hint = Hint();
    ASSERT_NE(hint, nullptr);
    const TPoint p = ScreenPoint(a, 20, 15);
    EXPECT_GE(hint->rect.Left, p.X);
    EXPECT_LE(hint->rect.Left, p.X + 16);
    EXPECT_GT(hint->rect.Top, p.Y) << "below the pointer, clear of its arrow";
    EXPECT_LE(hint->rect.Top, p.Y + 32);
    EXPECT_EQ(hint->opacity, 255);
    EXPECT_EQ(hint->rect.Width(), hint->image.Width());
    EXPECT_EQ(hint->rect.Height(), hint->image.Height());

    const plat::Surface& image = hint->image;
    const int32_t w = image.Width(), h = image.Height();
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y : {0, h - 1}) ASSERT_EQ(image.At(x, y), plat::ColorToPixel(RGB(118, 118, 118))) << x << "," << y;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x : {0, w - 1}) ASSERT_EQ(image.At(x, y), plat::ColorToPixel(RGB(118, 118, 118))) << x << "," << y;
    EXPECT_EQ(image.At(1, 1), plat::ColorToPixel(RGB(255, 255, 225)));
    EXPECT_EQ(image.At(w - 2, h - 2), plat::ColorToPixel(RGB(255, 255, 225)));
    int ink = 0;
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x) ink += IsInk(image.At(x, y));
    EXPECT_GT(ink, 20) << "the text is drawn";
    const int32_t shortWidth = w;

    app.MoveTo(b, 20, 15);
    app.RunFor(plat::kHintPause);
    ASSERT_NE(Hint(), nullptr);
    EXPECT_GT(Hint()->image.Width(), 3 * shortWidth) << "the short part of a longer hint, measured";
    EXPECT_EQ(LiveHintWindows(), 1);
}

// The hint's states walked with injected input: the pause restarts while the pointer moves, and
// the window goes when the pointer leaves the control or the program's window, on a press and on
// a key; after a press or key it stays away until the pointer reaches another control.
TEST_F(PointerFeedback, HintFollowsThePointerPressesAndKeys) {
    for (TBlock* c : {a, b}) {
        c->SetHint("A hint");
        c->SetShowHint(true);
    }
    app.Show(form);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool showing;
    };
    const Step steps[] = {
        {"onto a", [&] { app.MoveTo(a, 5, 5); }, false},
        {"resting 300 ms", [&] { app.RunFor(300); }, false},
        {"moving on a restarts the pause", [&] { app.MoveTo(a, 30, 20); }, false},
        {"300 ms after the move", [&] { app.RunFor(300); }, false},
        {"the pause after the move", [&] { app.RunFor(220); }, true},
        {"moving on a while it shows", [&] { app.MoveTo(a, 40, 22); }, true},
        {"onto the form", [&] { app.MoveTo(form, 110, 100); }, false},
        {"resting on the form, which has no hint", [&] { app.RunFor(1000); }, false},
        {"onto b", [&] { app.MoveTo(b, 5, 5); }, false},
        {"b's pause", [&] { app.RunFor(plat::kHintPause); }, true},
        {"a press", [&] { app.Button(b, 5, 5, true); app.Button(b, 5, 5, false); }, false},
        {"resting after the press", [&] { app.RunFor(1000); }, false},
        {"moving on b after the press", [&] { app.MoveTo(b, 9, 9); app.RunFor(1000); }, false},
        {"onto a again", [&] { app.MoveTo(a, 5, 5); app.RunFor(plat::kHintPause); }, true},
        {"a key", [&] { app.Tap(a, 'A'); }, false},
        {"resting after the key", [&] { app.RunFor(1000); }, false},
        {"onto b and its pause", [&] { app.MoveTo(b, 5, 5); app.RunFor(plat::kHintPause); }, true},
        {"out of the program's window", [&] { app.LeaveWindow(form); }, false},
        {"resting outside", [&] { app.RunFor(1000); }, false},
        {"a press while waiting", [&] { app.MoveTo(a, 5, 5); app.RunFor(200); app.Button(a, 5, 5, true); }, false},
        {"no hint follows it", [&] { app.Button(a, 5, 5, false); app.RunFor(1000); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Hint() != nullptr, step.showing);
        EXPECT_LE(LiveHintWindows(), 1) << "one hint window at most";
    }
    EXPECT_TRUE(app.Errors.empty());
}

// The tracking joins the idle and input handlers that were there before the first form's window:
// the hint shows after the pause and goes on a press, and the other handlers run all the while.
TEST_F(PointerFeedback, TrackingJoinsHandlersThatWereThereFirst) {
    ASSERT_FALSE(form->HandleAllocated()) << "the handlers must come before the form's window";
    int idles = 0, inputs = 0;
    plat::WS().OnIdle.Add([&] { ++idles; });
    plat::WS().OnUserInput.Add([&] { ++inputs; });
    a->SetHint("Joined");
    a->SetShowHint(true);
    app.Show(form);
    app.MoveTo(a, 5, 5);
    app.RunFor(plat::kHintPause);
    EXPECT_NE(Hint(), nullptr);
    EXPECT_GT(idles, 0);
    app.Button(a, 5, 5, true);
    EXPECT_EQ(Hint(), nullptr);
    EXPECT_EQ(inputs, 1);
}

// A hint shows only where the control's ShowHint holds, which follows its parent while
// ParentShowHint is set, and only when there is a short hint.
TEST(PointerFeedbackRules, HintShowsOnlyWithShowHintAndText) {
    enum Own { Parent, On, Off };
    struct Case {
        const char* what;
        std::string hint;
        Own control;
        Own container;
        bool formShowHint;
        bool shows;
    };
    const Case cases[] = {
        {"own ShowHint off", "text", Off, Parent, true, false},
        {"own ShowHint on", "text", On, Parent, false, true},
        {"empty hint", "", On, Parent, true, false},
        {"only a long hint", "|for the status line", On, Parent, true, false},
        {"follows the form: on", "text", Parent, Parent, true, true},
        {"follows the form: off", "text", Parent, Parent, false, false},
        {"follows its container, not the form", "text", Parent, On, false, true},
        {"its container says no", "text", Parent, Off, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orbel_test::HeadlessApp app;
        auto* form = new TForm(&app.app);
        form->SetBounds(0, 0, 200, 120);
        form->SetShowHint(c.formShowHint);
        auto* container = new TBlock(form);
        container->SetBounds(10, 10, 150, 80);
        container->SetParent(form);
        auto* control = new TBlock(form);
        control->SetBounds(10, 10, 60, 30);
        control->SetParent(container);
        control->SetHint(c.hint);
        container->SetHint("the container's own hint is never shown here");
        if (c.control != Parent) control->SetShowHint(c.control == On);
        if (c.container != Parent) container->SetShowHint(c.container == On);
        app.Show(form);
        app.MoveTo(control, 5, 5);
        app.RunFor(plat::kHintPause + 100);
        int shown = 0;
        for (const auto& [id, popup] : app.Backend->Popups()) shown += !popup.destroyed && !popup.frames.empty();
        EXPECT_EQ(shown, c.shows ? 1 : 0);
    }
}

// Near the desktop's right and bottom edges the hint stays on the desktop, above the pointer
// when there is no room below it.
TEST(PointerFeedbackPlace, HintStaysOnTheDesktop) {
    struct Case {
        const char* what;
        TPoint formAt;
        TPoint pointer;    // in the form
        bool above;
    };
    const TRect desk{0, 0, 1280, 1024};
    const Case cases[] = {
        {"right edge", {1080, 300}, {196, 50}, false},
        {"bottom edge", {300, 924}, {50, 96}, true},
        {"bottom right corner", {1080, 924}, {198, 98}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orbel_test::HeadlessApp app;
        app.Backend->Desktop = desk;
        auto* form = new TForm(&app.app);
        form->SetBounds(c.formAt.X, c.formAt.Y, 200, 100);
        form->SetHint("A hint long enough to reach past an edge of the desktop");
        form->SetShowHint(true);
        app.Show(form);
        app.MoveTo(form, c.pointer.X, c.pointer.Y);
        app.RunFor(plat::kHintPause);
        ASSERT_EQ(app.Backend->AllFrames().size(), 1u);
        const TRect r = app.Backend->AllFrames().back().rect;
        EXPECT_EQ(r.Intersect(desk), r) << "on the desktop";
        const TPoint p = form->ClientToScreen(c.pointer);
        if (c.above) EXPECT_LE(r.Bottom, p.Y);
        else EXPECT_GT(r.Top, p.Y);
        EXPECT_LE(std::abs(r.Left - p.X), r.Width()) << "near the pointer";
    }
}

// A hint far wider than the desktop (a pasted text of 200,000 characters) is cut at the
// desktop's width instead of asking for an image beyond the size limits.
TEST(PointerFeedbackPlace, AHugeHintIsCutToTheDesktop) {
    orbel_test::HeadlessApp app;
    app.Backend->Desktop = {0, 0, 1280, 1024};
    auto* form = new TForm(&app.app);
    form->SetBounds(100, 100, 200, 100);
    form->SetHint(std::string(200000, 'W'));
    form->SetShowHint(true);
    app.Show(form);
    app.MoveTo(form, 50, 50);
    app.RunFor(plat::kHintPause);
    ASSERT_EQ(app.Backend->AllFrames().size(), 1u);
    const TRect r = app.Backend->AllFrames().back().rect;
    EXPECT_EQ(r.Width(), 1280);
    EXPECT_EQ(r.Intersect(app.Backend->Desktop), r);
    EXPECT_TRUE(app.Errors.empty());
}

// At scale 2 the hint window is twice as large as at scale 1 (the text as the text engine draws
// it there), with a frame two pixels wide.
TEST_F(PointerFeedback, HintScalesWithTheProgram) {
    form->SetHint("Scaled hint");
    form->SetShowHint(true);
    app.Show(form);
    const auto hintAt = [&](double scale) {
        plat::WS().SetScale(scale);
        app.MoveTo(a, 5, 5);
        app.MoveTo(form, 150, 100);
        app.RunFor(plat::kHintPause);
        EXPECT_NE(Hint(), nullptr);
        return Hint() ? Hint()->image : plat::Surface(0, 0);
    };
    const plat::Surface at1 = hintAt(1.0);
    const plat::Surface at2 = hintAt(2.0);
    EXPECT_NEAR(at2.Height(), 2 * at1.Height(), 4);
    EXPECT_NEAR(at2.Width(), 2 * at1.Width(), 8);
    ASSERT_GT(at2.Height(), 0);
    const plat::Pixel frame = plat::ColorToPixel(RGB(118, 118, 118));
    EXPECT_EQ(at1.At(1, at1.Height() / 2), plat::ColorToPixel(RGB(255, 255, 225)));
    EXPECT_EQ(at2.At(1, at2.Height() / 2), frame);
    EXPECT_EQ(at2.At(2, at2.Height() / 2), plat::ColorToPixel(RGB(255, 255, 225)));
}

// A new screen scale while a hint shows (no key or click involved) takes the hint away; after the
// pause it comes back drawn at the new scale.
TEST_F(PointerFeedback, AHintShownWhenTheScreensScaleChangesComesBackAtTheNewSize) {
    form->SetHint("Scaled hint");
    form->SetShowHint(true);
    app.Show(form);
    app.MoveTo(form, 150, 100);
    app.RunFor(plat::kHintPause);
    ASSERT_NE(Hint(), nullptr);
    const int32_t heightAtOne = Hint()->image.Height();
    app.Backend->ChangeScreenScale(2);
    app.RunFor(20);
    EXPECT_EQ(LiveHintWindows(), 0);
    app.RunFor(plat::kHintPause);
    ASSERT_NE(Hint(), nullptr);
    EXPECT_NEAR(Hint()->image.Height(), 2 * heightAtOne, 4);
}

// A control freed while its hint shows takes the hint window with it.
TEST_F(PointerFeedback, HintGoesWithItsControl) {
    a->SetHint("Going");
    a->SetShowHint(true);
    app.Show(form);
    app.MoveTo(a, 5, 5);
    app.RunFor(plat::kHintPause);
    ASSERT_NE(Hint(), nullptr);
    delete a;
    app.Process();
    EXPECT_EQ(LiveHintWindows(), 0);
    EXPECT_TRUE(app.Errors.empty());
}

// ---- the pointer's shape ----------------------------------------------------------------------

// Each Cursor value gives its shape over the control; crDefault takes the parent's, and the arrow
// where no control up to the form names one.
TEST_F(PointerFeedback, CursorGivesThePointersShape) {
    struct Case {
        TCursor cursor;
        Shape shape;
    };
    const Case cases[] = {
        {crArrow, Shape::Arrow},       {crNone, Shape::Hidden},     {crCross, Shape::Cross},
        {crIBeam, Shape::IBeam},       {crSizeNESW, Shape::SizeNESW}, {crSizeNS, Shape::SizeNS},
        {crSizeNWSE, Shape::SizeNWSE}, {crSizeWE, Shape::SizeWE},   {crUpArrow, Shape::UpArrow},
        {crHourGlass, Shape::Wait},    {crDrag, Shape::Drag},       {crNoDrop, Shape::No},
        {crHSplit, Shape::SizeWE},     {crVSplit, Shape::SizeNS},   {crMultiDrag, Shape::Drag},
        {crSQLWait, Shape::Wait},      {crNo, Shape::No},           {crAppStart, Shape::AppStart},
        {crHelp, Shape::Help},         {crHandPoint, Shape::Hand},  {crSizeAll, Shape::SizeAll},
        {crDefault, Shape::Arrow},     {7, Shape::Arrow},  // a program's own cursor number: none here
    };
    app.Show(form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        a->SetCursor(c.cursor);
        app.MoveTo(form, 250, 150);  // off the control, so that coming back is a change
        app.MoveTo(a, 5, 5);
        EXPECT_EQ(Window().pointer, c.shape);
    }
    // crDefault follows the parents: a child of a container with a cross shows the cross.
    a->SetCursor(crCross);
    TBlock* inner = Block(a, {2, 2, 20, 20});
    app.MoveTo(inner, 3, 3);
    EXPECT_EQ(Window().pointer, Shape::Cross);
    form->SetCursor(crHandPoint);
    app.MoveTo(b, 3, 3);
    EXPECT_EQ(Window().pointer, Shape::Hand) << "the form's own cursor";
}

// Moving between controls sets the shape once per change; moving within a control, or between
// controls of the same shape, asks the window system for nothing.
TEST_F(PointerFeedback, CursorChangesOnlyWhenTheControlUnderThePointerDoes) {
    a->SetCursor(crIBeam);
    b->SetCursor(crHandPoint);
    TBlock* c = Block(form, {10, 100, 90, 130});
    c->SetCursor(crHandPoint);
    app.Show(form);
    struct Step {
        const char* what;
        const TControl* over;
        int x, y;
        Shape shape;
        int changes;  // how often the shape was set so far
    };
    const Step steps[] = {
        {"onto the form", form, 250, 150, Shape::Arrow, 1},
        {"onto a", a, 5, 5, Shape::IBeam, 2},
        {"within a", a, 30, 20, Shape::IBeam, 2},
        {"onto b", b, 5, 5, Shape::Hand, 3},
        {"onto c, the same shape", c, 5, 5, Shape::Hand, 3},
        {"back onto a", a, 5, 5, Shape::IBeam, 4},
        {"onto the form", form, 250, 150, Shape::Arrow, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        app.MoveTo(s.over, s.x, s.y);
        EXPECT_EQ(Window().pointer, s.shape);
        EXPECT_EQ(Window().pointerChanges, s.changes);
    }
    // A new Cursor of the control under the pointer shows at the next idle turn.
    app.MoveTo(a, 5, 5);
    a->SetCursor(crCross);
    app.Process();
    EXPECT_EQ(Window().pointer, Shape::Cross);
}

// ---- a resize by the window manager -----------------------------------------------------------

// The window manager resizes the form's window: the form takes the size, its children are laid
// out by their anchors, the buffer and the screen follow, and the layer does not ask the window
// manager for the size it was given. A size beyond the form's constraints is asked back; the
// size given also holds when the scale changes later.
TEST_F(PointerFeedback, FormFollowsAResizeOfItsWindow) {
    form->SetColor(RGB(240, 240, 240));
    b->SetColor(RGB(200, 0, 0));
    b->SetBounds(220, 150, 60, 30);
    b->SetAnchors((1u << akRight) | (1u << akBottom));
    a->SetAnchors((1u << akLeft) | (1u << akTop) | (1u << akRight));
    app.Show(form);
    const int asked = Window().resizeRequests;

    app.Backend->ResizeByUser(app.Native(form), 400, 260);
    app.Process();
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 260);
    EXPECT_EQ(b->BoundsRect(), (TRect{320, 210, 380, 240}));
    EXPECT_EQ(a->BoundsRect(), (TRect{10, 10, 190, 40}));
    EXPECT_EQ(Window().resizeRequests, asked) << "the given size is not asked for again";
    const plat::Surface& screen = app.Screen(form);
    ASSERT_EQ(screen.Width(), 400);
    ASSERT_EQ(screen.Height(), 260);
    EXPECT_EQ(screen.At(350, 225), plat::ColorToPixel(RGB(200, 0, 0))) << "b painted at its new place";
    EXPECT_EQ(screen.At(250, 165), plat::ColorToPixel(RGB(240, 240, 240))) << "its old place erased";
    EXPECT_EQ(screen.At(395, 255), plat::ColorToPixel(RGB(240, 240, 240))) << "the new area painted";

    form->Constraints()->SetMaxWidth(350);
    const int askedForConstraints = Window().resizeRequests;
    app.Backend->ResizeByUser(app.Native(form), 420, 260);
    app.Process();
    EXPECT_EQ(form->ClientWidth(), 350);
    EXPECT_EQ(Window().params.clientWidth, 350) << "the window is asked back within the constraints";
    EXPECT_EQ(Window().resizeRequests, askedForConstraints + 1);

    form->Constraints()->SetMaxWidth(0);
    plat::WS().SetScale(2.0);
    app.Process();
    EXPECT_EQ(form->ClientWidth(), 700);
    EXPECT_EQ(form->ClientHeight(), 520);
    EXPECT_EQ(Window().params.clientWidth, 700);
    EXPECT_TRUE(app.Errors.empty());
}

}  // namespace
