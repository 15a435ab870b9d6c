#pragma once
// The glue between GTK and the host session under the hosted controls (internal to orbel-gtk).
//
// Controls are grouped by the GTK parent of their widgets: the controls of one parent are children
// of one host form, so that radio controls clear each other as they do on any form. Inside that
// form the controls stand in columns, one below the other; each widget shows its control's part of
// the form's pixels. Popups (the shadow after a press) are drawn by the widget whose control they
// lie over, inside the host window. GTK's input reaches the form through the session, and the
// layer's turns run on the GLib main loop.
#include <gtk/gtk.h>

#include <memory>
#include <set>
#include <vector>

#include "Orbel/Orbel.h"
#include "platform/backend/host/HostToolkit.h"

namespace orbel::gtkhost {

// What a widget does for the host.
class Member {
public:
    virtual GtkWidget* Widget() = 0;
    // The control's pixels changed.
    virtual void Presented() = 0;
    // A popup over the control's box was shown, changed or closed.
    virtual void PopupsChanged() = 0;

protected:
    ~Member() = default;
};

// A popup frame, in the coordinates of the widget that draws it (logical pixels).
struct PopupView {
    GdkTexture* texture = nullptr;  // owned by the host
    graphene_rect_t rect{};
    double opacity = 0;
};

// One widget's control and its place in the host.
class Slot {
public:
    Slot(Member& member, bool radio, const char* caption);
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    TOrbel* Control() const { return FControl.get(); }

    // The widget's GTK parent changed: the control moves to that parent's group.
    void ParentChanged();
    // The widget was given this size (logical pixels).
    void Allocated(int width, int height);
    // The control's pixels as a texture (device pixels); null before the first paint.
    GdkTexture* Texture();
    // The popups this widget draws.
    std::vector<PopupView> Popups() const;
    // The natural size for the caption, in logical pixels.
    void NaturalSize(int& width, int& height) const;

    // ---- input, in the widget's logical coordinates
    void PointerAt(double x, double y);
    void PointerLeft();
    void Button(bool down, guint button, double x, double y, GdkModifierType state);
    // True when the key means something to the control (Space, Enter).
    bool Key(bool down, guint keyval, GdkModifierType state);
    void FocusIn();
    void FocusOut();

    struct Group;
    // The group's form as GTK shows it: through the widgets of its controls.
    struct GroupView final : plat::HostView {
        Group* group = nullptr;
        void Changed(const TRect& area) override;
        TPoint ClientOrigin() override;
    };
    Member& Owner() const { return FMember; }
    TPoint ScreenOrigin() const;  // the control's client (0, 0) on the host's screen
    void DropTexture();
    // Hands queued input to the control's form (a turn of the layer runs).
    void Deliver(const plat::HostInput& input);

private:
    void Join(GtkWidget* parent);
    void Place(plat::HostInput& input, double x, double y) const;
    void Post(const plat::HostInput& input);
    Member& FMember;
    std::unique_ptr<TOrbel> FControl;
    Group* FGroup = nullptr;
    GdkTexture* FTexture = nullptr;
    int FWidth = 0, FHeight = 0;
    std::set<guint> FKeysDown;
};

}  // namespace orbel::gtkhost
