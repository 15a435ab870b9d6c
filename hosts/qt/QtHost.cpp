/*
 * Hosts the controls of OrbelWidgets on forms that live beside Qt's own widgets. Widgets under one
 * Qt parent share a group, which owns one form and keeps each control at its widget's place in
 * device pixels. Input goes to the form's window through the session, and changed areas come back
 * as updates of the widgets in logical pixels. The toolkit runs the session's turns from a Qt
 * timer and supplies popups, which blend their own pixels when no compositor does. The session
 * starts on first use, and its scale converts between the two units.
 */
#include "hosts/qt/QtHost.h"

#include <xcb/xcb.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "hosts/qt/OrbelWidget.h"

namespace orbel {

namespace qthost {

namespace {

// The shadow popup as Qt shows it: a frameless top-level above every window that lets the pointer
// through, never takes the focus and has no task-bar entry; its pixels carry the opacity
// (premultiplied), so a compositor blends it with what lies beneath.
class ShadowWindow : public QWidget {
public:
    ShadowWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint) {
        // Qt needs this attribute before the native window is created, so it is set here and not
        // at the first show.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("OrbelShadow"));
    }
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Source mode replaces the window's pixels, alpha included. The default mode would blend
        // the frame over what the window already holds.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(rect(), image);
    }
};

// Whether a compositor blends translucent windows with what lies beneath: on X11 only when a
// compositing manager owns _NET_WM_CM_S<screen>; Wayland and the offscreen platform always do.
bool Compositing() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    const char name[] = "_NET_WM_CM_S0";
    // The 1 asks for the atom only if it already exists, so the query creates nothing on the
    // server. The length leaves out the terminating null.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom) return false;
    xcb_get_selection_owner_reply_t* owner =
        atom->atom ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr) : nullptr;
    const bool running = owner && owner->owner != 0;
    // XCB replies are allocated with malloc and belong to the caller; free accepts the null owner
    // left when the atom does not exist.
    free(owner);
    free(atom);
    return running;
}

// A popup frame: the image at opacity, premultiplied for a compositor; without one, blended over
// what lay beneath on the screen (captured part by part as the popup grows, before it covers
// it), so that it still fades.
class QtPopup : public plat::HostPopup {
public:
    QtPopup(const std::string& className, const std::string& title) : FCompositing(Compositing()) {
        FWindow.setWindowTitle(QString::fromStdString(title));
        FWindow.setProperty("orbelClass", QString::fromStdString(className));
    }
    // Builds a whole new frame on each call, in device pixels, then sizes the window in logical
    // ones. An empty rectangle or image hides the popup.
    void Update(const plat::Surface& image, const TRect& screenRect, uint8_t opacity) override {
        if (screenRect.IsEmpty() || image.Width() <= 0 || image.Height() <= 0) {
            FWindow.hide();
            return;
        }
        const double scale = Session().Scale();
        const QRect logical = Logical(screenRect, scale);
        // A null capture, whether a compositor runs or the grab failed, sends every pixel down the
        // premultiplied path below.
        const QImage beneath = FCompositing ? QImage() : Beneath(logical, image.Width(), image.Height());
        QImage frame(image.Width(), image.Height(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.Height(); ++y) {
            const plat::Pixel* in = image.Row(y);
            const auto* under = beneath.isNull() ? nullptr : reinterpret_cast<const QRgb*>(beneath.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < image.Width(); ++x) {
                const auto at = [opacity](uint8_t c) { return unsigned(c) * opacity / 255; };
                if (!under) {
                    // Premultiplied colour may not exceed its alpha, so each channel is scaled by
                    // the same opacity: 200 at opacity 128 becomes 200 * 128 / 255 = 100, with
                    // alpha 128.
                    out[x] = qRgba(int(at(plat::PixelR(in[x]))), int(at(plat::PixelG(in[x]))),
                                   int(at(plat::PixelB(in[x]))), opacity);
                    continue;
                }
                // The two weights add up to 255, so the sum stays within a byte. At opacity 128,
                // 200 over 50 gives 100 + 50 * 127 / 255 = 100 + 24 = 124.
                const auto blend = [&](uint8_t c, int b) { return int(at(c) + unsigned(b) * (255u - opacity) / 255); };
                out[x] = qRgb(blend(plat::PixelR(in[x]), qRed(under[x])), blend(plat::PixelG(in[x]), qGreen(under[x])),
                              blend(plat::PixelB(in[x]), qBlue(under[x])));
            }
        }
        frame.setDevicePixelRatio(scale);
        FWindow.image = std::move(frame);
        FWindow.setGeometry(logical);
        if (!FWindow.isVisible()) FWindow.show();
        // The geometry may be the same as before while the opacity differs, so a repaint is
        // requested in any case.
        FWindow.update();
    }

private:
    // The screen beneath `logical` (width x height device pixels): grabbed where the popup does
    // not lie yet, kept from before where it does.
    QImage Beneath(const QRect& logical, int width, int height) {
        QScreen* screen = QGuiApplication::screenAt(logical.center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        QImage now = screen ? screen->grabWindow(0, logical.x(), logical.y(), logical.width(), logical.height()).toImage()
                            : QImage();
        if (now.isNull()) return {};
        // The grab may come back in another size; scaling it to the image's size lets Update read
        // the same row and column from both.
        now = now.convertToFormat(QImage::Format_RGB32).scaled(width, height);
        now.setDevicePixelRatio(1.0);  // painted on in device pixels
        // While the popup is visible the grab contains the popup itself, so the older capture is
        // painted over that part. Once hidden, the popup covers nothing and the fresh grab is used
        // alone.
        if (!FBeneath.isNull() && FWindow.isVisible()) {
            QPainter p(&now);
            const double sx = double(width) / logical.width();
            // The offset goes from logical to device pixels: with sx = 2, a popup whose left edge
            // moved from 100 to 97 puts the old capture at x = 6.
            p.drawImage(QPointF((FBeneathRect.x() - logical.x()) * sx, (FBeneathRect.y() - logical.y()) * sx), FBeneath);
        }
        FBeneath = now;
        FBeneathRect = logical;
        return now;
    }

    ShadowWindow FWindow;
    // Asked once, when the popup is made, and kept for its lifetime.
    bool FCompositing;
    QImage FBeneath;
    QRect FBeneathRect;
};

std::map<QWidget*, Group*>& Groups() {
    static std::map<QWidget*, Group*> groups;
    return groups;
}

}  // namespace

// Rounds outwards so that no device pixel is lost: at scale 1.5, device 10 to 20 becomes logical 6
// to 14, a width of 8.
QRect Logical(const TRect& r, double scale) {
    const int left = int(std::floor(r.Left / scale));
    const int top = int(std::floor(r.Top / scale));
    const int right = int(std::ceil(r.Right / scale));
    const int bottom = int(std::ceil(r.Bottom / scale));
    return QRect(left, top, right - left, bottom - top);
}

// ---- The toolkit ------------------------------------------------------------------------------

QtToolkit::QtToolkit() = default;
QtToolkit::~QtToolkit() = default;

std::unique_ptr<plat::HostPopup> QtToolkit::CreatePopup(const std::string& className, const std::string& title) {
    return std::make_unique<QtPopup>(className, title);
}

// Keeps at most one turn pending: a new deadline restarts the timer, and none stops it.
void QtToolkit::ScheduleTurn(std::optional<plat::HostTime> deadline) {
    if (!deadline) {
        if (FTimer) FTimer->stop();
        return;
    }
    if (!FTimer) {
        FTimer = std::make_unique<QTimer>();
        FTimer->setSingleShot(true);
        FTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(FTimer.get(), &QTimer::timeout, [] {
            // The session is looked up when the timer fires, so a timeout without a current
            // session does nothing.
            if (plat::HostSession* session = plat::HostSession::Current()) session->Turn();
        });
    }
    // A deadline already past gives 0, a turn as soon as the event loop runs. The upper cap keeps
    // the value inside the int that QTimer takes.
    const plat::HostTime wait = std::max<plat::HostTime>(0, *deadline - Now());
    FTimer->start(int(std::min<plat::HostTime>(wait, 1 << 30)));
}

// Blocks until Qt has events, handles them and returns, possibly before the deadline. The timer
// only ensures that an event arrives by then; without a deadline any event ends the wait.
void QtToolkit::Wait(std::optional<plat::HostTime> deadline) {
    QEventLoop loop;
    QTimer wake;
    if (deadline) {
        wake.setSingleShot(true);
        QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
        wake.start(int(std::clamp<plat::HostTime>(*deadline - Now(), 0, 1 << 30)));
    }
    loop.processEvents(QEventLoop::WaitForMoreEvents);
}

TRect QtToolkit::DesktopRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return HostToolkit::DesktopRect();
    const QRect r = screen->availableGeometry();
    const double s = ScreenScale();
    // QRect::right() is left + width - 1, hence the + 1: a 1920 wide screen at scale 1.25 ends at
    // 1920 * 1.25 = 2400.
    return {int(r.left() * s), int(r.top() * s), int((r.right() + 1) * s), int((r.bottom() + 1) * s)};
}

double QtToolkit::ScreenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

plat::HostSession& Session() {
    if (plat::HostSession* running = plat::HostSession::Current()) return *running;
    return plat::HostSession::Start(std::make_unique<QtToolkit>());
}

// ---- Groups -----------------------------------------------------------------------------------

Group::Group(QWidget* anchor) : FAnchor(anchor), FForm(std::make_unique<TForm>(nullptr)) {
    Session();
    FForm->BorderStyle = bsNone;
    FForm->Position = poDesigned;
    FForm->SetBounds(0, 0, 1, 1);
    FollowPalette();
    FForm->Show();
    Session().Attach(FForm.get(), this);
}

// Detaches the view while the form still exists, unless its window has already gone. Erasing the
// map entry lets Of make a new group for the same anchor.
Group::~Group() {
    if (!FGone) Session().Attach(FForm.get(), nullptr);
    Groups().erase(FAnchor);
}

Group& Group::Of(QWidget* anchor) {
    // operator[] adds a null entry for an unknown anchor, and the reference writes the new group
    // straight into the map.
    Group*& group = Groups()[anchor];
    if (!group) group = new Group(anchor);
    return *group;
}

void Group::Add(OrbelWidget* w) {
    FMembers.push_back(w);
    w->FControl->SetParent(FForm.get());
    Layout();
}

void Group::Remove(OrbelWidget* w) {
    std::erase(FMembers, w);
    // The group frees itself here, so neither this method nor its caller may use it afterwards.
    if (FMembers.empty()) delete this;
    else Layout();
}

TRect Group::Place(const OrbelWidget* w) const {
    const double s = Session().Scale();
    // A parentless widget is its own anchor, and its geometry would be a position on the screen,
    // so it sits at the form's origin instead.
    const QRect g = w == FAnchor ? QRect(QPoint(0, 0), w->size()) : w->geometry();
    const auto d = [s](int v) { return int(std::lround(v * s)); };
    // Edges are rounded rather than widths, so neighbours that touch in Qt also touch here: at
    // scale 1.5, left 3 and width 5 give 5 to 12.
    return {d(g.left()), d(g.top()), d(g.left() + g.width()), d(g.top() + g.height())};
}

// A form larger than a surface may be is refused (EOutOfMemory): it keeps its size, and the
// controls beyond it show the window's colour. Qt's event handlers must not see the error.
void Group::Layout() {
    // Starting at 1 keeps the form from being empty when every widget has no size yet.
    int32_t right = 1, bottom = 1;
    for (OrbelWidget* w : FMembers) {
        const TRect place = Place(w);
        right = std::max(right, place.Right);
        bottom = std::max(bottom, place.Bottom);
    }
    try {
        FForm->SetBounds(0, 0, right, bottom);
    } catch (const Exception& e) {
        std::cerr << "OrbelWidget: " << e.Message() << "\n";
    }
    for (OrbelWidget* w : FMembers) {
        const TRect place = Place(w);
        w->FControl->SetBounds(place.Left, place.Top, place.Width(), place.Height());
    }
    Session().Turn();
}

// The controls' background (they follow their form's colour) is the Qt parent's.
void Group::FollowPalette() {
    const QColor c = FAnchor->palette().color(FAnchor->backgroundRole());
    FForm->SetColor(RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())));
}

void Group::Post(const plat::HostInput& input) { Session().Post(FForm.get(), input); }

void Group::Changed(const TRect& area) {
    const double s = Session().Scale();
    for (OrbelWidget* w : FMembers) {
        // The area is in form coordinates; the shift makes it relative to the widget. At scale
        // 1.5, a place from 30 and a change from 40 to 50 leave 10 to 20, logical 6 to 14.
        const TRect place = Place(w);
        const TRect part = place.Intersect(area);
        if (!part.IsEmpty()) w->update(Logical(part.Offset(-place.Left, -place.Top), s));
    }
}

TPoint Group::ClientOrigin() {
    const double s = Session().Scale();
    const QPoint origin = FAnchor->mapToGlobal(QPoint(0, 0));
    return {int(std::lround(origin.x() * s)), int(std::lround(origin.y() * s))};
}

}  // namespace qthost

}  // namespace orbel
