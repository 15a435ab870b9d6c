// What assistive technology reads of an OrbelWidget through Qt's accessibility (which Qt's AT-SPI
// bridge publishes): a check box or a radio button named by its caption, checkable, its checked
// state, and the toggle action, which completes a press as Space would.
#include <QAccessibleWidget>

#include "hosts/qt/OrbelWidget.h"
#include "hosts/qt/QtHost.h"

namespace orbel {

namespace qthost {

namespace {

class OrbelAccessible : public QAccessibleWidget {
public:
    explicit OrbelAccessible(OrbelWidget* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}

    OrbelWidget* Widget() const { return static_cast<OrbelWidget*>(widget()); }

    QAccessible::Role role() const override {
        return Widget()->isRadio() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    QString text(QAccessible::Text t) const override {
        // The caption, unless the program gave the widget an accessible name of its own.
        if (t == QAccessible::Name) {
            const QString own = Widget()->accessibleName();
            return own.isEmpty() ? QString::fromStdString(plat::a11y::StripPrefix(Widget()->control()->Caption())) : own;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Widget()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (name != toggleAction()) return;
        Widget()->setFocus(Qt::OtherFocusReason);
        Widget()->control()->DoAccessibleAction(0);
        Session().Turn();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Space")}; }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* w = qobject_cast<OrbelWidget*>(object)) return new OrbelAccessible(w);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace qthost

}  // namespace orbel
