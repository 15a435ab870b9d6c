// The control's two animations, frame by frame on the virtual clock: the hover fade (pixels of
// the box after every tick) and the shadow popup (every frame the window system was handed).
//
// Sections: hover fade - shadow frames - the popup window - several popups - re-creation and
// teardown - the window class
#include <gtest/gtest.h>

#include "ControlFixture.h"

using namespace orbel_test;
using plat::Pixel;

namespace {

// One control A at (10, 10) on a form whose client area lies at (100, 50) on the screen.
struct OneControl : ControlForm {
    ProbeOrbel* a = Add(form, "A", 10, 10);
    OneControl() { Show(); }
    plat::HeadlessBackend& Backend() { return *app.Backend; }
};

std::vector<Pixel> Pixels(const TBitmap& b) {
    std::vector<Pixel> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) out.push_back(Opaque(b.Pixel(x, y)));
    return out;
}

// The constant-opacity blend of src over dst at opacity k, per colour channel.
Pixel Blend(Pixel src, Pixel dst, uint32_t k) {
    Pixel out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * k + d * (255 - k)) / 255) << shift;
    }
    return out;
}

std::vector<Pixel> Blend(const std::vector<Pixel>& src, const std::vector<Pixel>& dst, uint32_t k) {
    std::vector<Pixel> out(dst.size());
    for (size_t i = 0; i < dst.size(); ++i) out[i] = Blend(src[i], dst[i], k);
    return out;
}

// ---- Hover fade ---------------------------------------------------------------------------------

TEST(HoverFade, EighteenBlendsOverTheLastThenOneRepaint) {
    OneControl f;
    f.a->SetChecked(true);  // the glyph fades in with the box
    f.app.Process();
    const std::vector<Pixel> around = f.AroundBox(f.a);
    std::vector<Pixel> box = f.Box(f.a);
    ASSERT_EQ(f.BoxLook(f.a), Shown::Normal);

    f.Over(f.a);
    ASSERT_NE(f.a->HoverBitmap(), nullptr);
    ASSERT_EQ(f.a->HoverBitmap()->Width(), 14);
    ASSERT_EQ(f.a->HoverBitmap()->Height(), 14);
    const std::vector<Pixel> hover = Pixels(*f.a->HoverBitmap());
    EXPECT_EQ(f.Box(f.a), box) << "starting the fade draws nothing on the control";
    const int paints = f.a->Paints;

    for (int n = 1; n <= 18; ++n) {
        SCOPED_TRACE("tick " + std::to_string(n));
        f.app.RunFor(10);
        box = Blend(hover, box, static_cast<uint32_t>(5 * n));
        EXPECT_EQ(f.Box(f.a), box);
        EXPECT_EQ(f.a->HoverAlpha(), 5 * n);
        EXPECT_EQ(f.AroundBox(f.a), around) << "only the box fades";
        EXPECT_TRUE(f.a->HoverTimer()->Enabled());
    }
    EXPECT_NE(f.Box(f.a), hover) << "eighteen blends do not reach the hover look";
    EXPECT_EQ(f.a->Paints, paints);

    f.app.RunFor(10);  // the nineteenth tick
    EXPECT_EQ(f.a->Paints, paints + 1);
    EXPECT_EQ(f.Box(f.a), hover) << "the repaint shows the look the fade was heading for";
    EXPECT_EQ(f.BoxLook(f.a), Shown::Hover);
    EXPECT_FALSE(f.a->HoverTimer()->Enabled());
    EXPECT_EQ(f.a->HoverBitmap(), nullptr);
    f.app.RunFor(100);
    EXPECT_EQ(f.a->Paints, paints + 1) << "no tick after the last";
}

TEST(HoverFade, APressMidFadeStopsItAndPaintsThePressedLookAtOnce) {
    OneControl f;
    f.Over(f.a);
    f.app.RunFor(50);
    ASSERT_EQ(f.a->HoverAlpha(), 25);
    f.Press(f.a);
    EXPECT_EQ(f.BoxLook(f.a), Shown::Down);
    EXPECT_FALSE(f.a->HoverTimer()->Enabled());
    EXPECT_EQ(f.a->HoverBitmap(), nullptr);
    const std::vector<Pixel> down = f.Box(f.a);
    f.app.RunFor(100);
    EXPECT_EQ(f.Box(f.a), down) << "no frame follows";

    // The release starts a fresh fade from the pressed look (with the new check) to the hover look.
    f.Release(f.a);
    ASSERT_TRUE(f.a->HoverTimer()->Enabled());
    EXPECT_EQ(f.a->HoverAlpha(), 0);
    const std::vector<Pixel> pressed = f.Box(f.a);
    EXPECT_NE(pressed, down) << "the toggle repainted the pressed look with the glyph";
    const std::vector<Pixel> hover = Pixels(*f.a->HoverBitmap());
    f.app.RunFor(10);
    EXPECT_EQ(f.Box(f.a), Blend(hover, pressed, 5));
}

TEST(HoverFade, LeavingMidFadeStopsItAndPaintsTheNewLookAtOnce) {
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "unfocused");
        OneControl f;
        if (focused) f.Tap(plat::VK_TAB);
        // Focused looks hovered: the look in the middle of a fade from it is still "hover".
        f.Over(f.a);
        f.app.RunFor(60);
        f.Away();
        EXPECT_EQ(f.a->State(), focused ? stFocused : stNormal);
        EXPECT_EQ(f.BoxLook(f.a), focused ? Shown::Hover : Shown::Normal);
        EXPECT_FALSE(f.a->HoverTimer()->Enabled());
        EXPECT_EQ(f.a->HoverBitmap(), nullptr);
        const std::vector<Pixel> box = f.Box(f.a);
        f.app.RunFor(200);
        EXPECT_EQ(f.Box(f.a), box);
    }
}

TEST(HoverFade, ARepaintMidFadeDoesNotStopIt) {
    OneControl f;
    f.Over(f.a);
    f.app.RunFor(30);
    f.a->SetCaption("Renamed");
    f.app.Process();
    EXPECT_EQ(f.BoxLook(f.a), Shown::Hover) << "a repaint draws the current look in full";
    EXPECT_TRUE(f.a->HoverTimer()->Enabled());
    f.app.RunFor(10);
    EXPECT_EQ(f.a->HoverAlpha(), 20);
    EXPECT_EQ(f.BoxLook(f.a), Shown::Hover) << "blending the hover look over itself changes nothing";
    f.app.RunFor(150);
    EXPECT_FALSE(f.a->HoverTimer()->Enabled());
}

TEST(HoverFade, ALateTimerTicksOnceNotInABurst) {
    OneControl f;
    f.Over(f.a);
    f.app.RunFor(20);
    ASSERT_EQ(f.a->HoverAlpha(), 10);
    f.app.JumpBy(75);
    EXPECT_EQ(f.a->HoverAlpha(), 15);
    f.app.RunFor(10);
    EXPECT_EQ(f.a->HoverAlpha(), 20);
}

TEST(HoverFade, StopHoverWithoutAFadeIsHarmless) {
    OneControl f;
    const std::vector<Pixel> box = f.Box(f.a);
    const int paints = f.a->Paints;
    f.a->StopHover();
    f.a->StopHover();
    f.app.Process();
    EXPECT_EQ(f.a->Paints, paints);
    EXPECT_EQ(f.Box(f.a), box);
    EXPECT_FALSE(f.a->HoverTimer()->Enabled());
    EXPECT_EQ(f.a->HoverBitmap(), nullptr);
}

// Before its window exists a control's timers still run with their defaults, so the first change
// of state calls StopHover with nothing to discard; the repaint then creates the window.
TEST(HoverFade, AStateChangeBeforeTheWindowExists) {
    orbel_test::HeadlessApp app;
    auto* form = new TForm(&app.app);
    form->SetBounds(0, 0, 200, 60);
    auto* c = new TOrbel(form);
    c->SetParent(form);
    c->SetBounds(5, 5, 100, 19);
    ASSERT_FALSE(c->HandleAllocated());
    ASSERT_TRUE(c->HoverTimer()->Enabled());
    c->SetEnabled(false);
    EXPECT_EQ(c->State(), stDisabled);
    EXPECT_TRUE(c->HandleAllocated());
    EXPECT_FALSE(c->HoverTimer()->Enabled());
    EXPECT_EQ(c->HoverTimer()->Interval(), 10u);
    EXPECT_EQ(c->HoverBitmap(), nullptr);
    EXPECT_FALSE(c->TabStop());
    app.RunFor(100);
    EXPECT_TRUE(app.Errors.empty());
}

// ---- Shadow frames ------------------------------------------------------------------------------

struct FrameRow {
    int alpha, margin, size, opacity;
};
constexpr FrameRow kFrames[] = {
    {245, 2, 18, 190}, {235, 2, 18, 180}, {225, 2, 18, 170}, {215, 2, 18, 160}, {205, 2, 18, 150},
    {195, 2, 18, 140}, {185, 2, 18, 130}, {175, 2, 18, 120}, {165, 2, 18, 110}, {155, 3, 20, 100},
    {145, 3, 20, 90},  {135, 3, 20, 80},  {125, 3, 20, 70},  {115, 4, 22, 60},  {105, 4, 22, 50},
    {95, 5, 24, 40},   {85, 5, 24, 30},   {75, 6, 26, 20},   {65, 7, 28, 10},   {55, 8, 30, 0},
};

TEST(ShadowFrame, IsAFunctionOfTheAlphaAlone) {
    for (const FrameRow& r : kFrames) {
        SCOPED_TRACE("alpha " + std::to_string(r.alpha));
        const ShadowFrame frame = ShadowFrameFor(r.alpha);
        EXPECT_EQ(frame.margin, r.margin);
        EXPECT_EQ(frame.size, r.size);
        EXPECT_EQ(frame.opacity, r.opacity);
    }
    static_assert(ShadowFrameFor(245).size == 18 && ShadowFrameFor(55).size == 30);
}

// What a frame's image must show: the look's frames on the two outer rings, its fill inside, and
// over the fill either the given glyph pixels (the control's own, 10 x 10, row by row) at the
// centre or nothing.
void ExpectFrameImage(const plat::Surface& image, const Look& look, const std::vector<Pixel>* glyph) {
    const int s = image.Width();
    ASSERT_EQ(image.Height(), s);
    const int g = (s - 10) / 2;
    int wrong = 0;
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            const int ring = std::min(std::min(x, y), std::min(s - 1 - x, s - 1 - y));
            Pixel want = ring == 0 ? Rgb(look.outer) : ring == 1 ? Rgb(look.inner) : Rgb(look.fill);
            const bool inGlyph = x >= g && x < g + 10 && y >= g && y < g + 10;
            if (inGlyph && glyph) want = (*glyph)[static_cast<size_t>((y - g) * 10 + (x - g))];
            if (Opaque(image.At(x, y)) != want && wrong++ == 0)
                ADD_FAILURE() << "size " << s << ": first wrong pixel at " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The glyph as the control's own box shows it (10 x 10 at (2, 2) of the box).
std::vector<Pixel> GlyphOnScreen(const ControlForm& f, const TControl* c) {
    std::vector<Pixel> out;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) out.push_back(f.At(c, 2 + x, ControlForm::BoxTop(c) + 2 + y));
    return out;
}

TEST(ShadowPopup, RunsTwentyFramesAndClosesOnTheTwentyFirstTick) {
    OneControl f;
    f.Over(f.a);
    f.Settle();
    const plat::TimeMs t0 = f.Backend().Now();
    f.Click(f.a);
    f.Clear();
    ASSERT_NE(f.a->ShadowWnd(), nullptr);
    const plat::WindowId popup = PopupId(f.a);
    EXPECT_TRUE(f.Backend().AllFrames().empty()) << "nothing shows before the first tick";

    // The box's top-left corner on the screen: form client (100, 50), control (10, 10), box top 2.
    const TPoint corner{100 + 10, 50 + 10 + 2};
    for (int n = 1; n <= 20; ++n) {
        f.app.RunFor(10);
        ASSERT_EQ(f.Backend().AllFrames().size(), static_cast<size_t>(n));
        EXPECT_EQ(f.a->ShadowAlpha(), 255 - 10 * n);
    }
    const auto& frames = f.Backend().AllFrames();
    for (size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const FrameRow& r = kFrames[i];
        EXPECT_EQ(frames[i].popup, popup);
        EXPECT_EQ(frames[i].rect, (TRect{corner.X - r.margin, corner.Y - r.margin, corner.X - r.margin + r.size,
                                         corner.Y - r.margin + r.size}));
        EXPECT_EQ(frames[i].opacity, r.opacity);
        EXPECT_EQ(frames[i].image.Width(), r.size);
        EXPECT_EQ(frames[i].time, t0 + 10 * static_cast<plat::TimeMs>(i + 1));
    }
    EXPECT_TRUE(f.a->ShadowTimer()->Enabled());
    EXPECT_EQ(f.Events(), Events{}) << "OnStopShadow waits for the twenty-first tick";

    f.app.RunFor(10);
    EXPECT_EQ(f.Backend().AllFrames().size(), 20u);
    EXPECT_EQ(f.Events(), Events{"A.OnStopShadow"});
    EXPECT_TRUE(f.Backend().FindPopup(popup)->destroyed);
    EXPECT_EQ(f.a->ShadowWnd(), nullptr);
    EXPECT_EQ(f.a->ShadowBitmap(), nullptr);
    EXPECT_FALSE(f.a->ShadowTimer()->Enabled());
    f.app.RunFor(200);
    EXPECT_EQ(f.Events(), Events{"A.OnStopShadow"}) << "once";
}

TEST(ShadowPopup, FramesShowTheBoxGrownWithTheGlyphUnscaledOverTheControlsOwn) {
    OneControl f;
    f.Over(f.a);
    f.Settle();
    f.Click(f.a);  // checks it
    f.Settle();
    ASSERT_TRUE(f.a->Checked());
    const std::vector<Pixel> glyph = GlyphOnScreen(f, f.a);
    ASSERT_NE(glyph, std::vector<Pixel>(100, Rgb(kHoverLook.fill))) << "the control shows its glyph";
    const auto& frames = f.Backend().AllFrames();
    ASSERT_EQ(frames.size(), 20u);
    for (const auto& frame : frames) ExpectFrameImage(frame.image, kHoverLook, &glyph);

    f.Backend().ClearFrames();
    f.Click(f.a);  // unchecks it
    f.Settle();
    ASSERT_FALSE(f.a->Checked());
    ASSERT_EQ(frames.size(), 20u);
    for (const auto& frame : frames) ExpectFrameImage(frame.image, kHoverLook, nullptr);
}

TEST(ShadowPopup, ClickingACheckedRadioShowsTheGlyphToo) {
    ControlForm f;
    ProbeOrbel* r = f.Add(f.form, "R", 10, 10, true);
    r->SetChecked(true);
    f.Show();
    f.Over(r);
    f.Settle();
    const std::vector<Pixel> glyph = GlyphOnScreen(f, r);
    f.Click(r);
    f.Settle();
    EXPECT_TRUE(r->Checked());
    const auto& frames = f.app.Backend->AllFrames();
    ASSERT_EQ(frames.size(), 20u);
    for (const auto& frame : frames) ExpectFrameImage(frame.image, kHoverLook, &glyph);
}

// Each frame is drawn from the control's state at its tick: after Space the control is focused,
// which looks hovered; pressed again mid-popup, the remaining frames show the pressed look.
TEST(ShadowPopup, FramesFollowTheStateOfTheMoment) {
    OneControl f;
    f.Tap(plat::VK_TAB);
    f.KeyDown(plat::VK_SPACE);
    f.KeyUp(plat::VK_SPACE);
    f.app.RunFor(50);
    f.KeyDown(plat::VK_SPACE);  // pressed again: the running popup now shows the pressed look
    f.app.RunFor(30);
    const auto& frames = f.app.Backend->AllFrames();
    ASSERT_EQ(frames.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const Look& look = i < 5 ? kHoverLook : kDownLook;
        EXPECT_EQ(Opaque(frames[i].image.At(0, 5)), Rgb(look.outer)) << i;
        EXPECT_EQ(Opaque(frames[i].image.At(1, 5)), Rgb(look.inner)) << i;
    }
}

// ---- The popup window ---------------------------------------------------------------------------

TEST(ShadowPopup, IsALayeredTopMostClickThroughToolWindowThatNeverTakesTheFocus) {
    OneControl f;
    f.Tap(plat::VK_TAB);
    const plat::WindowId formWindow = f.app.Native(f.form);
    f.Click(f.a);
    HWND w = f.a->ShadowWnd();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->className, "ShadowClass");
    EXPECT_EQ(w->title, "Shadow");
    EXPECT_EQ(w->exStyle, 0x800A8u);
    EXPECT_EQ(w->style, 0x84000000u);
    EXPECT_EQ(w->parent, nullptr);
    EXPECT_TRUE(IsWindowVisible(w)) << "shown without activation";
    const auto* popup = f.app.Backend->FindPopup(w->native);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->params.className, "ShadowClass");
    EXPECT_EQ(popup->params.title, "Shadow");
    for (int i = 0; i < 25; ++i) {
        f.app.RunFor(10);
        EXPECT_EQ(f.app.Backend->ActiveWindow(), formWindow);
        EXPECT_TRUE(f.a->Focused());
    }
}

// A popup that cannot be created (its class is not registered here) still runs its twenty-one
// ticks and ends with OnStopShadow.
class UnregisteredOrbel : public TOrbel {
public:
    using TOrbel::TOrbel;
    // Window creation as the control does it, but without registering the popup class.
    void Dispatch(TMessage& m) override {
        if (m.Msg != WM_CREATE) return TOrbel::Dispatch(m);
        SetTabStop(Enabled());
        TOrbel* self = this;
        HoverTimer()->SetEnabled(false);
        HoverTimer()->SetInterval(10);
        HoverTimer()->SetOnTimer(TNotifyEvent(self, &TOrbel::HoverTimerTimer));
        ShadowTimer()->SetEnabled(false);
        ShadowTimer()->SetInterval(10);
        ShadowTimer()->SetOnTimer(TNotifyEvent(self, &TOrbel::ShadowTimerTimer));
    }
};

TEST(ShadowPopup, WithoutAWindowTheTicksStillRunAndOnStopShadowFires) {
    ControlForm f;
    auto* c = new UnregisteredOrbel(f.form);
    c->SetParent(f.form);
    c->SetBounds(10, 10, 100, 19);
    f.rec.Watch(c, "U");
    f.Show();
    ASSERT_EQ(plat::WS().FindWindowClass("ShadowClass"), nullptr);
    f.Click(c);
    EXPECT_EQ(c->ShadowWnd(), nullptr);
    EXPECT_TRUE(c->ShadowTimer()->Enabled());
    for (int n = 1; n <= 20; ++n) f.app.RunFor(10);
    EXPECT_EQ(c->ShadowAlpha(), 55);
    ASSERT_NE(c->ShadowBitmap(), nullptr);
    EXPECT_EQ(c->ShadowBitmap()->Width(), 30) << "every frame was still rendered";
    EXPECT_TRUE(c->ShadowTimer()->Enabled());
    const Events before = f.Events("U");
    EXPECT_EQ(std::count(before.begin(), before.end(), "U.OnStopShadow"), 0);
    f.app.RunFor(10);
    EXPECT_EQ(f.Events("U").back(), "U.OnStopShadow");
    EXPECT_FALSE(c->ShadowTimer()->Enabled());
    EXPECT_EQ(c->ShadowBitmap(), nullptr);
    EXPECT_TRUE(f.app.Backend->Popups().empty());
    EXPECT_TRUE(f.app.Errors.empty());
}

// ---- Several popups -----------------------------------------------------------------------------

TEST(ShadowPopup, ASecondPressMidPopupClosesTheFirstAndStartsAfresh) {
    for (int at : {1, 5, 19, 20}) {
        SCOPED_TRACE("second press after frame " + std::to_string(at));
        OneControl f;
        f.Over(f.a);
        f.Click(f.a);
        const plat::WindowId first = PopupId(f.a);
        f.app.RunFor(10 * at);
        f.Clear();
        f.Backend().ClearFrames();
        f.Click(f.a, mbRight);
        EXPECT_EQ(f.Events(), (Events{"A.OnMouseDown", "A.OnChange", "A.OnClick", "A.OnChange", "A.OnStopShadow",
                                      "A.OnMouseUp"}));
        EXPECT_TRUE(f.Backend().FindPopup(first)->destroyed);
        EXPECT_EQ(f.Backend().LivePopups(), 1);
        EXPECT_EQ(f.a->ShadowAlpha(), 255);
        f.app.RunFor(10);
        ASSERT_EQ(f.Backend().AllFrames().size(), 1u);
        const auto& frame = f.Backend().AllFrames()[0];
        EXPECT_EQ(frame.popup, PopupId(f.a));
        EXPECT_EQ(frame.image.Width(), 18);
        EXPECT_EQ(frame.opacity, 190);
        f.Settle();
        EXPECT_EQ(f.Backend().LivePopups(), 0);
        EXPECT_EQ(f.Backend().Popups().size(), 2u);
    }
}

TEST(ShadowPopup, ControlsClickedOneAfterAnotherShowTheirPopupsTogether) {
    ControlForm f;
    ProbeOrbel* a = f.Add(f.form, "A", 10, 10);
    ProbeOrbel* b = f.Add(f.form, "B", 10, 40);
    f.Show();
    f.Click(a);
    const plat::WindowId popupA = PopupId(a);
    f.app.RunFor(50);
    f.Click(b);
    const plat::WindowId popupB = PopupId(b);
    EXPECT_EQ(f.app.Backend->LivePopups(), 2);
    EXPECT_NE(PopupId(a), PopupId(b));
    f.app.RunFor(160);  // A's twenty-first tick is due at 210 ms
    EXPECT_EQ(f.app.Backend->LivePopups(), 1);
    EXPECT_EQ(a->ShadowWnd(), nullptr);
    EXPECT_NE(b->ShadowWnd(), nullptr);
    f.app.RunFor(50);
    EXPECT_EQ(f.app.Backend->LivePopups(), 0);
    EXPECT_EQ(f.app.Backend->FindPopup(popupA)->frames.size(), 20u);
    EXPECT_EQ(f.app.Backend->FindPopup(popupB)->frames.size(), 20u);
    EXPECT_EQ(f.app.Backend->AllFrames().size(), 40u);
    EXPECT_EQ(f.Events(), (Events{"A.OnMouseEnter", "A.OnMouseDown", "A.OnChange", "A.OnClick", "A.OnChange",
                                  "A.OnMouseUp", "A.OnMouseLeave", "B.OnMouseEnter", "B.OnMouseDown", "B.OnChange",
                                  "B.OnClick", "B.OnChange", "B.OnMouseUp", "A.OnStopShadow", "B.OnStopShadow"}));
}

// ---- Re-creation and teardown ------------------------------------------------------------------

// A window re-created, or a control freed, while both animations run: the timers stop without the
// stop routines (no OnStopShadow), and the hover image, the shadow image and the popup window are
// released rather than left behind.
TEST(Animations, WindowRecreationAndTeardownReleaseWhatRuns) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "freed" : "re-created");
        OneControl f;
        f.Over(f.a);
        f.Click(f.a);
        f.app.RunFor(30);
        ASSERT_TRUE(f.a->HoverTimer()->Enabled());
        ASSERT_TRUE(f.a->ShadowTimer()->Enabled());
        const plat::WindowId popup = PopupId(f.a);
        f.Clear();
        if (destroy) {
            delete f.a;
        } else {
            f.a->RecreateWnd();
            EXPECT_FALSE(f.a->HoverTimer()->Enabled());
            EXPECT_FALSE(f.a->ShadowTimer()->Enabled());
            EXPECT_EQ(f.a->HoverBitmap(), nullptr);
            EXPECT_EQ(f.a->ShadowBitmap(), nullptr);
            EXPECT_EQ(f.a->ShadowWnd(), nullptr);
        }
        EXPECT_TRUE(f.Backend().FindPopup(popup)->destroyed);
        EXPECT_EQ(f.Backend().LivePopups(), 0);
        f.app.RunFor(300);
        EXPECT_EQ(f.Events(), Events{});
        EXPECT_FALSE(plat::WS().NextDeadline().has_value());
        EXPECT_TRUE(f.app.Errors.empty());
        if (!destroy) {
            EXPECT_EQ(f.BoxLook(f.a), Shown::Hover) << "the new window is painted in full";
            f.Click(f.a, mbRight);
            EXPECT_NE(f.a->ShadowWnd(), nullptr) << "and the animations work again";
            f.Settle();
            EXPECT_EQ(f.Backend().LivePopups(), 0);
        }
    }
}

// A control taken off its form while both animations run, then put on a form that was never
// shown, then on another shown one: the ticks that come meanwhile draw nowhere and touch no
// missing pixels, and the animations run to their end.
TEST(Animations, ARunningControlMovedBetweenFormsDrawsOnlyWhereItIs) {
    OneControl f;
    auto* hidden = new TForm(&f.app.app);
    hidden->SetBounds(0, 0, 50, 30);  // smaller than the control: ticks would run past its edge
    auto* other = new TForm(&f.app.app);
    other->SetBounds(300, 300, 200, 60);
    other->Show();
    f.Over(f.a);
    f.Click(f.a);
    f.app.RunFor(30);
    ASSERT_TRUE(f.a->HoverTimer()->Enabled());
    f.a->SetParent(nullptr);
    f.app.RunFor(30);
    f.a->SetParent(hidden);
    f.app.RunFor(30);
    f.a->SetParent(other);
    f.app.RunFor(500);
    EXPECT_TRUE(f.app.Errors.empty());
    EXPECT_FALSE(plat::WS().NextDeadline().has_value()) << "every animation came to its end";
    EXPECT_EQ(f.a->HoverBitmap(), nullptr);
    EXPECT_EQ(f.a->ShadowWnd(), nullptr);
}

// ---- The window class ---------------------------------------------------------------------------

TEST(ShadowClass, TheFirstWindowRegistersItAndEveryLaterRegistrationFails) {
    orbel_test::HeadlessApp app;
    auto* form = new TForm(&app.app);
    form->SetBounds(0, 0, 200, 60);
    EXPECT_EQ(plat::WS().FindWindowClass("ShadowClass"), nullptr) << "nothing happens before a window exists";
    auto* first = new TOrbel(form);
    first->SetParent(form);
    first->HandleNeeded();
    const WNDCLASSEXA* wc = plat::WS().FindWindowClass("ShadowClass");
    ASSERT_NE(wc, nullptr);
    EXPECT_EQ(wc->style, CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(wc->lpfnWndProc, &ShadowWindowProc);
    EXPECT_EQ(wc->cbClsExtra, 0);
    EXPECT_EQ(wc->cbWndExtra, 0);
    EXPECT_EQ(wc->hInstance, nullptr);
    EXPECT_EQ(wc->hIcon, nullptr);
    EXPECT_EQ(wc->hCursor, nullptr);
    EXPECT_EQ(wc->hbrBackground, nullptr);
    EXPECT_EQ(wc->hIconSm, nullptr);

    EXPECT_EQ(RegisterShadowClass(), 0);
    WNDCLASSEXA other;
    other.cbSize = sizeof(WNDCLASSEXA);
    other.style = 0;
    other.lpfnWndProc = [](HWND, uint32_t, WPARAM, LPARAM) -> LRESULT { return 42; };
    other.lpszClassName = "ShadowClass";
    EXPECT_EQ(RegisterClassExA(&other), 0);
    auto* second = new TOrbel(form);
    second->SetParent(form);
    second->HandleNeeded();  // registers again, fails, and says nothing
    second->RecreateWnd();
    wc = plat::WS().FindWindowClass("ShadowClass");
    ASSERT_NE(wc, nullptr);
    EXPECT_EQ(wc->lpfnWndProc, &ShadowWindowProc);
    EXPECT_EQ(wc->style, CS_HREDRAW | CS_VREDRAW);
    EXPECT_TRUE(app.Errors.empty());
}

}  // namespace
