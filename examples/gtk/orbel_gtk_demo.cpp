// The demo's window as a GTK 4 program: five check boxes and, in a frame titled "RadioGroup",
// three radio buttons, each an OrbelGtkCheck placed where the demo places its controls.
//   orbel-gtk-demo              shows the window until it is closed
#include <gtk/gtk.h>

#include "Orbel/Orbel.h"
#include "hosts/gtk/OrbelGtk.h"

namespace {

// The demo's controls are 100 by 19 with an 8-point Segoe UI caption in dark grey.
GtkWidget* Control(const char* caption, bool radio, bool checked) {
    GtkWidget* widget = radio ? orbel_gtk_check_new_radio(caption) : orbel_gtk_check_new(caption);
    gtk_widget_set_size_request(widget, 100, 19);
    orbel::TOrbel* control = orbel_gtk_check_get_control(ORBEL_GTK_CHECK(widget));
    control->Font()->SetName("Segoe UI");
    control->Font()->SetHeight(-11);
    control->Font()->SetColor(4075814);
    control->SetCaption(caption);  // repaints with the font
    orbel_gtk_check_set_checked(ORBEL_GTK_CHECK(widget), checked);
    return widget;
}

void Activate(GtkApplication* app, gpointer) {
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), "TOrbel Example");
    gtk_window_set_default_size(GTK_WINDOW(window), 292, 126);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);

    // The demo's window colour (the button face grey) behind the controls, as they paint it too.
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window.orbel-demo { background: rgb(240, 240, 240); }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
    gtk_widget_add_css_class(window, "orbel-demo");

    GtkWidget* form = gtk_fixed_new();
    const struct {
        const char* caption;
        int top;
        bool checked;
    } boxes[] = {{"OrbelBox1", 7, false}, {"OrbelBox2", 27, true}, {"OrbelBox3", 47, false},
                 {"OrbelBox4", 67, true}, {"OrbelBox5", 88, false}};
    for (const auto& box : boxes) {
        GtkWidget* widget = Control(box.caption, false, box.checked);
        gtk_fixed_put(GTK_FIXED(form), widget, 18, box.top);
        // The fifth is disabled.
        if (box.top == 88) gtk_widget_set_sensitive(widget, FALSE);
    }

    // The radio buttons share a parent, so they form one group.
    GtkWidget* frame = gtk_frame_new("RadioGroup");
    gtk_widget_set_size_request(frame, 138, 75);
    GtkWidget* group = gtk_fixed_new();
    gtk_fixed_put(GTK_FIXED(group), Control("OrbelRadioBox1", true, false), 8, 0);
    gtk_fixed_put(GTK_FIXED(group), Control("OrbelRadioBox2", true, true), 8, 18);
    gtk_fixed_put(GTK_FIXED(group), Control("OrbelRadioBox3", true, false), 8, 36);
    gtk_frame_set_child(GTK_FRAME(frame), group);
    gtk_fixed_put(GTK_FIXED(form), frame, 139, 16);

    gtk_window_set_child(GTK_WINDOW(window), form);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        g_printerr("usage: orbel-gtk-demo\n");
        return 2;
    }
    GtkApplication* app = gtk_application_new("org.example.OrbelGtkDemo", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(Activate), nullptr);
    const int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}
