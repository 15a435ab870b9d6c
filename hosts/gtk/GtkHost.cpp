// The glue between GTK and the host session under the hosted controls: the toolkit (popups drawn
// by widgets, the layer's turns on the GLib main loop, the focus following the layer's), the
// groups of controls (one host form per GTK parent), and each widget's slot: its control, its
// pixels as a texture, and GTK's input turned into the layer's.
//
// Sections: toolkit - groups - slots
#include "hosts/gtk/GtkHost.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "hosts/common/HostSession.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Windows.h"

namespace orbel::gtkhost {

struct Slot::Group {
    GtkWidget* parent = nullptr;  // the GTK parent the group stands for (not referenced)
    std::unique_ptr<TForm> form;
    std::vector<Slot*> slots;
    TPoint origin;                // where the host puts the form on its screen
    int index = 0;
    GroupView view;
};

namespace {

using plat::HostInput;
using plat::HostSession;

// ---- toolkit ---------------------------------------------------------------------------------

// Every group's form lies on a screen of its own, far from the others, so that a popup's place
// tells whose box it lies over.
constexpr int32_t kGroupPitch = 1 << 16;

std::map<GtkWidget*, Slot::Group*> gGroups;
double gScale = 1.0;  // the layer's one scale, the scale factor of the first monitor

// The slot whose control the point lies in, on the host's screen.
Slot* SlotAt(TPoint p) {
    for (auto& [parent, group] : gGroups)
        for (Slot* slot : group->slots) {
            const TPoint o = slot->ScreenOrigin();
            const TOrbel* c = slot->Control();
            if (p.X >= o.X && p.Y >= o.Y && p.X < o.X + c->Width() && p.Y < o.Y + c->Height()) return slot;
        }
    return nullptr;
}

// A texture of a part of a surface, opaque (the layer's pixels carry no alpha of their own).
GdkTexture* TextureOf(const plat::Surface& surface, const TRect& part) {
    const TRect r = part.Intersect(surface.Bounds());
    if (r.IsEmpty()) return nullptr;
    const size_t stride = size_t(r.Width()) * 4;
    auto* bytes = static_cast<uint32_t*>(g_malloc(stride * size_t(r.Height())));
    for (int32_t y = 0; y < r.Height(); ++y) {
        const plat::Pixel* from = surface.Row(r.Top + y) + r.Left;
        uint32_t* to = bytes + size_t(y) * size_t(r.Width());
        for (int32_t x = 0; x < r.Width(); ++x) to[x] = from[x] | 0xFF000000u;
    }
    GBytes* data = g_bytes_new_take(bytes, stride * size_t(r.Height()));
    GdkTexture* texture = gdk_memory_texture_new(r.Width(), r.Height(), GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, data, stride);
    g_bytes_unref(data);
    return texture;
}

// GTK 4 has no translucent, click-through top-level window that never takes the focus on every
// display (X11 without a compositor shows no translucency; a popover belongs to its parent and
// takes input): the shadow is drawn inside the host window, by the widget whose box it lies over,
// above that widget and what GTK drew before it.
class GtkPopup;
std::vector<GtkPopup*> gPopups;

class GtkPopup final : public plat::HostPopup {
public:
    GtkPopup() { gPopups.push_back(this); }
    ~GtkPopup() override {
        gPopups.erase(std::find(gPopups.begin(), gPopups.end(), this));
        if (FTexture) g_object_unref(FTexture);
        if (FOwner) FOwner->Owner().PopupsChanged();
    }
    void Update(const plat::Surface& image, const TRect& screenRect, uint8_t opacity) override {
        Slot* before = FOwner;
        if (FTexture) g_object_unref(FTexture);
        FTexture = TextureOf(image, image.Bounds());
        FRect = screenRect;
        FOpacity = opacity;
        FOwner = screenRect.IsEmpty() ? nullptr
                                      : SlotAt({screenRect.Left + screenRect.Width() / 2,
                                                screenRect.Top + screenRect.Height() / 2});
        if (before && before != FOwner) before->Owner().PopupsChanged();
        if (FOwner) FOwner->Owner().PopupsChanged();
    }
    void Forget(const Slot* slot) {
        if (FOwner == slot) FOwner = nullptr;
    }
    const Slot* Owner() const { return FOwner; }
    GdkTexture* Texture() const { return FTexture; }
    const TRect& Rect() const { return FRect; }
    uint8_t Opacity() const { return FOpacity; }

private:
    GdkTexture* FTexture = nullptr;
    TRect FRect;
    uint8_t FOpacity = 0;
    Slot* FOwner = nullptr;
};

guint gTimer = 0;

gboolean TurnDue(gpointer) {
    gTimer = 0;
    if (HostSession* session = HostSession::Current()) session->Turn();
    return G_SOURCE_REMOVE;
}

// The widget of the control that holds the layer's focus takes GTK's focus.
void SyncFocus() {
    for (auto& [parent, group] : gGroups)
        for (Slot* slot : group->slots)
            if (slot->Control()->Focused()) {
                GtkWidget* widget = slot->Owner().Widget();
                if (gtk_widget_get_mapped(widget) && !gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
                return;
            }
}

class GtkToolkit final : public plat::HostToolkit {
public:
    std::unique_ptr<plat::HostPopup> CreatePopup(const std::string&, const std::string&) override {
        return std::make_unique<GtkPopup>();
    }
    // Called at the end of every turn: the focus follows the layer's, and the next turn comes
    // from the GLib main loop at the next timer's deadline.
    void ScheduleTurn(std::optional<plat::HostTime> deadline) override {
        SyncFocus();
        if (gTimer) g_source_remove(gTimer);
        gTimer = 0;
        if (deadline) gTimer = g_timeout_add(guint(std::max<plat::HostTime>(0, *deadline - Now())), TurnDue, nullptr);
    }
    void Wait(std::optional<plat::HostTime>) override { g_main_context_iteration(nullptr, TRUE); }
    TRect DesktopRect() override { return {0, 0, kGroupPitch, kGroupPitch}; }
    double ScreenScale() override { return gScale; }
    plat::HostTime Now() override { return g_get_monotonic_time() / 1000; }
};

HostSession& Session() {
    if (HostSession* session = HostSession::Current()) return *session;
    // The layer has one scale for the program: the first monitor's.
    if (GdkDisplay* display = gdk_display_get_default()) {
        GListModel* monitors = gdk_display_get_monitors(display);
        if (g_list_model_get_n_items(monitors) > 0) {
            auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
            gScale = std::max(1, gdk_monitor_get_scale_factor(monitor));
            g_object_unref(monitor);
        }
    }
    return HostSession::Start(std::make_unique<GtkToolkit>());
}

void Turn() { Session().Turn(); }

// ---- groups ----------------------------------------------------------------------------------

std::set<int> gUsedIndexes;

// The controls of a group stand one below the other on its form, in columns of at most
// kColumnHeight device pixels, so that a parent with many widgets keeps its form within the sizes
// a surface may have. Only bounds that change are written.
constexpr int32_t kColumnHeight = 4096;

void Layout(Slot::Group& group) {
    int32_t x = 0, y = 0, columnWidth = 0, width = 1, height = 1;
    for (Slot* slot : group.slots) {
        TOrbel* c = slot->Control();
        const int32_t h = std::max(0, c->Height());
        if (y > 0 && y + h > kColumnHeight) {
            x += columnWidth;
            y = 0;
            columnWidth = 0;
        }
        if (c->Left() != x || c->Top() != y) c->SetBounds(x, y, c->Width(), h);
        y += h;
        columnWidth = std::max(columnWidth, c->Width());
        width = std::max(width, x + columnWidth);
        height = std::max(height, y);
    }
    TForm& form = *group.form;
    if (form.Width() != width || form.Height() != height) form.SetBounds(form.Left(), form.Top(), width, height);
}

Slot::Group* GroupFor(GtkWidget* parent) {
    if (auto it = gGroups.find(parent); it != gGroups.end()) return it->second;
    auto group = std::make_unique<Slot::Group>();
    group->parent = parent;
    int index = 0;
    while (gUsedIndexes.count(index)) ++index;
    gUsedIndexes.insert(index);
    group->index = index;
    group->origin = {0, index * kGroupPitch};
    group->form = std::make_unique<TForm>(nullptr);
    group->form->BorderStyle = bsNone;
    group->form->SetBounds(0, 0, 1, 1);
    group->view.group = group.get();
    Session().Attach(group->form.get(), &group->view);
    // The form of the widgets without a parent is never shown: its controls cannot take the focus.
    if (parent) group->form->Show();
    return gGroups[parent] = group.release();
}

void Leave(Slot& slot, Slot::Group* group) {
    for (GtkPopup* popup : gPopups) popup->Forget(&slot);
    group->slots.erase(std::find(group->slots.begin(), group->slots.end(), &slot));
    if (!group->slots.empty()) {
        Layout(*group);
        return;
    }
    Session().Attach(group->form.get(), nullptr);
    gGroups.erase(group->parent);
    gUsedIndexes.erase(group->index);
    delete group;
}

}  // namespace

void Slot::GroupView::Changed(const TRect& area) {
    for (Slot* slot : group->slots)
        if (!slot->Control()->BoundsRect().Intersect(area).IsEmpty()) {
            slot->DropTexture();
            slot->Owner().Presented();
        }
}

TPoint Slot::GroupView::ClientOrigin() { return group->origin; }

// ---- slots -----------------------------------------------------------------------------------

namespace {
// Input waits for the GLib loop's next idle turn: the control's handlers, and the program's
// handlers of the widget's signals, then run outside GTK's event delivery, where a handler may
// destroy the widget.
std::deque<std::pair<Slot*, HostInput>> gInput;
guint gInputIdle = 0;

gboolean DeliverInput(gpointer) {
    gInputIdle = 0;
    while (!gInput.empty()) {
        const auto [slot, input] = gInput.front();
        gInput.pop_front();
        slot->Deliver(input);
    }
    return G_SOURCE_REMOVE;
}
}  // namespace


Slot::Slot(Member& member, bool radio, const char* caption) : FMember(member) {
    const double scale = Session().Scale();
    FControl = std::make_unique<TOrbel>(nullptr);
    // A control paints as soon as it changes, so it always has a form: until its widget has a
    // parent, the form of the widgets without one.
    Join(nullptr);
    if (scale != 1.0) FControl->ChangeScale(scale);
    FControl->SetLook(TOrbelLook::Demo);
    FControl->SetCaption(caption ? caption : "");
    FControl->SetRadio(radio);
    FControl->SetBounds(0, 0, int32_t(100 * scale), int32_t(19 * scale));
}

void Slot::Join(GtkWidget* parent) {
    FGroup = GroupFor(parent);
    FGroup->slots.push_back(this);
    FControl->SetParent(FGroup->form.get());
    Layout(*FGroup);
}

Slot::~Slot() {
    std::erase_if(gInput, [this](const auto& queued) { return queued.first == this; });
    DropTexture();
    Group* group = FGroup;
    FGroup = nullptr;
    FControl->SetParent(nullptr);
    FControl.reset();  // a running shadow closes with it
    Leave(*this, group);
    Turn();
}

void Slot::ParentChanged() {
    GtkWidget* parent = gtk_widget_get_parent(FMember.Widget());
    if (FGroup->parent == parent) return;
    Group* old = FGroup;
    FControl->SetParent(nullptr);
    Leave(*this, old);
    Join(parent);
    DropTexture();
    Turn();
}

void Slot::Allocated(int width, int height) {
    FWidth = width;
    FHeight = height;
    const double s = Session().Scale();
    const auto w = int32_t(width * s), h = int32_t(height * s);
    if (FControl->Width() != w || FControl->Height() != h) {
        FControl->SetBounds(FControl->Left(), FControl->Top(), w, h);
        Layout(*FGroup);
    }
    DropTexture();
    Turn();
}

void Slot::DropTexture() {
    if (FTexture) g_object_unref(FTexture);
    FTexture = nullptr;
}

GdkTexture* Slot::Texture() {
    if (FTexture) return FTexture;
    if (const plat::Surface* pixels = Session().Pixels(FGroup->form.get()))
        FTexture = TextureOf(*pixels, FControl->BoundsRect());
    return FTexture;
}

TPoint Slot::ScreenOrigin() const {
    return {FGroup->origin.X + FControl->Left(), FGroup->origin.Y + FControl->Top()};
}

std::vector<PopupView> Slot::Popups() const {
    std::vector<PopupView> views;
    const double s = Session().Scale();
    const TPoint o = ScreenOrigin();
    for (const GtkPopup* popup : gPopups) {
        if (popup->Owner() != this || !popup->Texture()) continue;
        const TRect& r = popup->Rect();
        views.push_back({popup->Texture(),
                         GRAPHENE_RECT_INIT(float((r.Left - o.X) / s), float((r.Top - o.Y) / s), float(r.Width() / s),
                                            float(r.Height() / s)),
                         popup->Opacity() / 255.0});
    }
    return views;
}

void Slot::NaturalSize(int& width, int& height) const {
    const plat::TextExtent text =
        plat::GetTextExtent(FControl->Font()->Attributes(), plat::a11y::StripPrefix(FControl->Caption()));
    const double s = Session().Scale();
    // Room for the box and the caption beside it with a gap on either side; the demo's controls
    // are 100 by 19.
    width = std::max(100, Orbel::BoxSize + 2 * Orbel::CaptionGap + int(std::ceil(text.Width / s)) + 2);
    height = std::max(19, int(std::ceil(text.Height / s)) + 4);
}

void Slot::Post(const HostInput& input) {
    gInput.emplace_back(this, input);
    if (!gInputIdle) gInputIdle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, DeliverInput, nullptr, nullptr);
}

void Slot::Deliver(const HostInput& input) { Session().Post(FGroup->form.get(), input); }

namespace {
uint32_t ShiftOf(GdkModifierType state) {
    uint32_t shift = 0;
    if (state & GDK_SHIFT_MASK) shift |= plat::ssShift;
    if (state & GDK_ALT_MASK) shift |= plat::ssAlt;
    if (state & GDK_CONTROL_MASK) shift |= plat::ssCtrl;
    if (state & GDK_BUTTON1_MASK) shift |= plat::ssLeft;
    if (state & GDK_BUTTON2_MASK) shift |= plat::ssMiddle;
    if (state & GDK_BUTTON3_MASK) shift |= plat::ssRight;
    return shift;
}

// The layer's key code of a GDK key value; 0 for keys it has no code for.
uint16_t KeyOf(guint keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return uint16_t('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return uint16_t('A' + (keyval - GDK_KEY_A));
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return uint16_t('0' + (keyval - GDK_KEY_0));
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return uint16_t(plat::VK_F1 + (keyval - GDK_KEY_F1));
    switch (keyval) {
    case GDK_KEY_BackSpace: return plat::VK_BACK;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: return plat::VK_TAB;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: return plat::VK_RETURN;
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return plat::VK_SHIFT;
    case GDK_KEY_Control_L: case GDK_KEY_Control_R: return plat::VK_CONTROL;
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: return plat::VK_MENU;
    case GDK_KEY_Escape: return plat::VK_ESCAPE;
    case GDK_KEY_space: case GDK_KEY_KP_Space: return plat::VK_SPACE;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return plat::VK_PRIOR;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return plat::VK_NEXT;
    case GDK_KEY_End: case GDK_KEY_KP_End: return plat::VK_END;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return plat::VK_HOME;
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return plat::VK_LEFT;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: return plat::VK_UP;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return plat::VK_RIGHT;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: return plat::VK_DOWN;
    case GDK_KEY_Insert: case GDK_KEY_KP_Insert: return plat::VK_INSERT;
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return plat::VK_DELETE;
    default: return 0;
    }
}
}  // namespace

// The widget's logical coordinates in the form's device pixels.
void Slot::Place(HostInput& input, double x, double y) const {
    const double s = Session().Scale();
    input.x = FControl->Left() + int32_t(std::floor(x * s));
    input.y = FControl->Top() + int32_t(std::floor(y * s));
}

void Slot::PointerAt(double x, double y) {
    HostInput in;
    in.kind = HostInput::Kind::Motion;
    Place(in, x, y);
    Post(in);
}

void Slot::PointerLeft() {
    HostInput in;
    in.kind = HostInput::Kind::Leave;
    Post(in);
}

void Slot::Button(bool down, guint button, double x, double y, GdkModifierType state) {
    HostInput in;
    in.kind = down ? HostInput::Kind::ButtonDown : HostInput::Kind::ButtonUp;
    switch (button) {
    case GDK_BUTTON_PRIMARY: in.button = plat::MouseButton::Left; break;
    case GDK_BUTTON_MIDDLE: in.button = plat::MouseButton::Middle; break;
    case GDK_BUTTON_SECONDARY: in.button = plat::MouseButton::Right; break;
    default: return;
    }
    Place(in, x, y);
    in.shift = ShiftOf(state);
    Post(in);
}

bool Slot::Key(bool down, guint keyval, GdkModifierType state) {
    const uint16_t key = KeyOf(keyval);
    // Tab and the arrow keys move GTK's focus along its own chain.
    if (key == plat::VK_TAB || (key >= plat::VK_LEFT && key <= plat::VK_DOWN)) return false;
    HostInput in;
    in.kind = down ? HostInput::Kind::KeyDown : HostInput::Kind::KeyUp;
    in.key = key;
    in.shift = ShiftOf(state);
    if (down)
        in.repeat = !FKeysDown.insert(keyval).second;
    else
        FKeysDown.erase(keyval);
    if (const gunichar c = gdk_keyval_to_unicode(keyval); c >= 0x20 && c != 0x7F) g_unichar_to_utf8(c, in.text);
    const bool used = FControl->Enabled() && (key == plat::VK_SPACE || key == plat::VK_RETURN);
    Post(in);
    return used;
}

void Slot::FocusIn() {
    if (FControl->Focused() || !FControl->CanFocus()) return;
    // The form's active control first: its activation then gives the focus to this one.
    FGroup->form->SetFocusedControl(FControl.get());
    try {
        FControl->SetFocus();
    } catch (const std::exception& e) {
        g_warning("orbel-gtk: %s", e.what());
    }
    Turn();
}

void Slot::FocusOut() {
    FKeysDown.clear();
    if (!FControl->Focused()) return;
    try {
        orbel::SetFocus(nullptr);
    } catch (const std::exception& e) {
        g_warning("orbel-gtk: %s", e.what());
    }
    Turn();
}

}  // namespace orbel::gtkhost
