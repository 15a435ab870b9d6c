/* orbel_gtk_window: the demo's window made with GTK 4 for the start-up comparison: a fixed
 * 292 x 126 window titled "TOrbel Example" with five check buttons (the fifth insensitive) and a
 * frame "RadioGroup" of three grouped radio buttons, checked as the demo's are. */
#include <gtk/gtk.h>

/* Runs when the application is activated. New widgets carry a floating reference that the parent
   they are added to takes over, so none of them is released here. */
static void activate(GtkApplication *app, gpointer data) {
    (void)data;
    GtkWidget *window = gtk_application_window_new(app);
    gtk_window_set_title(GTK_WINDOW(window), "TOrbel Example");
    gtk_window_set_default_size(GTK_WINDOW(window), 292, 126);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget *boxes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    for (int i = 1; i <= 5; i++) {
        char caption[16];
        g_snprintf(caption, sizeof caption, "OrbelBox%d", i);
        GtkWidget *check = gtk_check_button_new_with_label(caption);
        gtk_check_button_set_active(GTK_CHECK_BUTTON(check), i == 2 || i == 4);
        gtk_widget_set_sensitive(check, i != 5);
        gtk_box_append(GTK_BOX(boxes), check);
    }
    GtkWidget *frame = gtk_frame_new("RadioGroup");
    GtkWidget *radios = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget *first = NULL;
    for (int i = 1; i <= 3; i++) {
        char caption[24];
        g_snprintf(caption, sizeof caption, "OrbelRadioBox%d", i);
        GtkWidget *radio = gtk_check_button_new_with_label(caption);
        /* Check buttons in one group look like radio buttons and exclude each other. The first has
           no group to join yet, so the second and third are linked to it. */
        if (first) gtk_check_button_set_group(GTK_CHECK_BUTTON(radio), GTK_CHECK_BUTTON(first));
        else first = radio;
        /* Set after the button has joined the group, so that activating the second keeps the
           others off. */
        gtk_check_button_set_active(GTK_CHECK_BUTTON(radio), i == 2);
        gtk_box_append(GTK_BOX(radios), radio);
    }
    gtk_frame_set_child(GTK_FRAME(frame), radios);
    gtk_box_append(GTK_BOX(row), boxes);
    gtk_box_append(GTK_BOX(row), frame);
    gtk_window_set_child(GTK_WINDOW(window), row);
    gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char **argv) {
    /* NON_UNIQUE keeps a second start from handing its activation to an instance already running,
       so each process makes a window of its own. */
    GtkApplication *app = gtk_application_new("org.orbel.GtkWindow", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
    /* Emits activate, then returns once the application's last window is closed. */
    const int status = g_application_run(G_APPLICATION(app), argc, argv);
    g_object_unref(app);
    return status;
}
