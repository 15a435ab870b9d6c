// The GTK widget on a real X server (Xvfb, GDK_BACKEND=x11), driven with XTest from a second
// connection: its pixels on the screen against the headless rendering of the same control, a
// click's signals and shadow, radio widgets of one parent, the accessible role.
//
// GTK opens its display once per process, at the scale GDK_SCALE gives: CTest runs each case in
// a process of its own, once at scale 1 and once at 2 (ORBEL_TEST_GTK_SCALE).
#include <gtest/gtest.h>

#include <gdk/x11/gdkx.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "hosts/gtk/OrbelGtk.h"
#include "gtk/Reference.h"
#include "support/XvfbServer.h"

using namespace orbel;
using orbel_test::Look;
using orbel_test::Looks;
using orbel_test::Reference;
using orbel_test::kHeight;
using orbel_test::kWidth;
using orbel_test::XvfbServer;

namespace {

int TestScale() {
    const char* s = std::getenv("ORBEL_TEST_GTK_SCALE");
    return s && std::string(s) == "2" ? 2 : 1;
}

// Made before the first widget: the host then takes the program's window system.
const std::vector<plat::Surface>& References() {
    static const std::vector<plat::Surface> references = [] {
        std::vector<plat::Surface> out;
        for (const Look& s : Looks()) out.push_back(Reference(s, TestScale()));
        return out;
    }();
    return references;
}

class GtkHostTest : public ::testing::Test {
protected:
    static constexpr auto Deadline = std::chrono::seconds(30);

    void SetUp() override {
        if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
        References();
        // Lives as long as the process (GTK holds the display); large enough for a window of many
        // widgets at scale 2.
        static XvfbServer* server = new XvfbServer("2600x2000x24");
        ASSERT_TRUE(server->Running()) << "Xvfb is installed but did not start";
        static const bool gtk = [] {
            setenv("GDK_BACKEND", "x11", 1);
            setenv("GDK_SCALE", TestScale() == 2 ? "2" : "1", 1);
            setenv("GTK_A11Y", "none", 1);  // no accessibility bus in the test's environment
            return gtk_init_check();
        }();
        ASSERT_TRUE(gtk) << "GTK could not open the display";
        // GTK's criticals (a widget or controller misused) end the test program.
        g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_FATAL_MASK));
        probe = XOpenDisplay(nullptr);
        ASSERT_NE(probe, nullptr);
        // The pointer rests far from every window until a test moves it.
        XTestFakeMotionEvent(probe, 0, 1200, 1000, CurrentTime);
        XSync(probe, False);
    }

    void TearDown() override {
        if (window) {
            gtk_window_destroy(GTK_WINDOW(window));
            WaitUntil([this] { return window == nullptr; });
        }
        if (probe) XCloseDisplay(probe);
    }

    // Runs the GLib main loop until the condition holds or the (generous) deadline passes.
    bool WaitUntil(const std::function<bool()>& condition) {
        const guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        const auto end = std::chrono::steady_clock::now() + Deadline;
        bool held = condition();
        while (!held && std::chrono::steady_clock::now() < end) {
            g_main_context_iteration(nullptr, TRUE);
            held = condition();
        }
        g_source_remove(tick);
        return held;
    }

    // A window holding a focusable button (which takes the focus) and a box for the widgets.
    GtkWidget* NewWindow() {
        window = gtk_window_new();
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
        GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
        gtk_widget_set_margin_start(column, 20);
        gtk_widget_set_margin_top(column, 10);
        gtk_widget_set_margin_bottom(column, 10);
        gtk_widget_set_margin_end(column, 20);
        button = gtk_button_new_with_label("Other");
        gtk_box_append(GTK_BOX(column), button);
        gtk_window_set_child(GTK_WINDOW(window), column);
        return column;
    }

    GtkWidget* Add(GtkWidget* box, const Look& setup) {
        GtkWidget* w = setup.radio ? orbel_gtk_check_new_radio(setup.caption) : orbel_gtk_check_new(setup.caption);
        gtk_widget_set_size_request(w, kWidth, kHeight);
        gtk_widget_set_halign(w, GTK_ALIGN_START);
        orbel_gtk_check_set_checked(ORBEL_GTK_CHECK(w), setup.checked);
        gtk_widget_set_sensitive(w, setup.enabled);
        gtk_box_append(GTK_BOX(box), w);
        return w;
    }

    // The widget has its size and something (not the black of an undrawn window) is on the screen.
    bool Drawn(GtkWidget* w) {
        const TRect r = OnScreen(w);
        return !r.IsEmpty() && Grab(r).At(0, 0) != 0;
    }

    void Present() {
        gtk_window_present(GTK_WINDOW(window));
        gtk_window_set_focus(GTK_WINDOW(window), button);
        ASSERT_TRUE(WaitUntil([this] { return gtk_widget_get_mapped(window); }));
    }

    // The widget's place on the screen, in device pixels.
    TRect OnScreen(GtkWidget* w) {
        GtkNative* native = gtk_widget_get_native(w);
        graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), p;
        EXPECT_TRUE(gtk_widget_compute_point(w, GTK_WIDGET(native), &origin, &p));
        double sx = 0, sy = 0;
        gtk_native_get_surface_transform(native, &sx, &sy);
        const Window xid = gdk_x11_surface_get_xid(gtk_native_get_surface(native));
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(probe, xid, DefaultRootWindow(probe), 0, 0, &rx, &ry, &child);
        const int s = TestScale();
        const int left = rx + int((p.x + sx) * s), top = ry + int((p.y + sy) * s);
        return {left, top, left + gtk_widget_get_width(w) * s, top + gtk_widget_get_height(w) * s};
    }

    plat::Surface Grab(const TRect& r) {
        plat::Surface out(r.Width(), r.Height());
        if (r.IsEmpty()) return out;
        XImage* image = XGetImage(probe, DefaultRootWindow(probe), r.Left, r.Top, unsigned(r.Width()),
                                  unsigned(r.Height()), AllPlanes, ZPixmap);
        if (!image) return out;
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x) out.Set(x, y, uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return out;
    }

    // Empty when equal, else the first differing pixel with both colours.
    static std::string Difference(const plat::Surface& got, const plat::Surface& want) {
        if (got.Width() != want.Width() || got.Height() != want.Height())
            return "size " + std::to_string(got.Width()) + "x" + std::to_string(got.Height()) + ", want " +
                   std::to_string(want.Width()) + "x" + std::to_string(want.Height());
        for (int y = 0; y < want.Height(); ++y)
            for (int x = 0; x < want.Width(); ++x)
                if (got.At(x, y) != want.At(x, y)) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel (%d, %d) is %06x, want %06x", x, y, got.At(x, y),
                                  want.At(x, y));
                    return text;
                }
        return {};
    }

    void MovePointer(int x, int y) {
        XTestFakeMotionEvent(probe, 0, x, y, CurrentTime);
        XSync(probe, False);
    }
    void Click(GtkWidget* w, int which = 1) {
        EXPECT_TRUE(WaitUntil([&] { return Drawn(w); }));
        const TRect r = OnScreen(w);
        MovePointer(r.Left + 5 * TestScale(), (r.Top + r.Bottom) / 2);
        XTestFakeButtonEvent(probe, unsigned(which), True, CurrentTime);
        XTestFakeButtonEvent(probe, unsigned(which), False, CurrentTime);
        XSync(probe, False);
    }

    // The signals of the widgets, in the order they came: "name:changed", "name:toggled(1)", ...
    void Record(GtkWidget* w) {
        auto changed = +[](OrbelGtkCheck* self, std::vector<std::string>* out) {
            out->push_back(std::string(orbel_gtk_check_get_caption(self)) + ":changed");
        };
        auto toggled = +[](OrbelGtkCheck* self, std::vector<std::string>* out) {
            out->push_back(std::string(orbel_gtk_check_get_caption(self)) + ":toggled(" +
                           (orbel_gtk_check_get_checked(self) ? "1" : "0") + ")");
        };
        auto clicked = +[](OrbelGtkCheck* self, std::vector<std::string>* out) {
            out->push_back(std::string(orbel_gtk_check_get_caption(self)) + ":clicked");
        };
        auto stopped = +[](OrbelGtkCheck* self, std::vector<std::string>* out) {
            out->push_back(std::string(orbel_gtk_check_get_caption(self)) + ":stop-shadow");
        };
        g_signal_connect(w, "changed", G_CALLBACK(changed), &log);
        g_signal_connect(w, "toggled", G_CALLBACK(toggled), &log);
        g_signal_connect(w, "clicked", G_CALLBACK(clicked), &log);
        g_signal_connect(w, "stop-shadow", G_CALLBACK(stopped), &log);
    }
    bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }

    Display* probe = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* button = nullptr;
    std::vector<std::string> log;
};

// Every look of the widget on the screen equals the headless rendering of the same control, pixel
// for pixel, at the scale factor (device pixels, not scaled up from logical ones).
TEST_F(GtkHostTest, PixelsEqualTheHeadlessRendering) {
    GtkWidget* box = NewWindow();
    std::vector<GtkWidget*> widgets;
    for (const Look& s : Looks()) widgets.push_back(Add(box, s));
    Present();
    ASSERT_EQ(gtk_widget_get_scale_factor(window), TestScale());
    for (size_t i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(Looks()[i].caption);
        const plat::Surface& want = References()[i];
        WaitUntil([&] { return Difference(Grab(OnScreen(widgets[i])), want).empty(); });
        EXPECT_EQ(Difference(Grab(OnScreen(widgets[i])), want), "");
    }
}

// A click on a check box checks it and fires the signals in the control's order: changed (and
// toggled) from the new Checked, clicked, changed again, then the shadow runs (drawn left of the
// box, beyond the widget) and ends with stop-shadow.
TEST_F(GtkHostTest, ClickTogglesSignalsInOrderAndShowsTheShadow) {
    GtkWidget* box = NewWindow();
    GtkWidget* w = Add(box, {"Box", false, false, true});
    Record(w);
    Present();
    ASSERT_TRUE(WaitUntil([&] { return Drawn(w); }));
    const TRect r = OnScreen(w);
    const int s = TestScale();
    // Two pixels left of the box, level with its middle: inside the shadow from its first frame.
    const TRect besideBox{r.Left - 2 * s, r.Top + 9 * s, r.Left - 1 * s, r.Top + 10 * s};
    const uint32_t background = Grab(besideBox).At(0, 0);

    Click(w);
    bool shadowSeen = false;
    ASSERT_TRUE(WaitUntil([&] {
        shadowSeen = shadowSeen || Grab(besideBox).At(0, 0) != background;
        return Logged("Box:stop-shadow");
    })) << "no stop-shadow";
    EXPECT_TRUE(shadowSeen) << "the shadow never showed beside the box";
    EXPECT_EQ(log, (std::vector<std::string>{"Box:changed", "Box:toggled(1)", "Box:clicked", "Box:changed",
                                             "Box:stop-shadow"}));
    EXPECT_TRUE(orbel_gtk_check_get_checked(ORBEL_GTK_CHECK(w)));
    EXPECT_TRUE(gtk_widget_has_focus(w)) << "the press gives the widget GTK's focus";
    // Once the shadow is gone the area beside the box is as before.
    ASSERT_TRUE(WaitUntil([&] { return Grab(besideBox).At(0, 0) == background; }));

    // A right click unchecks it: every button presses the control.
    log.clear();
    Click(w, 3);
    ASSERT_TRUE(WaitUntil([&] { return Logged("Box:stop-shadow"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"Box:changed", "Box:toggled(0)", "Box:clicked", "Box:changed",
                                             "Box:stop-shadow"}));
}

// Radio widgets of one GTK parent clear each other, the cleared one first; a radio widget under
// another parent is in a group of its own; clicking the checked one keeps it checked.
TEST_F(GtkHostTest, RadioWidgetsOfOneParentClearEachOther) {
    GtkWidget* column = NewWindow();
    GtkWidget* group = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_append(GTK_BOX(column), group);
    GtkWidget* one = Add(group, {"One", true, false, true});
    GtkWidget* two = Add(group, {"Two", true, true, true});
    GtkWidget* three = Add(group, {"Three", true, false, true});
    GtkWidget* elsewhere = Add(column, {"Elsewhere", true, true, true});
    for (GtkWidget* w : {one, two, three, elsewhere}) Record(w);
    Present();
    EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(one)), GTK_ACCESSIBLE_ROLE_RADIO);

    Click(three);
    ASSERT_TRUE(WaitUntil([&] { return Logged("Three:stop-shadow"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"Two:changed", "Two:toggled(0)", "Three:changed", "Three:toggled(1)",
                                             "Three:clicked", "Three:changed", "Three:stop-shadow"}));
    auto checked = [](GtkWidget* w) { return bool(orbel_gtk_check_get_checked(ORBEL_GTK_CHECK(w))); };
    EXPECT_FALSE(checked(one));
    EXPECT_FALSE(checked(two));
    EXPECT_TRUE(checked(three));
    EXPECT_TRUE(checked(elsewhere));

    log.clear();
    Click(three);
    ASSERT_TRUE(WaitUntil([&] { return Logged("Three:stop-shadow"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"Three:clicked", "Three:changed", "Three:stop-shadow"}));
    EXPECT_TRUE(checked(three));

    // Setting Checked in code clears the group as well.
    orbel_gtk_check_set_checked(ORBEL_GTK_CHECK(one), TRUE);
    EXPECT_TRUE(checked(one));
    EXPECT_FALSE(checked(three));
}

// A handler may destroy its widget: a "changed" handler takes the widget out of its parent (its
// last reference but GTK's own); the widget goes without a complaint from GTK (criticals are fatal
// here), and the other widgets of the parent go on working.
TEST_F(GtkHostTest, AHandlerMayDestroyItsWidget) {
    GtkWidget* box = NewWindow();
    GtkWidget* doomed = Add(box, {"Doomed", false, false, true});
    GtkWidget* other = Add(box, {"Other", false, false, true});
    Record(doomed);
    Record(other);
    g_signal_connect(doomed, "changed", G_CALLBACK(+[](GtkWidget* w, GtkWidget* parent) {
        if (gtk_widget_get_parent(w) == parent) gtk_box_remove(GTK_BOX(parent), w);
    }), box);
    GtkWidget* gone = doomed;
    g_object_add_weak_pointer(G_OBJECT(doomed), reinterpret_cast<gpointer*>(&gone));
    Present();
    Click(doomed);
    ASSERT_TRUE(WaitUntil([&] { return gone == nullptr; })) << "the widget was not destroyed";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Doomed:changed");

    log.clear();
    Click(other);
    ASSERT_TRUE(WaitUntil([&] { return Logged("Other:stop-shadow"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"Other:changed", "Other:toggled(1)", "Other:clicked", "Other:changed",
                                             "Other:stop-shadow"}));
}

// Many widgets of one parent share one form: each still takes its own clicks, the last of them too
// (its control lies in a later column of the form).
TEST_F(GtkHostTest, ManyWidgetsOfOneParent) {
    GtkWidget* column = NewWindow();
    GtkWidget* grid = gtk_grid_new();
    gtk_box_append(GTK_BOX(column), grid);
    constexpr int kColumns = 20, kRows = 30;  // 600 widgets: at scale 2, 600 x 38 pixels stacked
    std::vector<GtkWidget*> widgets;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const std::string caption = "B" + std::to_string(i);
        GtkWidget* w = orbel_gtk_check_new(caption.c_str());
        gtk_widget_set_size_request(w, 60, kHeight);
        gtk_grid_attach(GTK_GRID(grid), w, i % kColumns, i / kColumns, 1, 1);
        widgets.push_back(w);
    }
    Record(widgets.back());
    Record(widgets.front());
    Present();
    Click(widgets.back());
    ASSERT_TRUE(WaitUntil([&] { return Logged("B599:stop-shadow"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"B599:changed", "B599:toggled(1)", "B599:clicked", "B599:changed",
                                             "B599:stop-shadow"}));
    log.clear();
    Click(widgets.front());
    ASSERT_TRUE(WaitUntil([&] { return Logged("B0:stop-shadow"); }));
    EXPECT_TRUE(orbel_gtk_check_get_checked(ORBEL_GTK_CHECK(widgets.front())));
    EXPECT_TRUE(orbel_gtk_check_get_checked(ORBEL_GTK_CHECK(widgets.back())));
}

// The accessible role follows the kind of widget.
TEST_F(GtkHostTest, AccessibleRoleIsCheckBoxOrRadio) {
    GtkWidget* box = NewWindow();
    GtkWidget* check = Add(box, {"Check", false, false, true});
    GtkWidget* radio = Add(box, {"Radio", true, false, true});
    EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(check)), GTK_ACCESSIBLE_ROLE_CHECKBOX);
    EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(radio)), GTK_ACCESSIBLE_ROLE_RADIO);
}

}  // namespace
