#pragma once
// OrbelGtkCheck: a GTK 4 widget that hosts a TOrbel, the self-painted check box / radio button,
// with its own painting, states, hover fade and shadow popup. GTK's input reaches the control
// through gestures and controllers, its timers run on the GLib main loop, and its pixels are shown
// as a texture at the widget's scale factor.
//
//   GtkWidget* box = orbel_gtk_check_new("Remember me");
//   g_signal_connect(box, "toggled", G_CALLBACK(on_toggled), nullptr);
//
// Radio widgets (the "radio" property) that share a GTK parent form a group: checking one clears
// the others. Signals: "changed" each time the control's OnChange fires (Checked was written, or a
// press completed: a click that toggles fires it twice, as the control does), "toggled" after it
// when Checked has a new value, "clicked" at the end of every completed press, and "stop-shadow"
// when the shadow after a press has ended. Making the widget insensitive disables the control.
// Assistive technology sees a check box, or a radio button for a widget made as one
// (orbel_gtk_check_new_radio, or "radio" set at construction).
#include <gtk/gtk.h>

#include "Orbel/Orbel.h"
#include "platform/core/Export.h"

ORBEL_API_BEGIN
G_BEGIN_DECLS

#define ORBEL_TYPE_GTK_CHECK (orbel_gtk_check_get_type())
G_DECLARE_FINAL_TYPE(OrbelGtkCheck, orbel_gtk_check, ORBEL, GTK_CHECK, GtkWidget)

// The ready-made looks (TOrbelLook) as a GObject enumeration, for the "look" property.
#define ORBEL_TYPE_GTK_LOOK (orbel_gtk_look_get_type())
GType orbel_gtk_look_get_type(void);

// A check box with this caption ('&' underlines the next character) in the demo's look.
GtkWidget* orbel_gtk_check_new(const char* caption);
// A radio button with this caption in the demo's look.
GtkWidget* orbel_gtk_check_new_radio(const char* caption);

gboolean orbel_gtk_check_get_checked(OrbelGtkCheck* self);
void orbel_gtk_check_set_checked(OrbelGtkCheck* self, gboolean checked);
gboolean orbel_gtk_check_get_radio(OrbelGtkCheck* self);
void orbel_gtk_check_set_radio(OrbelGtkCheck* self, gboolean radio);
const char* orbel_gtk_check_get_caption(OrbelGtkCheck* self);
void orbel_gtk_check_set_caption(OrbelGtkCheck* self, const char* caption);
void orbel_gtk_check_set_look(OrbelGtkCheck* self, orbel::TOrbelLook look);

G_END_DECLS

// The hosted control, for everything the properties do not reach (colour styles, gradients,
// frames, caption alignment, its own events). Owned by the widget; valid while the widget lives.
orbel::TOrbel* orbel_gtk_check_get_control(OrbelGtkCheck* self);
ORBEL_API_END
