#pragma once
// TOrbel inside Qt Widgets applications: a QWidget that hosts a real TOrbel (the same painting,
// state machine, hover fade and shadow popup) and shows its pixels in paintEvent. Qt's mouse, key,
// focus, enter and leave events become the control's input, its timers run on Qt's event loop, and
// the shadow popup is a translucent top-level window that lets clicks through and takes no focus.
//
// Radio widgets with the same Qt parent clear each other, as radio controls with the same parent
// do. Tab and the arrow keys move the focus along Qt's focus chain. Assistive technology sees a
// check box or a radio button with the caption as its name, its checked state and a toggle
// action. Link Orbel::Qt (find_package(Orbel COMPONENTS Qt)) or pkg-config orbel-qt.
//
//   auto* option = new orbel::OrbelWidget("Show the toolbar", dialog);
//   option->setLook(orbel::OrbelWidget::Look::Dark);
//   QObject::connect(option, &orbel::OrbelWidget::toggled, toolbar, &QWidget::setVisible);
#include <QString>
#include <QWidget>

#include "Orbel/Orbel.h"

ORBEL_API_BEGIN
namespace orbel {

namespace qthost {
class Group;
}

class OrbelWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY toggled USER true)
    Q_PROPERTY(bool radio READ isRadio WRITE setRadio)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(Look look READ look WRITE setLook)
    Q_PROPERTY(QString normalGradient READ normalGradient WRITE setNormalGradient)
    Q_PROPERTY(QString hoverGradient READ hoverGradient WRITE setHoverGradient)
    Q_PROPERTY(QString downGradient READ downGradient WRITE setDownGradient)
    Q_PROPERTY(QString disabledGradient READ disabledGradient WRITE setDisabledGradient)
    Q_PROPERTY(bool showRect READ showRect WRITE setShowRect)
    Q_PROPERTY(bool showInnerRect READ showInnerRect WRITE setShowInnerRect)

public:
    // The ready-made looks of TOrbelLook.
    enum class Look { Demo, Dark, HighContrast };
    Q_ENUM(Look)

    explicit OrbelWidget(QWidget* parent = nullptr);
    explicit OrbelWidget(const QString& caption, QWidget* parent = nullptr);
    ~OrbelWidget() override;

    bool isChecked() const;
    bool isRadio() const;
    QString caption() const;
    // The look last set (Demo until one is); the styles may have been changed since.
    Look look() const { return FLook; }
    // Each style's gradient as its stored text ("V•2•0•16777215•1000•0•"); a text that is no
    // gradient leaves the style as it was and is written to the standard error.
    QString normalGradient() const;
    QString hoverGradient() const;
    QString downGradient() const;
    QString disabledGradient() const;
    bool showRect() const;
    bool showInnerRect() const;

    // The hosted control, for what the properties do not reach (frame colours, caption
    // alignment). Its bounds, parent and visibility belong to the widget.
    TOrbel* control() const { return FControl; }
    // The caption's font, its height in 96-dpi units as a form description gives it (-11 for
    // 8 points); the widget scales it to the screen.
    void setControlFont(const TFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void setChecked(bool checked);
    void setRadio(bool radio);
    void setCaption(const QString& caption);
    void setLook(Look look);
    void setNormalGradient(const QString& text);
    void setHoverGradient(const QString& text);
    void setDownGradient(const QString& text);
    void setDisabledGradient(const QString& text);
    void setShowRect(bool show);
    void setShowInnerRect(bool show);

Q_SIGNALS:
    // A press completed (pointer or Space/Enter), after the check changed.
    void clicked();
    // The control's OnChange: Checked was written, or a press completed.
    void changed();
    // Checked changed its value.
    void toggled(bool checked);
    // The shadow popup of a press ended.
    void stopShadow();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    friend class qthost::Group;
    void Join();
    void Leave();
    void Changed();
    void SetGradient(TColorsStyle* style, const QString& text);

    qthost::Group* FGroup = nullptr;
    TOrbel* FControl = nullptr;
    Look FLook = Look::Demo;
    bool FLastChecked = false;
};

}  // namespace orbel
ORBEL_API_END
