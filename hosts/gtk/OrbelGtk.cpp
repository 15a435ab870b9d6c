// OrbelGtkCheck: the GTK 4 widget around a hosted TOrbel (see OrbelGtk.h).
//
// Sections: instance - input - drawing and size - properties and signals - class - public API
#include "hosts/gtk/OrbelGtk.h"

#include <memory>

#include "hosts/gtk/GtkHost.h"

using orbel::TOrbel;
using orbel::TOrbelLook;

namespace {

enum Property { PROP_0, PROP_CHECKED, PROP_RADIO, PROP_CAPTION, PROP_LOOK, N_PROPERTIES };
enum Signal { SIGNAL_CHANGED, SIGNAL_TOGGLED, SIGNAL_CLICKED, SIGNAL_STOP_SHADOW, N_SIGNALS };
GParamSpec* gProperties[N_PROPERTIES] = {};
guint gSignals[N_SIGNALS] = {};

class WidgetMember;

}  // namespace

// GObject allocates this struct zero-filled and runs no C++ constructors or destructors on it, so
// its members must be plain values or pointers. The C++ parts are therefore made in Constructed
// and deleted in Dispose. A null slot means that the widget is not constructed yet or has been
// disposed.
struct _OrbelGtkCheck {
    GtkWidget parent_instance;
    WidgetMember* member;
    orbel::gtkhost::Slot* slot;
    gboolean radio;   // construct-time radio mode (sets the accessible role)
    char* caption;    // construct-time caption
    // Kept for GetProperty only. orbel_gtk_check_set_look writes it, so a look set straight on the
    // control does not show here.
    int look;         // the last look set
    bool lastChecked; // Checked when "toggled" was last emitted
};

G_DEFINE_FINAL_TYPE(OrbelGtkCheck, orbel_gtk_check, GTK_TYPE_WIDGET)

// ---- instance ----------------------------------------------------------------------------------

namespace {

// Lets the host reach the GTK widget and ask it for a redraw. Pixels and popups are both drawn by
// the one Snapshot, so either change queues the same redraw. The pointer to the widget holds no
// reference, since the widget owns this object and deletes it in Dispose; a reference would be a
// cycle that keeps both alive.
class WidgetMember final : public orbel::gtkhost::Member {
public:
    explicit WidgetMember(OrbelGtkCheck* self) : FSelf(self) {}
    GtkWidget* Widget() override { return GTK_WIDGET(FSelf); }
    void Presented() override { gtk_widget_queue_draw(GTK_WIDGET(FSelf)); }
    void PopupsChanged() override { gtk_widget_queue_draw(GTK_WIDGET(FSelf)); }

private:
    OrbelGtkCheck* FSelf;
};

// The control's state as assistive technology reads it through GTK.
void UpdateAccessible(OrbelGtkCheck* self) {
    // Copies the control's state to GTK, which does not watch the control by itself. It has to run
    // after a change of Checked, the enabled state or the caption, hence the calls in OnChange,
    // OnStateFlags, the caption setter and Constructed.
    const TOrbel* c = self->slot->Control();
    gtk_accessible_update_state(GTK_ACCESSIBLE(self), GTK_ACCESSIBLE_STATE_CHECKED,
                                c->Checked() ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE,
                                GTK_ACCESSIBLE_STATE_DISABLED, !c->Enabled(), -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(self), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   c->AccessibleName().c_str(), -1);
}

// ---- input ---------------------------------------------------------------------------------------

void OnPressed(GtkGestureDrag* gesture, double x, double y, OrbelGtkCheck* self) {
    GtkWidget* widget = GTK_WIDGET(self);
    // A disabled control does not take the focus; an enabled one takes it before it hears the press.
    if (self->slot->Control()->Enabled() && !gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
    auto* single = GTK_GESTURE_SINGLE(gesture);
    GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
    self->slot->Button(true, gtk_gesture_single_get_current_button(single), x, y, state);
}

// A drag gesture reports offsets from where the press began, so the release point is start plus
// offset: a press at (10, 5) with offset (30, -8) ends at (40, -3). The point may lie outside the
// widget, and it is passed on as it is.
void OnReleased(GtkGestureDrag* gesture, double dx, double dy, OrbelGtkCheck* self) {
    double x = 0, y = 0;
    gtk_gesture_drag_get_start_point(gesture, &x, &y);
    auto* single = GTK_GESTURE_SINGLE(gesture);
    GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
    self->slot->Button(false, gtk_gesture_single_get_current_button(single), x + dx, y + dy, state);
}

void OnUpdated(GtkGestureDrag* gesture, double dx, double dy, OrbelGtkCheck* self) {
    double x = 0, y = 0;
    gtk_gesture_drag_get_start_point(gesture, &x, &y);
    self->slot->PointerAt(x + dx, y + dy);
}

void OnEnter(GtkEventControllerMotion*, double x, double y, OrbelGtkCheck* self) { self->slot->PointerAt(x, y); }
void OnMotion(GtkEventControllerMotion*, double x, double y, OrbelGtkCheck* self) { self->slot->PointerAt(x, y); }
void OnLeave(GtkEventControllerMotion*, OrbelGtkCheck* self) { self->slot->PointerLeft(); }

// The result tells GTK whether the key is used up. FALSE, for a key that means nothing to the
// control, lets GTK go on with it, for example to move the focus with Tab.
gboolean OnKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, OrbelGtkCheck* self) {
    return self->slot->Key(true, keyval, state);
}
void OnKeyReleased(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, OrbelGtkCheck* self) {
    self->slot->Key(false, keyval, state);
}

void OnFocusIn(GtkEventControllerFocus*, OrbelGtkCheck* self) { self->slot->FocusIn(); }
void OnFocusOut(GtkEventControllerFocus*, OrbelGtkCheck* self) { self->slot->FocusOut(); }

void OnParentChanged(GObject*, GParamSpec*, OrbelGtkCheck* self) { self->slot->ParentChanged(); }

// An insensitive widget (or one inside an insensitive container) holds a disabled control.
void OnStateFlags(GtkWidget* widget, GtkStateFlags, OrbelGtkCheck* self) {
    // gtk_widget_is_sensitive also counts the ancestors. The signal comes for other changes of the
    // state flags too, hover and focus among them, so the comparison below drops those that leave
    // the control as it is.
    const bool enabled = gtk_widget_is_sensitive(widget);
    if (enabled == self->slot->Control()->Enabled()) return;
    self->slot->Control()->SetEnabled(enabled);
    UpdateAccessible(self);
}

// Connects GTK's input to the handlers above. GTK passes the user data last, which is why self
// ends every handler's parameter list. A controller belongs to the widget once it is added, so
// there is nothing to unref here.
void AddControllers(OrbelGtkCheck* self) {
    GtkWidget* widget = GTK_WIDGET(self);
    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), 0);  // every button presses the control
    g_signal_connect(drag, "drag-begin", G_CALLBACK(OnPressed), self);
    g_signal_connect(drag, "drag-update", G_CALLBACK(OnUpdated), self);
    g_signal_connect(drag, "drag-end", G_CALLBACK(OnReleased), self);
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "enter", G_CALLBACK(OnEnter), self);
    g_signal_connect(motion, "motion", G_CALLBACK(OnMotion), self);
    g_signal_connect(motion, "leave", G_CALLBACK(OnLeave), self);
    gtk_widget_add_controller(widget, motion);

    GtkEventController* key = gtk_event_controller_key_new();
    g_signal_connect(key, "key-pressed", G_CALLBACK(OnKeyPressed), self);
    g_signal_connect(key, "key-released", G_CALLBACK(OnKeyReleased), self);
    gtk_widget_add_controller(widget, key);

    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "enter", G_CALLBACK(OnFocusIn), self);
    g_signal_connect(focus, "leave", G_CALLBACK(OnFocusOut), self);
    gtk_widget_add_controller(widget, focus);

    g_signal_connect(self, "notify::parent", G_CALLBACK(OnParentChanged), self);
    g_signal_connect(self, "state-flags-changed", G_CALLBACK(OnStateFlags), self);
}

// The control's events become the widget's signals: OnChange is "changed" (every write of
// Checked, and every completed press), followed by "toggled" when Checked has a new value. A
// handler may destroy the widget: the control goes with it, so nothing of either is touched after
// the emission.
void BindEvents(OrbelGtkCheck* self) {
    TOrbel* c = self->slot->Control();
    c->OnChange = [self](orbel::TObject*) {
        const bool checked = self->slot->Control()->Checked();
        // A click that toggles fires OnChange twice. With lastChecked false and Checked now true,
        // the first call stores true and sends "changed", the property notification and "toggled";
        // the second finds true equal to true and sends "changed" only.
        const bool toggled = checked != self->lastChecked;
        // Stored before any handler runs, so that a handler that writes Checked again is compared
        // with the value already taken in here.
        self->lastChecked = checked;
        UpdateAccessible(self);
        if (!toggled) return g_signal_emit(self, gSignals[SIGNAL_CHANGED], 0);
        g_object_ref(self);
        g_signal_emit(self, gSignals[SIGNAL_CHANGED], 0);
        // Dispose sets slot to null, so this is false after a "changed" handler has destroyed the
        // widget, and then the notification and "toggled" are left out.
        if (self->slot) {
            g_object_notify_by_pspec(G_OBJECT(self), gProperties[PROP_CHECKED]);
            g_signal_emit(self, gSignals[SIGNAL_TOGGLED], 0);
        }
        g_object_unref(self);
    };
    c->OnClick = [self](orbel::TObject*) { g_signal_emit(self, gSignals[SIGNAL_CLICKED], 0); };
    c->OnStopShadow = [self](orbel::TObject*) { g_signal_emit(self, gSignals[SIGNAL_STOP_SHADOW], 0); };
}

// ---- drawing and size ----------------------------------------------------------------------------

void Snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = ORBEL_GTK_CHECK(widget);
    const float width = float(gtk_widget_get_width(widget));
    const float height = float(gtk_widget_get_height(widget));
    if (GdkTexture* texture = self->slot->Texture()) {
        // The texture has the control's device pixels: at the scale factor each lands on one
        // pixel of the surface.
        const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, width, height);
        gtk_snapshot_append_texture(snapshot, texture, &bounds);
    }
    // The shadow after a press, drawn inside the host window over what lies around the box.
    for (const orbel::gtkhost::PopupView& popup : self->slot->Popups()) {
        // Every push needs its pop: the opacity applies to what is appended between the two, here
        // one popup frame. The rect is in this widget's coordinates and may reach past its edges.
        gtk_snapshot_push_opacity(snapshot, popup.opacity);
        gtk_snapshot_append_texture(snapshot, popup.texture, &popup.rect);
        gtk_snapshot_pop(snapshot);
    }
}

// GTK asks for each direction separately. Across, the widget can shrink to the box alone, while
// its natural width includes the caption; down, minimum and natural are the same height. With a
// natural size of 120 by 19 the answers are BoxSize and 120, then 19 and 19. The size offered in
// the other direction is ignored, and -1 means no baseline.
void Measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural, int* minimumBaseline,
             int* naturalBaseline) {
    int width = 0, height = 0;
    ORBEL_GTK_CHECK(widget)->slot->NaturalSize(width, height);
    const int size = orientation == GTK_ORIENTATION_HORIZONTAL ? width : height;
    *minimum = orientation == GTK_ORIENTATION_HORIZONTAL ? orbel::Orbel::BoxSize : size;
    *natural = size;
    *minimumBaseline = *naturalBaseline = -1;
}

void SizeAllocate(GtkWidget* widget, int width, int height, int) {
    ORBEL_GTK_CHECK(widget)->slot->Allocated(width, height);
}

// ---- properties and signals ----------------------------------------------------------------------

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    auto* self = ORBEL_GTK_CHECK(object);
    // GObject sets the construct properties, radio and caption, before it calls Constructed, when
    // there is no slot yet, so they wait in the struct. Properties without the construct flag,
    // checked and look, are set after Constructed and find the control in place.
    if (!self->slot) {
        // Construction: the control is made once the construct properties are known.
        if (id == PROP_RADIO) self->radio = g_value_get_boolean(value);
        else if (id == PROP_CAPTION) {
            g_free(self->caption);
            self->caption = g_value_dup_string(value);
        }
        return;
    }
    switch (id) {
    case PROP_CHECKED: orbel_gtk_check_set_checked(self, g_value_get_boolean(value)); break;
    case PROP_RADIO: orbel_gtk_check_set_radio(self, g_value_get_boolean(value)); break;
    case PROP_CAPTION: orbel_gtk_check_set_caption(self, g_value_get_string(value)); break;
    case PROP_LOOK: orbel_gtk_check_set_look(self, TOrbelLook(g_value_get_enum(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    auto* self = ORBEL_GTK_CHECK(object);
    switch (id) {
    case PROP_CHECKED: g_value_set_boolean(value, self->slot && self->slot->Control()->Checked()); break;
    case PROP_RADIO: g_value_set_boolean(value, self->slot ? self->slot->Control()->Radio() : self->radio); break;
    case PROP_CAPTION: g_value_set_string(value, self->slot ? self->slot->Control()->Caption().c_str() : self->caption); break;
    case PROP_LOOK: g_value_set_enum(value, self->look); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void Constructed(GObject* object) {
    G_OBJECT_CLASS(orbel_gtk_check_parent_class)->constructed(object);
    auto* self = ORBEL_GTK_CHECK(object);
    // The role is GTK's to keep once the widget is made: a radio widget from the start is a radio
    // button to assistive technology.
    if (self->radio) g_object_set(object, "accessible-role", GTK_ACCESSIBLE_ROLE_RADIO, nullptr);
    self->member = new WidgetMember(self);
    self->slot = new orbel::gtkhost::Slot(*self->member, self->radio, self->caption);
    // From here on the caption is read from the control. The string is freed at once, so Slot must
    // not keep the pointer it was given.
    g_clear_pointer(&self->caption, g_free);
    BindEvents(self);
    AddControllers(self);
    UpdateAccessible(self);
}

// GObject may run dispose more than once; the null test and the cleared pointers leave a second
// run nothing to delete. The events are unhooked first, so that tearing down the control sends no
// signals from a half-dismantled widget. The slot goes before the member because it holds a
// reference to it.
void Dispose(GObject* object) {
    auto* self = ORBEL_GTK_CHECK(object);
    if (self->slot) {
        TOrbel* c = self->slot->Control();
        c->OnChange = nullptr;
        c->OnClick = nullptr;
        c->OnStopShadow = nullptr;
        delete self->slot;
        self->slot = nullptr;
    }
    delete self->member;
    self->member = nullptr;
    G_OBJECT_CLASS(orbel_gtk_check_parent_class)->dispose(object);
}

void Finalize(GObject* object) {
    g_free(ORBEL_GTK_CHECK(object)->caption);
    G_OBJECT_CLASS(orbel_gtk_check_parent_class)->finalize(object);
}

}  // namespace

// ---- class ---------------------------------------------------------------------------------------

GType orbel_gtk_look_get_type(void) {
    // The enumeration is registered on the first call only, as C++ initialises a static local once
    // even with several threads. GObject keeps the pointer to the value table instead of copying
    // it, so the table has to be static, and the all-zero row marks its end.
    static const GType type = [] {
        static const GEnumValue values[] = {
            {int(TOrbelLook::Demo), "ORBEL_GTK_LOOK_DEMO", "demo"},
            {int(TOrbelLook::Dark), "ORBEL_GTK_LOOK_DARK", "dark"},
            {int(TOrbelLook::HighContrast), "ORBEL_GTK_LOOK_HIGH_CONTRAST", "high-contrast"},
            {0, nullptr, nullptr},
        };
        return g_enum_register_static("OrbelGtkLook", values);
    }();
    return type;
}

static void orbel_gtk_check_class_init(OrbelGtkCheckClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->constructed = Constructed;
    object->dispose = Dispose;
    object->finalize = Finalize;

    GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
    widget->snapshot = Snapshot;
    widget->measure = Measure;
    widget->size_allocate = SizeAllocate;
    gtk_widget_class_set_accessible_role(widget, GTK_ACCESSIBLE_ROLE_CHECKBOX);

    // With explicit notify, g_object_set sends no notification of its own. The setters send it for
    // radio and caption; for checked the OnChange handler does, and only when the value is new.
    const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
    gProperties[PROP_CHECKED] = g_param_spec_boolean("checked", "Checked", "Whether the glyph shows", FALSE, rw);
    gProperties[PROP_RADIO] = g_param_spec_boolean("radio", "Radio", "A radio button grouped by parent", FALSE,
                                                   GParamFlags(rw | G_PARAM_CONSTRUCT));
    gProperties[PROP_CAPTION] = g_param_spec_string("caption", "Caption", "The text beside the box", "",
                                                    GParamFlags(rw | G_PARAM_CONSTRUCT));
    gProperties[PROP_LOOK] = g_param_spec_enum("look", "Look", "A ready-made look for the four colour styles",
                                               ORBEL_TYPE_GTK_LOOK, int(TOrbelLook::Demo),
                                               GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object, N_PROPERTIES, gProperties);

    const GType type = G_TYPE_FROM_CLASS(klass);
    gSignals[SIGNAL_CHANGED] =
        g_signal_new("changed", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
    gSignals[SIGNAL_TOGGLED] =
        g_signal_new("toggled", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
    gSignals[SIGNAL_CLICKED] =
        g_signal_new("clicked", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
    gSignals[SIGNAL_STOP_SHADOW] =
        g_signal_new("stop-shadow", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
    gtk_widget_class_set_css_name(widget, "orbelcheck");
}

static void orbel_gtk_check_init(OrbelGtkCheck* self) {
    gtk_widget_set_focusable(GTK_WIDGET(self), TRUE);
    gtk_widget_set_focus_on_click(GTK_WIDGET(self), TRUE);
}

// ---- public API ----------------------------------------------------------------------------------

GtkWidget* orbel_gtk_check_new(const char* caption) {
    // The caption goes in as a construct property, so the control is made with it. The new widget
    // has a floating reference, which the container that takes it sinks.
    return GTK_WIDGET(g_object_new(ORBEL_TYPE_GTK_CHECK, "caption", caption, nullptr));
}

GtkWidget* orbel_gtk_check_new_radio(const char* caption) {
    return GTK_WIDGET(g_object_new(ORBEL_TYPE_GTK_CHECK, "caption", caption, "radio", TRUE, nullptr));
}

gboolean orbel_gtk_check_get_checked(OrbelGtkCheck* self) {
    g_return_val_if_fail(ORBEL_IS_GTK_CHECK(self), FALSE);
    return self->slot->Control()->Checked();
}

// Sends no notification itself: SetChecked fires OnChange, and the handler from BindEvents
// notifies and emits.
void orbel_gtk_check_set_checked(OrbelGtkCheck* self, gboolean checked) {
    g_return_if_fail(ORBEL_IS_GTK_CHECK(self));
    self->slot->Control()->SetChecked(checked);
}

gboolean orbel_gtk_check_get_radio(OrbelGtkCheck* self) {
    g_return_val_if_fail(ORBEL_IS_GTK_CHECK(self), FALSE);
    return self->slot->Control()->Radio();
}

// The accessible role stays as it was set at construction. The notification is sent even if the
// value is the same.
void orbel_gtk_check_set_radio(OrbelGtkCheck* self, gboolean radio) {
    g_return_if_fail(ORBEL_IS_GTK_CHECK(self));
    self->slot->Control()->SetRadio(radio);
    g_object_notify_by_pspec(G_OBJECT(self), gProperties[PROP_RADIO]);
}

const char* orbel_gtk_check_get_caption(OrbelGtkCheck* self) {
    g_return_val_if_fail(ORBEL_IS_GTK_CHECK(self), nullptr);
    return self->slot->Control()->Caption().c_str();
}

void orbel_gtk_check_set_caption(OrbelGtkCheck* self, const char* caption) {
    g_return_if_fail(ORBEL_IS_GTK_CHECK(self));
    self->slot->Control()->SetCaption(caption ? caption : "");
    UpdateAccessible(self);
    // The natural width depends on the caption, so GTK has to measure again.
    gtk_widget_queue_resize(GTK_WIDGET(self));
    g_object_notify_by_pspec(G_OBJECT(self), gProperties[PROP_CAPTION]);
}

void orbel_gtk_check_set_look(OrbelGtkCheck* self, TOrbelLook look) {
    g_return_if_fail(ORBEL_IS_GTK_CHECK(self));
    self->slot->Control()->SetLook(look);
    self->look = int(look);
    g_object_notify_by_pspec(G_OBJECT(self), gProperties[PROP_LOOK]);
}

// BindEvents has taken OnChange, OnClick and OnStopShadow of this control; assigning one of them
// replaces the widget's handler and stops the matching signal.
TOrbel* orbel_gtk_check_get_control(OrbelGtkCheck* self) {
    g_return_val_if_fail(ORBEL_IS_GTK_CHECK(self), nullptr);
    return self->slot->Control();
}
