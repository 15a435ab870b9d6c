// orbel_qt_window: the demo's window made with Qt 6 Widgets for the start-up comparison: a fixed
// 292 x 126 window titled "TOrbel Example" with five check boxes (the fifth disabled) and a group
// box "RadioGroup" of three radio buttons, checked as the demo's are.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setDesktopFileName("orbel-qt-window");
    QWidget window;
    window.setWindowTitle("TOrbel Example");
    window.setFixedSize(292, 126);
    auto* row = new QHBoxLayout(&window);
    auto* boxes = new QVBoxLayout;
    for (int i = 1; i <= 5; ++i) {
        auto* check = new QCheckBox(QString("OrbelBox%1").arg(i));
        check->setChecked(i == 2 || i == 4);
        check->setEnabled(i != 5);
        boxes->addWidget(check);
    }
    auto* group = new QGroupBox("RadioGroup");
    auto* radios = new QVBoxLayout(group);
    for (int i = 1; i <= 3; ++i) {
        auto* radio = new QRadioButton(QString("OrbelRadioBox%1").arg(i));
        radio->setChecked(i == 2);
        radios->addWidget(radio);
    }
    row->addLayout(boxes);
    row->addWidget(group);
    window.show();
    return QApplication::exec();
}
