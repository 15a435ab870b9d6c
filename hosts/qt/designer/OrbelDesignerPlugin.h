#pragma once
// Qt Designer's entry for OrbelWidget: on the widget box's "Samples" page, with the control's
// icon; a form that uses it is written with the widget's properties and read by QUiLoader.
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace orbel {

class OrbelDesignerPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit OrbelDesignerPlugin(QObject* parent = nullptr) : QObject(parent) {}

    QString name() const override;
    QString group() const override { return QStringLiteral("Samples"); }
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override { return QStringLiteral("hosts/qt/OrbelWidget.h"); }
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override;
    QString domXml() const override;
};

}  // namespace orbel
