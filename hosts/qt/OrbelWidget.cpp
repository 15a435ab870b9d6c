/*
 * Shows a TOrbel as a QWidget and feeds it from Qt. Widgets with the same Qt parent belong to one
 * group, whose form holds their controls; paintEvent copies a widget's part of that form's pixels,
 * while mouse, key and focus events are translated into HostInput and posted to the group. Setters
 * write to the control and then run a turn of the session. What the control reports comes back
 * through OnChange, OnClick and OnStopShadow as Qt signals. FGroup is null between Leave and the
 * next Join, so the event handlers that use it test it first.
 */
#include "hosts/qt/OrbelWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>
#include <iostream>

#include "hosts/qt/QtHost.h"

namespace orbel {

using plat::HostInput;

namespace qthost {
void InstallAccessibility();
}

namespace {

uint32_t ShiftOf(Qt::KeyboardModifiers m) {
    uint32_t shift = 0;
    if (m & Qt::ShiftModifier) shift |= plat::ssShift;
    if (m & Qt::AltModifier) shift |= plat::ssAlt;
    if (m & Qt::ControlModifier) shift |= plat::ssCtrl;
    return shift;
}

// Gives no value for other buttons, such as back and forward; the callers then hand the event to
// QWidget.
std::optional<plat::MouseButton> ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return plat::MouseButton::Left;
    case Qt::RightButton: return plat::MouseButton::Right;
    case Qt::MiddleButton: return plat::MouseButton::Middle;
    default: return std::nullopt;
    }
}

// The layer's key code of a Qt key; 0 for keys it has none for. The zoom keys (Ctrl with + or -)
// are left out: the program's scale belongs to Qt here.
uint16_t VirtualKeyOf(int key) {
    // Relies on Qt's letter, digit and function key codes being consecutive: Key_C is two after
    // Key_A and gives 'C'. The letter is a capital with or without Shift, which travels separately
    // in the input's shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint16_t('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return uint16_t(plat::VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Space: return plat::VK_SPACE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return plat::VK_RETURN;
    case Qt::Key_Escape: return plat::VK_ESCAPE;
    case Qt::Key_Backspace: return plat::VK_BACK;
    case Qt::Key_Shift: return plat::VK_SHIFT;
    case Qt::Key_Control: return plat::VK_CONTROL;
    case Qt::Key_Alt: return plat::VK_MENU;
    case Qt::Key_PageUp: return plat::VK_PRIOR;
    case Qt::Key_PageDown: return plat::VK_NEXT;
    case Qt::Key_Home: return plat::VK_HOME;
    case Qt::Key_End: return plat::VK_END;
    case Qt::Key_Insert: return plat::VK_INSERT;
    case Qt::Key_Delete: return plat::VK_DELETE;
    default: return 0;
    }
}

TColorsStyle* StyleOf(const OrbelWidget* w, TColorsStyle* (TOrbel::*style)() const) { return (w->control()->*style)(); }

}  // namespace

OrbelWidget::OrbelWidget(QWidget* parent) : OrbelWidget(QString(), parent) {}

OrbelWidget::OrbelWidget(const QString& caption, QWidget* parent) : QWidget(parent) {
    qthost::Session();
    qthost::InstallAccessibility();
    // With this attribute Qt does not erase the background before paintEvent, which is why that
    // method fills with the window colour when it has no pixels to show.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FControl = new TOrbel(nullptr);
    FControl->SetLook(TOrbelLook::Demo);
    FControl->ChangeScale(qthost::Session().Scale());
    FControl->OnChange = [this](TObject*) { Changed(); };
    FControl->OnClick = [this](TObject*) { Q_EMIT clicked(); };
    FControl->OnStopShadow = [this](TObject*) { Q_EMIT stopShadow(); };
    // The base constructor has already set the parent, and no ParentChange event reaches this
    // class's event() from there, so the group is joined by hand.
    Join();
    FControl->SetCaption(caption.toStdString());
    qthost::Session().Turn();
}

// The control is taken off the form before it is deleted, and the turn runs only if a session
// still exists.
OrbelWidget::~OrbelWidget() {
    Leave();
    delete FControl;
    if (plat::HostSession* session = plat::HostSession::Current()) session->Turn();
}

// A widget without a parent is the key of a group of its own.
void OrbelWidget::Join() {
    qthost::Group& group = qthost::Group::Of(parentWidget() ? parentWidget() : this);
    FGroup = &group;
    group.Add(this);
}

void OrbelWidget::Leave() {
    if (!FGroup) return;
    // If this widget holds the focus, the form is told that it lost it while the control is still
    // on it.
    if (FGroup->Focused() && hasFocus()) {
        FGroup->SetFocused(false);
        FGroup->Post({.kind = HostInput::Kind::FocusLost});
    }
    qthost::Group* group = FGroup;
    // Cleared before the control is detached, so that an event arriving meanwhile finds no group;
    // the local pointer serves for the last call.
    FGroup = nullptr;
    // The control leaves the group's form before the group may go with it.
    FControl->SetParent(nullptr);
    group->Remove(this);
}

// OnChange fires for every write and twice for a press; toggled only when the value changed.
void OrbelWidget::Changed() {
    Q_EMIT changed();
    // Read after changed() has gone out, so a handler's own write counts. If the value goes from
    // false to true and the handler sets it back to false, this reads false, equals FLastChecked,
    // and toggled is not sent.
    const bool checked = FControl->Checked();
    if (checked == FLastChecked) return;
    FLastChecked = checked;
    if (QAccessible::isActive()) {
        QAccessible::State state;
        // Marks which state changed, not its new value; the reader asks OrbelAccessible::state()
        // for that.
        state.checked = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
    Q_EMIT toggled(checked);
}

// ---- properties -------------------------------------------------------------------------------

bool OrbelWidget::isChecked() const { return FControl->Checked(); }
bool OrbelWidget::isRadio() const { return FControl->Radio(); }
QString OrbelWidget::caption() const { return QString::fromStdString(FControl->Caption()); }
bool OrbelWidget::showRect() const { return FControl->ShowRect(); }
bool OrbelWidget::showInnerRect() const { return FControl->ShowInnerRect(); }
QString OrbelWidget::normalGradient() const {
    return QString::fromStdString(StyleOf(this, &TOrbel::NormalColors)->Gradient()->StoredString());
}
QString OrbelWidget::hoverGradient() const {
    return QString::fromStdString(StyleOf(this, &TOrbel::HoverColors)->Gradient()->StoredString());
}
QString OrbelWidget::downGradient() const {
    return QString::fromStdString(StyleOf(this, &TOrbel::DownColors)->Gradient()->StoredString());
}
QString OrbelWidget::disabledGradient() const {
    return QString::fromStdString(StyleOf(this, &TOrbel::DisabledColors)->Gradient()->StoredString());
}

void OrbelWidget::setChecked(bool checked) {
    FControl->SetChecked(checked);
    qthost::Session().Turn();
}
void OrbelWidget::setRadio(bool radio) {
    FControl->SetRadio(radio);
    qthost::Session().Turn();
}
void OrbelWidget::setCaption(const QString& caption) {
    FControl->SetCaption(caption.toStdString());
    updateGeometry();
    qthost::Session().Turn();
}
void OrbelWidget::setLook(Look look) {
    FLook = look;
    // The cast needs Look and TOrbelLook to keep the same numbers for the same looks.
    FControl->SetLook(static_cast<TOrbelLook>(look));
    qthost::Session().Turn();
}
// The text is read on a gradient of its own first: a bad one changes nothing.
void OrbelWidget::SetGradient(TColorsStyle* style, const QString& text) {
    const std::string stored = text.toStdString();
    try {
        TCoolGradient probe;
        probe.SetStoredString(stored);
    } catch (const Exception& e) {
        const std::string name = objectName().isEmpty() ? "" : " " + objectName().toStdString();
        std::cerr << "OrbelWidget" << name << ": not a gradient: " << e.Message() << "\n";
        return;
    }
    style->Gradient()->SetStoredString(stored);
    qthost::Session().Turn();
}
void OrbelWidget::setNormalGradient(const QString& text) { SetGradient(FControl->NormalColors(), text); }
void OrbelWidget::setHoverGradient(const QString& text) { SetGradient(FControl->HoverColors(), text); }
void OrbelWidget::setDownGradient(const QString& text) { SetGradient(FControl->DownColors(), text); }
void OrbelWidget::setDisabledGradient(const QString& text) { SetGradient(FControl->DisabledColors(), text); }
void OrbelWidget::setControlFont(const TFont& font) {
    TFont scaled;
    scaled.Assign(&font);
    scaled.ChangeScale(qthost::Session().Scale());
    FControl->SetFont(&scaled);
    updateGeometry();
    qthost::Session().Turn();
}
void OrbelWidget::setShowRect(bool show) {
    FControl->SetShowRect(show);
    qthost::Session().Turn();
}
void OrbelWidget::setShowInnerRect(bool show) {
    FControl->SetShowInnerRect(show);
    qthost::Session().Turn();
}

// The box, a gap and the caption in the control's font, one line high.
QSize OrbelWidget::sizeHint() const {
    const QFontMetrics metrics(font());
    // The height is the text height plus 4 but at least 19: a font 17 high gives 21, one 13 high
    // gives 19.
    return {Orbel::BoxSize + 2 * Orbel::CaptionGap + metrics.horizontalAdvance(caption()) + 8,
            std::max(19, metrics.height() + 4)};
}
QSize OrbelWidget::minimumSizeHint() const { return {Orbel::BoxSize, Orbel::BoxSize}; }

// ---- events -----------------------------------------------------------------------------------

bool OrbelWidget::event(QEvent* e) {
    // Qt sends ParentChange after the parent is replaced: Leave still works on the old group
    // through FGroup, and Join looks up the new parent.
    if (e->type() == QEvent::ParentChange) {
        Leave();
        Join();
    }
    return QWidget::event(e);
}

void OrbelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const plat::Surface* pixels = FGroup ? qthost::Session().Pixels(FGroup->Form()) : nullptr;
    // The place is in the form's pixels. Cutting it to the surface keeps the row reads below
    // inside it; with no group or no pixels the rectangle is empty and the widget shows the window
    // colour.
    const TRect place = FGroup ? FGroup->Place(this).Intersect(pixels ? pixels->Bounds() : TRect{}) : TRect{};
    if (!pixels || place.IsEmpty()) return painter.fillRect(rect(), palette().window());
    QImage image(place.Width(), place.Height(), QImage::Format_RGB32);
    for (int y = 0; y < place.Height(); ++y) {
        const plat::Pixel* in = pixels->Row(place.Top + y) + place.Left;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Format_RGB32 expects the top byte to be 0xFF, so whatever the surface holds there is
        // overwritten.
        for (int x = 0; x < place.Width(); ++x) out[x] = in[x] | 0xFF000000u;
    }
    // Tells Qt that these are device pixels: at scale 1.5 an image 150 pixels wide covers 100
    // logical units.
    image.setDevicePixelRatio(qthost::Session().Scale());
    painter.drawImage(QPointF(0, 0), image);
}

namespace {
// Turns a widget position into a pixel of the form. With place.Left 40 and scale 1.5, x 10.7 gives
// 16.05, floored to 16, so 56. Floor matters left of the widget, where a drag can go: -0.4 gives
// -0.6 and then -1, so 39, while plain truncation would give 40 and count as inside.
HostInput PointerInput(HostInput::Kind kind, const TRect& place, double scale, QPointF local,
                       Qt::KeyboardModifiers modifiers) {
    HostInput in;
    in.kind = kind;
    in.x = place.Left + int(std::floor(local.x() * scale));
    in.y = place.Top + int(std::floor(local.y() * scale));
    in.shift = ShiftOf(modifiers);
    return in;
}
}  // namespace

void OrbelWidget::mousePressEvent(QMouseEvent* e) {
    const auto button = ButtonOf(e->button());
    if (!button || !FGroup) return QWidget::mousePressEvent(e);
    HostInput in = PointerInput(HostInput::Kind::ButtonDown, FGroup->Place(this), qthost::Session().Scale(),
                                e->position(), e->modifiers());
    in.button = *button;
    FGroup->Post(in);
}

// The layer tells double clicks itself: the second press is a press.
void OrbelWidget::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void OrbelWidget::mouseReleaseEvent(QMouseEvent* e) {
    const auto button = ButtonOf(e->button());
    if (!button || !FGroup) return QWidget::mouseReleaseEvent(e);
    HostInput in = PointerInput(HostInput::Kind::ButtonUp, FGroup->Place(this), qthost::Session().Scale(),
                                e->position(), e->modifiers());
    in.button = *button;
    FGroup->Post(in);
}

void OrbelWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!FGroup) return;
    FGroup->Post(PointerInput(HostInput::Kind::Motion, FGroup->Place(this), qthost::Session().Scale(), e->position(),
                              e->modifiers()));
}

// Entering counts as a motion, so the control learns of the pointer before it moves again.
void OrbelWidget::enterEvent(QEnterEvent* e) {
    if (!FGroup) return;
    FGroup->Post(PointerInput(HostInput::Kind::Motion, FGroup->Place(this), qthost::Session().Scale(), e->position(),
                              e->modifiers()));
}

void OrbelWidget::leaveEvent(QEvent*) {
    if (FGroup) FGroup->Post({.kind = HostInput::Kind::Leave});
}

// Tab never comes here (Qt moves the focus with it); the arrow keys move it along Qt's chain too.
// Every other key is the control's; those it has no use for go on to the parent as well.
void OrbelWidget::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        focusNextPrevChild(key == Qt::Key_Right || key == Qt::Key_Down);
        return;
    }
    if (!FGroup) return QWidget::keyPressEvent(e);
    HostInput in;
    in.kind = HostInput::Kind::KeyDown;
    in.key = VirtualKeyOf(key);
    in.repeat = e->isAutoRepeat();
    in.shift = ShiftOf(e->modifiers());
    const QByteArray text = e->text().toUtf8();
    std::memcpy(in.text, text.constData(), std::min<size_t>(text.size(), sizeof in.text - 1));
    FGroup->Post(in);
    if (in.key == plat::VK_SPACE || in.key == plat::VK_RETURN) e->accept();
    else e->ignore();
}

// A held key repeats its presses and is released once.
void OrbelWidget::keyReleaseEvent(QKeyEvent* e) {
    // Qt sends a release before each repeated press; those are ignored, and only the real release
    // is posted.
    if (e->isAutoRepeat() || !FGroup) return e->ignore();
    HostInput in;
    in.kind = HostInput::Kind::KeyUp;
    in.key = VirtualKeyOf(e->key());
    in.shift = ShiftOf(e->modifiers());
    FGroup->Post(in);
    if (in.key == plat::VK_SPACE || in.key == plat::VK_RETURN) e->accept();
    else e->ignore();
}

// The control takes the focus on its form first, then the form's window is told it is focused
// (so that it does not place the focus elsewhere).
void OrbelWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (!FGroup) return;
    FControl->SetFocus();
    if (!FGroup->Focused()) {
        FGroup->SetFocused(true);
        FGroup->Post({.kind = HostInput::Kind::FocusGained});
    } else {
        // The form had the focus already, through another widget of the group, so no FocusGained
        // is posted and a turn is enough.
        qthost::Session().Turn();
    }
}

// A focus that moves to another widget of the group stays on the form: that one takes it.
void OrbelWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (!FGroup || !FGroup->Focused()) return;
    // Qt has already set the new focus widget when this event arrives. It is null when the focus
    // goes to another application, and then the form loses it too.
    auto* next = qobject_cast<OrbelWidget*>(QApplication::focusWidget());
    if (next && next->FGroup == FGroup) return;
    FGroup->SetFocused(false);
    FGroup->Post({.kind = HostInput::Kind::FocusLost});
}

void OrbelWidget::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (FGroup) FGroup->Layout();
}

void OrbelWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (FGroup) FGroup->Layout();
}

void OrbelWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // Qt sends EnabledChange also when a parent is enabled or disabled, and isEnabled() counts
        // the parents.
        FControl->SetEnabled(isEnabled());
        qthost::Session().Turn();
    } else if (e->type() == QEvent::PaletteChange && FGroup) {
        FGroup->FollowPalette();
        qthost::Session().Turn();
    }
}

// Qt calls this and hideEvent also when a parent is shown or hidden, so the control's visibility
// follows the ancestors as well.
void OrbelWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FControl->SetVisible(true);
    qthost::Session().Turn();
}

void OrbelWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    FControl->SetVisible(false);
    qthost::Session().Turn();
}

}  // namespace orbel
