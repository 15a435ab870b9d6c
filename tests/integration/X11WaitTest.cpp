// Waiting in the X11 backend: an idle wait lasts until its deadline, and any event, whether it
// is still on its way or already read into the queue, ends it at once.
#include <optional>

#include "X11Fixture.h"

namespace orbel_test {
namespace {

using namespace plat;

class X11WaitTest : public X11BackendTest {
protected:
    // Asks the window to close, the way a window manager does: one event for the backend.
    void SendCloseRequest(WindowId window) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = AtomOf("WM_PROTOCOLS");
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(AtomOf("WM_DELETE_WINDOW"));
        XSendEvent(Probe(), window, False, NoEventMask, &message);
    }

    // A shown window with every event of its showing taken.
    WindowId QuietWindow() {
        const WindowId window = ShowWindow(Params({0, 0, 50, 50}));
        Sync();
        Event event;
        while (backend->NextEvent(event)) {
        }
        return window;
    }

    // Far enough away that reaching it means the wait missed the event.
    static constexpr TimeMs Never = 10'000;
};

TEST_F(X11WaitTest, IdleWaitReturnsAtTheDeadline) {
    for (const TimeMs delay : {-50, 0, 1, 20, 75}) {
        SCOPED_TRACE(delay);
        const TimeMs deadline = backend->Now() + delay;
        backend->Wait(deadline);
        EXPECT_GE(backend->Now(), deadline);
        Event event;
        EXPECT_FALSE(backend->NextEvent(event)) << "nothing happened";
    }
}

TEST_F(X11WaitTest, ArrivingEventEndsTheWait) {
    for (const bool withDeadline : {true, false}) {
        SCOPED_TRACE(withDeadline ? "with a deadline" : "without a deadline");
        const WindowId window = QuietWindow();
        SendCloseRequest(window);
        XFlush(Probe());
        const TimeMs deadline = backend->Now() + Never;
        backend->Wait(withDeadline ? std::optional<TimeMs>(deadline) : std::nullopt);
        EXPECT_LT(backend->Now(), deadline);
        Event event;
        ASSERT_TRUE(backend->NextEvent(event));
        EXPECT_EQ(event.type, Event::Type::CloseRequest);
        EXPECT_EQ(event.window, window);
    }
}

// Two events arrive together; taking the first reads both from the connection, so the second
// is only in the queue and the connection stays quiet.
TEST_F(X11WaitTest, EventAlreadyQueuedEndsTheWait) {
    const WindowId window = QuietWindow();
    SendCloseRequest(window);
    SendCloseRequest(window);
    XSync(Probe(), False);
    ASSERT_TRUE(WaitFor(Event::Type::CloseRequest, window));

    const TimeMs deadline = backend->Now() + Never;
    backend->Wait(deadline);
    EXPECT_LT(backend->Now(), deadline);
    Event event;
    ASSERT_TRUE(backend->NextEvent(event));
    EXPECT_EQ(event.type, Event::Type::CloseRequest);
}

}  // namespace
}  // namespace orbel_test
