// The host session: the window layer inside another toolkit, driven through a toolkit of the
// test's own that records what it is asked (repaints, popups, turn deadlines) on a clock the test
// moves. The control's code is the same as on every backend, so the host shows what the headless
// backend shows, and the control's timers run only when the host's loop is told to come back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Orbel/Orbel.h"
#include "hosts/common/HostSession.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

using namespace orbel;
using plat::HostInput;

namespace {

// What the toolkit was asked, kept apart from the toolkit (the backend owns that).
struct HostRecord {
    plat::HostTime now = 5000;
    std::optional<plat::HostTime> turnAt;
    int scheduleCalls = 0;
    struct Frame {
        TRect rect;
        uint8_t opacity;
    };
    std::vector<Frame> frames;
    int livePopups = 0;
};

class RecordingPopup : public plat::HostPopup {
public:
    explicit RecordingPopup(HostRecord& r) : FRecord(r) { ++FRecord.livePopups; }
    ~RecordingPopup() override { --FRecord.livePopups; }
    void Update(const plat::Surface& image, const TRect& rect, uint8_t opacity) override {
        EXPECT_EQ(image.Width(), rect.Width());
        FRecord.frames.push_back({rect, opacity});
    }

private:
    HostRecord& FRecord;
};

class RecordingToolkit : public plat::HostToolkit {
public:
    RecordingToolkit(HostRecord& r, double scale) : FRecord(r), FScale(scale) {}
    std::unique_ptr<plat::HostPopup> CreatePopup(const std::string&, const std::string&) override {
        return std::make_unique<RecordingPopup>(FRecord);
    }
    void ScheduleTurn(std::optional<plat::HostTime> deadline) override {
        FRecord.turnAt = deadline;
        ++FRecord.scheduleCalls;
    }
    double ScreenScale() override { return FScale; }
    plat::HostTime Now() override { return FRecord.now; }

private:
    HostRecord& FRecord;
    double FScale;
};

class RecordingView : public plat::HostView {
public:
    void Changed(const TRect& area) override { changed = changed.IsEmpty() ? area : Union(changed, area); }
    TPoint ClientOrigin() override { return origin; }
    void WindowGone() override { gone = true; }
    static TRect Union(const TRect& a, const TRect& b) {
        return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
    }
    TRect changed;
    TPoint origin{300, 200};
    bool gone = false;
};

// A borderless form holding a check box and two radio buttons, as a host widget's form would, laid
// out in 96-dpi units and scaled as the glue does.
struct HostedForm {
    std::unique_ptr<TForm> form;
    TOrbel* box;
    TOrbel* radio1;
    TOrbel* radio2;

    explicit HostedForm(double scale) : form(std::make_unique<TForm>(nullptr)) {
        const auto px = [scale](int v) { return int(v * scale + 0.5); };
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, px(160), px(70));
        box = new TOrbel(form.get(), px(4), px(4), px(150), px(19), "Box");
        radio1 = new TOrbel(form.get(), px(4), px(26), px(150), px(19), "One", TOrbelLook::Dark);
        radio2 = new TOrbel(form.get(), px(4), px(48), px(150), px(19), "Two");
        radio1->SetRadio(true);
        radio2->SetRadio(true);
        radio2->SetChecked(true);
        form->ChangeScale(scale);
        form->Show();
    }
};

class HostSessionTest : public ::testing::Test {
protected:
    void StartHost(double scale = 1.0) {
        session = &plat::HostSession::Start(std::make_unique<RecordingToolkit>(record, scale));
    }
    void TearDown() override {
        hosted.reset();
        if (plat::HasWindowSystem()) plat::RemoveWindowSystem();
    }
    void Input(HostInput::Kind kind, const TControl* c, int x = 5, int y = 5) {
        HostInput in;
        in.kind = kind;
        in.x = c->Left() + x;
        in.y = c->Top() + y;
        session->Post(hosted->form.get(), in);
    }
    void Click(const TControl* c) {
        Input(HostInput::Kind::Motion, c);
        Input(HostInput::Kind::ButtonDown, c);
        Input(HostInput::Kind::ButtonUp, c);
    }
    // Runs the host's loop as a host would: a turn each time the deadline it was given comes,
    // until none is asked for; false if turns were still asked for after a minute.
    bool RunUntilIdle() {
        for (int i = 0; i < 6000 && record.turnAt; ++i) {
            record.now = std::max(record.now, *record.turnAt);
            session->Turn();
        }
        return !record.turnAt;
    }

    HostRecord record;
    plat::HostSession* session = nullptr;
    std::unique_ptr<HostedForm> hosted;
    RecordingView view;
};

// The host's pixels are the back buffer the headless backend shows for the same form, at scale 1
// and at 2, pixel for pixel.
TEST_F(HostSessionTest, PixelsEqualTheHeadlessBackendsAtEveryScale) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto headless = std::make_unique<plat::HeadlessBackend>(scale);
        plat::HeadlessBackend* backend = headless.get();
        plat::InstallWindowSystem(std::move(headless));
        plat::Surface expected;
        {
            HostedForm reference(scale);
            plat::WS().TurnWithoutWaiting();
            expected = backend->FindWindow(reference.form->Handle()->native)->screen;
        }
        plat::RemoveWindowSystem();

        StartHost(scale);
        hosted = std::make_unique<HostedForm>(scale);
        session->Attach(hosted->form.get(), &view);
        session->Turn();
        const plat::Surface* pixels = session->Pixels(hosted->form.get());
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(pixels->Width(), expected.Width());
        ASSERT_EQ(pixels->Height(), expected.Height());
        EXPECT_EQ(view.changed.Intersect(pixels->Bounds()).Width(), pixels->Width());
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x)
                ASSERT_EQ(pixels->At(x, y), expected.At(x, y)) << "at " << x << ", " << y;
        TearDown();
        view = RecordingView{};
    }
}

// A click posted by the host toggles the control and fires its events in their order; the shadow
// popup shows over the control where the view lies on the screen, and runs on the host's loop
// only: each turn asks for the next, and when the shadow and the fade are over nothing is asked.
// A turn asked for from a handler (a glue's setter) runs within the turn under way.
TEST_F(HostSessionTest, ClickTogglesAndTheAnimationsRunOnTheHostsTurns) {
    StartHost();
    hosted = std::make_unique<HostedForm>(1.0);
    session->Attach(hosted->form.get(), &view);
    session->Turn();
    std::vector<std::string> events;
    TOrbel* box = hosted->box;
    box->OnChange = [&](TObject*) { events.push_back(box->Checked() ? "change on" : "change off"); };
    box->OnClick = [&](TObject*) {
        events.push_back("click");
        session->Turn();
    };
    box->OnStopShadow = [&](TObject*) { events.push_back("stop shadow"); };
    box->OnMouseUp = [&](TObject*) { events.push_back("mouse up"); };
    const plat::Surface before = *session->Pixels(hosted->form.get());

    view.changed = {};
    Click(box);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(events, (std::vector<std::string>{"change on", "click", "change on", "mouse up"}));
    ASSERT_EQ(record.livePopups, 1);
    ASSERT_TRUE(record.turnAt.has_value());
    EXPECT_GT(*record.turnAt, record.now);
    // Nothing moves until the host's loop comes back at the deadline it was given.
    const size_t framesAtClick = record.frames.size();
    session->Turn();
    EXPECT_EQ(record.frames.size(), framesAtClick);
    record.now = *record.turnAt;
    session->Turn();
    ASSERT_GT(record.frames.size(), framesAtClick);
    const TRect first = record.frames.back().rect;
    const int boxSide = Orbel::MetricsAt(1.0).box;
    EXPECT_EQ(first.Left + first.Width() / 2, view.origin.X + box->Left() + boxSide / 2);
    EXPECT_EQ(first.Top + first.Height() / 2, view.origin.Y + box->Top() + box->Height() / 2);

    EXPECT_TRUE(RunUntilIdle());
    EXPECT_GT(record.frames.size(), framesAtClick + 5);
    EXPECT_EQ(events.back(), "stop shadow");
    EXPECT_EQ(record.livePopups, 0);

    // The check glyph is in the box now, and the view was told of it.
    const plat::Surface& after = *session->Pixels(hosted->form.get());
    const TRect boxRect{box->Left(), box->Top(), box->Left() + boxSide, box->Top() + box->Height()};
    int differing = 0;
    for (int y = boxRect.Top; y < boxRect.Bottom; ++y)
        for (int x = boxRect.Left; x < boxRect.Right; ++x) differing += after.At(x, y) != before.At(x, y);
    EXPECT_GT(differing, 0);
    EXPECT_FALSE(view.changed.Intersect(boxRect).IsEmpty());
}

// Radio buttons on one form clear each other through the host's input as anywhere else.
TEST_F(HostSessionTest, RadioSiblingsClearEachOther) {
    StartHost();
    hosted = std::make_unique<HostedForm>(1.0);
    session->Attach(hosted->form.get(), &view);
    Click(hosted->radio1);
    EXPECT_TRUE(hosted->radio1->Checked());
    EXPECT_FALSE(hosted->radio2->Checked());
    EXPECT_FALSE(hosted->box->Checked());
    Click(hosted->radio1);
    EXPECT_TRUE(hosted->radio1->Checked());
}

// A window system on another backend moves into the host only while it has no windows; the view of
// a window that goes away hears of it, and the window has no pixels any more.
TEST_F(HostSessionTest, StartReplacesOnlyAWindowlessWindowSystemAndViewsHearOfTheirWindowsEnd) {
    plat::InstallWindowSystem(std::make_unique<plat::HeadlessBackend>());
    {
        TForm windowed(nullptr);
        windowed.SetBounds(0, 0, 10, 10);
        windowed.HandleNeeded();
        EXPECT_THROW(StartHost(), EInvalidOperation);
        EXPECT_EQ(plat::HostSession::Current(), nullptr);
    }
    plat::RemoveWindowSystem();
    plat::InstallWindowSystem(std::make_unique<plat::HeadlessBackend>());
    StartHost();
    EXPECT_EQ(plat::HostSession::Current(), session);

    hosted = std::make_unique<HostedForm>(1.0);
    session->Attach(hosted->form.get(), &view);
    TForm* form = hosted->form.get();
    form->DestroyHandle();
    EXPECT_TRUE(view.gone);
    EXPECT_EQ(session->Pixels(form), nullptr);
}

}  // namespace
