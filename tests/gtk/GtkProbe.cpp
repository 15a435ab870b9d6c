// orbel-gtk-probe REFERENCE-FOLDER: the GTK widget in an undecorated window titled "Orbel GTK
// probe", for the tests under a Wayland compositor. It writes the headless rendering of each look
// at the display's scale to REFERENCE-FOLDER/NAME.ppm, then shows the looks and a radio group of
// its own parent and a button that holds the focus, prints "place NAME X Y WIDTH HEIGHT" (logical pixels in the window) for every
// widget once they are laid out, and "NAME:SIGNAL" for every signal, and ends with status 0 when
// its window is closed.
#include <cstdio>
#include <string>
#include <vector>

#include "gtk/Reference.h"
#include "hosts/gtk/OrbelGtk.h"

using namespace orbel;

namespace {

std::vector<GtkWidget*> gWidgets;
GtkWidget* gWindow = nullptr;

bool WritePpm(const std::string& path, const plat::Surface& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", s.Width(), s.Height());
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const plat::Pixel p = s.At(x, y);
            const unsigned char rgb[3] = {plat::PixelR(p), plat::PixelG(p), plat::PixelB(p)};
            std::fwrite(rgb, 1, 3, f);
        }
    return std::fclose(f) == 0;
}

void Print(OrbelGtkCheck* self, const char* what) {
    std::printf("%s:%s\n", orbel_gtk_check_get_caption(self), what);
    std::fflush(stdout);
}

GtkWidget* Add(GtkWidget* fixed, const orbel_test::Look& look, int x, int y) {
    GtkWidget* w = look.radio ? orbel_gtk_check_new_radio(look.caption) : orbel_gtk_check_new(look.caption);
    gtk_widget_set_size_request(w, orbel_test::kWidth, orbel_test::kHeight);
    orbel_gtk_check_set_checked(ORBEL_GTK_CHECK(w), look.checked);
    gtk_widget_set_sensitive(w, look.enabled);
    g_signal_connect(w, "changed", G_CALLBACK(+[](OrbelGtkCheck* s) { Print(s, "changed"); }), nullptr);
    g_signal_connect(w, "toggled", G_CALLBACK(+[](OrbelGtkCheck* s) {
        Print(s, orbel_gtk_check_get_checked(s) ? "toggled(1)" : "toggled(0)"); }), nullptr);
    g_signal_connect(w, "clicked", G_CALLBACK(+[](OrbelGtkCheck* s) { Print(s, "clicked"); }), nullptr);
    g_signal_connect(w, "stop-shadow", G_CALLBACK(+[](OrbelGtkCheck* s) { Print(s, "stop-shadow"); }), nullptr);
    gtk_fixed_put(GTK_FIXED(fixed), w, x, y);
    gWidgets.push_back(w);
    return w;
}

// Once every widget has its size: where each lies in the window.
gboolean PrintPlaces(GtkWidget*, GdkFrameClock*, gpointer) {
    for (GtkWidget* w : gWidgets)
        if (gtk_widget_get_width(w) <= 0) return G_SOURCE_CONTINUE;
    for (GtkWidget* w : gWidgets) {
        graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), p;
        if (!gtk_widget_compute_point(w, gWindow, &origin, &p)) return G_SOURCE_CONTINUE;
        std::printf("place %s %d %d %d %d\n", orbel_gtk_check_get_caption(ORBEL_GTK_CHECK(w)), int(p.x), int(p.y),
                    gtk_widget_get_width(w), gtk_widget_get_height(w));
    }
    std::fflush(stdout);
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orbel-gtk-probe REFERENCE-FOLDER\n");
        return 2;
    }
    if (!gtk_init_check()) {
        std::fprintf(stderr, "orbel-gtk-probe: no display\n");
        return 1;
    }
    int scale = 1;
    GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
    if (g_list_model_get_n_items(monitors) > 0) {
        auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
        scale = gdk_monitor_get_scale_factor(monitor);
        g_object_unref(monitor);
    }
    for (const orbel_test::Look& look : orbel_test::Looks())
        if (!WritePpm(std::string(argv[1]) + "/" + look.caption + ".ppm", orbel_test::Reference(look, scale))) {
            std::fprintf(stderr, "orbel-gtk-probe: cannot write into %s\n", argv[1]);
            return 1;
        }

    gWindow = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(gWindow), "Orbel GTK probe");
    gtk_window_set_decorated(GTK_WINDOW(gWindow), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(gWindow), 400, 200);
    GtkWidget* fixed = gtk_fixed_new();
    int y = 20;
    for (const orbel_test::Look& look : orbel_test::Looks()) {
        Add(fixed, look, 20, y);
        y += 30;
    }
    // The radio group: widgets of a parent of their own.
    GtkWidget* group = gtk_fixed_new();
    Add(group, {"One", true, false, true}, 0, 0);
    Add(group, {"Two", true, true, true}, 0, 30);
    Add(group, {"Three", true, false, true}, 0, 60);
    gtk_fixed_put(GTK_FIXED(fixed), group, 200, 20);
    // A button holds the focus, so that every look shows as it is (a focused box looks hovered).
    GtkWidget* button = gtk_button_new_with_label("Other");
    gtk_fixed_put(GTK_FIXED(fixed), button, 20, 150);
    gtk_window_set_child(GTK_WINDOW(gWindow), fixed);
    gtk_window_set_focus(GTK_WINDOW(gWindow), button);
    gtk_widget_add_tick_callback(gWindow, PrintPlaces, nullptr, nullptr);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect_swapped(gWindow, "destroy", G_CALLBACK(g_main_loop_quit), loop);
    gtk_window_present(GTK_WINDOW(gWindow));
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
