#pragma once
// What the X11 backend tests share: a private Xvfb, the backend under test, and a second
// connection ("probe") that inspects windows and injects input with XTest, the way a window
// manager or the user would. Google Test comes before the X headers (X.h defines None).
#include <gtest/gtest.h>

#include "platform/backend/x11/XHeaders.h"   // before Backend.h: see there

#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "support/XvfbServer.h"

using namespace orbel;

namespace orbel_test {

using plat::Event;
using plat::WindowId;
using plat::WindowParams;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A property as the server holds it.
struct Property {
    Atom type = None;
    int format = 0;
    std::vector<long> values;   // format 32
    std::string bytes;          // format 8
};

// The server resources (windows, pixmaps, graphics contexts, ...) held by the connection that
// made the resource with id, counted by type name.
inline std::map<std::string, int> ResourcesOfOwner(Display* probe, XID id) {
    std::map<std::string, int> counts;
    int clientCount = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(probe, &clientCount, &clients)) return counts;
    for (int i = 0; i < clientCount; ++i) {
        if ((id & ~clients[i].resource_mask) != clients[i].resource_base) continue;
        int typeCount = 0;
        XResType* types = nullptr;
        if (XResQueryClientResources(probe, clients[i].resource_base, &typeCount, &types)) {
            for (int t = 0; t < typeCount; ++t) {
                char* name = XGetAtomName(probe, types[t].resource_type);
                counts[name] = int(types[t].count);
                XFree(name);
            }
            XFree(types);
        }
    }
    XFree(clients);
    return counts;
}

class X11BackendTest : public XvfbTest {
protected:
    static constexpr plat::TimeMs Timeout = 5000;

    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        backend = plat::CreateX11Backend();
        ASSERT_NE(backend, nullptr);
        probe.reset(XOpenDisplay(nullptr));
        ASSERT_NE(probe, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(Probe(), &event, &error, &major, &minor));
    }

    void TearDown() override {
        backend.reset();
        probe.reset();
    }

    Display* Probe() const { return probe.get(); }
    ::Window Root() const { return DefaultRootWindow(probe.get()); }

    // A round trip on the backend's connection (every request it sent has been carried out),
    // then one on the probe's.
    void Sync() {
        (void)backend->DesktopRect();
        XSync(Probe(), False);
    }

    // Takes events until one matches; the others are dropped.
    std::optional<Event> WaitFor(const std::function<bool(const Event&)>& match) {
        backend->Flush();
        const plat::TimeMs deadline = backend->Now() + Timeout;
        while (backend->Now() < deadline) {
            Event event;
            while (backend->NextEvent(event))
                if (match(event)) return event;
            backend->Wait(deadline);
        }
        return std::nullopt;
    }
    std::optional<Event> WaitFor(Event::Type type, WindowId window) {
        return WaitFor([=](const Event& e) { return e.type == type && e.window == window; });
    }

    static WindowParams Params(TRect frame) {
        WindowParams params;
        params.title = "Test window";
        params.position = {frame.Left, frame.Top};
        params.clientWidth = frame.Width();
        params.clientHeight = frame.Height();
        params.className = "TestClass";
        return params;
    }

    // A window shown and exposed: viewable, drawn into and read back from now on.
    WindowId ShowWindow(const WindowParams& params) {
        const WindowId window = backend->CreateWindow(params);
        backend->ShowWindow(window, true);
        EXPECT_TRUE(WaitFor(Event::Type::Exposed, window)) << "the window was never exposed";
        return window;
    }

    // Gives the window the focus and waits until it knows.
    void Focus(WindowId window) {
        backend->Activate(window);
        ASSERT_TRUE(WaitFor(Event::Type::FocusGained, window));
    }

    // Input as the user gives it.
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(Probe(), -1, x, y, CurrentTime);
        XSync(Probe(), False);
    }
    void Button(unsigned button, bool press) {
        XTestFakeButtonEvent(Probe(), button, press, CurrentTime);
        XSync(Probe(), False);
    }
    void Key(KeySym sym, bool press) {
        XTestFakeKeyEvent(Probe(), XKeysymToKeycode(Probe(), sym), press, CurrentTime);
        XSync(Probe(), False);
    }

    Atom AtomOf(const char* name) { return XInternAtom(Probe(), name, False); }

    Property Read(::Window window, const char* name) {
        Property property;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(Probe(), window, AtomOf(name), 0, 1 << 20, False, AnyPropertyType,
                               &property.type, &property.format, &count, &remaining, &data) != Success)
            return property;
        if (property.format == 32) {
            const auto* longs = reinterpret_cast<const long*>(data);
            property.values.assign(longs, longs + count);
        } else if (property.format == 8) {
            property.bytes.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data) XFree(data);
        return property;
    }

    // The pixels of area of a drawable, rows top first, as the server's pixel values.
    std::vector<unsigned long> ReadPixels(Drawable drawable, TRect area) {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(Probe(), drawable, area.Left, area.Top, unsigned(area.Width()),
                                  unsigned(area.Height()), AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int y = 0; y < area.Height(); ++y)
            for (int x = 0; x < area.Width(); ++x) pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

    XWindowAttributes Attributes(::Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(Probe(), window, &attributes);
        return attributes;
    }

    // The top-level windows in stacking order, bottom first.
    std::vector<::Window> Stack() {
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        std::vector<::Window> stack;
        if (XQueryTree(Probe(), Root(), &root, &parent, &children, &count)) {
            stack.assign(children, children + count);
            XFree(children);
        }
        return stack;
    }

    std::unique_ptr<plat::Backend> backend;
    DisplayPtr probe;
};

}  // namespace orbel_test
