/*
 * Describes OrbelWidget to Qt Designer and creates its instances. The class name comes from the
 * widget's meta-object, and the form XML is built from it, so the two cannot differ.
 */
#include "hosts/qt/designer/OrbelDesignerPlugin.h"

#include <QIcon>

#include "hosts/qt/OrbelWidget.h"

namespace orbel {

// The class name as Qt's type system spells it: one name for Designer, uic and QUiLoader.
QString OrbelDesignerPlugin::name() const { return QString::fromLatin1(OrbelWidget::staticMetaObject.className()); }

QString OrbelDesignerPlugin::toolTip() const { return QStringLiteral("Check box or radio button (TOrbel)"); }

QString OrbelDesignerPlugin::whatsThis() const {
    return QStringLiteral("A self-painted check box that turns into a radio button, with a hover fade and a shadow "
                          "after every click.");
}

QIcon OrbelDesignerPlugin::icon() const { return QIcon(QStringLiteral(":/orbel/designer/orbel.png")); }

// The parent, when given, owns the widget. The caption is the same as in domXml.
QWidget* OrbelDesignerPlugin::createWidget(QWidget* parent) { return new OrbelWidget(QStringLiteral("Option"), parent); }

QString OrbelDesignerPlugin::domXml() const {
    // arg puts the class name in place of %1; the geometry and caption are the starting values of
    // a newly dropped widget.
    return QStringLiteral(R"(<ui language="c++">
 <widget class="%1" name="orbel">
  <property name="geometry"><rect><x>0</x><y>0</y><width>120</width><height>19</height></rect></property>
  <property name="caption"><string>Option</string></property>
 </widget>
</ui>
)").arg(name());
}

}  // namespace orbel
