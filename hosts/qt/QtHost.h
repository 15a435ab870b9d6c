#pragma once
// The Qt side of the host session (hosts/common/HostSession.h), private to the library: the
// toolkit (turns on a QTimer, popups as Qt top-level windows) and the groups of widgets that
// share one form of the layer.
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "hosts/common/HostSession.h"
#include "platform/ui/Forms.h"

namespace orbel {

class OrbelWidget;

namespace qthost {

class QtToolkit : public plat::HostToolkit {
public:
    QtToolkit();
    ~QtToolkit() override;
    std::unique_ptr<plat::HostPopup> CreatePopup(const std::string& className, const std::string& title) override;
    void ScheduleTurn(std::optional<plat::HostTime> deadline) override;
    void Wait(std::optional<plat::HostTime> deadline) override;
    TRect DesktopRect() override;
    double ScreenScale() override;

private:
    std::unique_ptr<QTimer> FTimer;
};

// The session, started with the Qt toolkit on first use.
plat::HostSession& Session();

// The OrbelWidgets of one Qt parent (or one parentless widget) and the one form of the layer their
// controls lie on, each at its widget's place: they are siblings there, so radio controls clear
// each other as on any form. The group is the view of the form's window.
class Group : public plat::HostView {
public:
    // The group of the widgets whose Qt parent is anchor, made on first use.
    static Group& Of(QWidget* anchor);
    ~Group() override;

    TForm* Form() const { return FForm.get(); }
    QWidget* Anchor() const { return FAnchor; }
    void Add(OrbelWidget* w);
    // Takes the widget out; the last one out frees the group.
    void Remove(OrbelWidget* w);
    // The form's size and the controls' bounds from the widgets' places, in device pixels.
    void Layout();
    // The widget's place in the form, in device pixels (its control's bounds).
    TRect Place(const OrbelWidget* w) const;
    // The form's colour, which the controls' backgrounds follow, from the Qt parent's palette.
    void FollowPalette();
    // Input for the form's window: handled before it returns.
    void Post(const plat::HostInput& input);
    // Whether the form's window has the keyboard focus (a widget of the group has Qt's).
    bool Focused() const { return FFocused; }
    void SetFocused(bool focused) { FFocused = focused; }

    // ---- HostView
    void Changed(const TRect& area) override;
    TPoint ClientOrigin() override;
    void WindowGone() override { FGone = true; }

private:
    explicit Group(QWidget* anchor);
    QWidget* FAnchor;
    std::unique_ptr<TForm> FForm;
    std::vector<OrbelWidget*> FMembers;
    bool FFocused = false;
    bool FGone = false;
};

// The device rectangle r (device pixels) as a widget's logical rectangle covering it.
QRect Logical(const TRect& r, double scale);

}  // namespace qthost

}  // namespace orbel
