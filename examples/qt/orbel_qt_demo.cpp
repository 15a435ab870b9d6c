// The demo's eight controls in a Qt 6 Widgets window: five check boxes (the fifth disabled) and a
// group of three radio buttons, with the demo's look and font, each printing its state when
// clicked. Built from the installed package with find_package(Orbel COMPONENTS Qt) or
// pkg-config orbel-qt.
#include <QApplication>
#include <QGroupBox>
#include <QWidget>
#include <cstdio>

#include "hosts/qt/OrbelWidget.h"

using orbel::OrbelWidget;

namespace {

OrbelWidget* Option(const char* caption, QWidget* parent, int left, int top) {
    auto* option = new OrbelWidget(QString::fromUtf8(caption), parent);
    option->setGeometry(left, top, 100, 19);
    orbel::TFont font;
    font.SetName("Segoe UI");
    font.SetHeight(-11);
    font.SetColor(orbel::TColor(4075814));
    font.SetCharset(orbel::RUSSIAN_CHARSET);
    option->setControlFont(font);
    QObject::connect(option, &OrbelWidget::clicked, [option] {
        std::printf("%s: %s\n", option->caption().toUtf8().constData(), option->isChecked() ? "on" : "off");
        std::fflush(stdout);
    });
    return option;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("TOrbel Example"));
    window.setFixedSize(292, 126);

    Option("OrbelBox1", &window, 18, 7);
    Option("OrbelBox2", &window, 18, 27)->setChecked(true);
    Option("OrbelBox3", &window, 18, 47);
    Option("OrbelBox4", &window, 18, 67)->setChecked(true);
    Option("OrbelBox5", &window, 18, 88)->setEnabled(false);

    auto* group = new QGroupBox(QStringLiteral("RadioGroup"), &window);
    group->setGeometry(139, 16, 138, 75);
    for (auto [caption, top] : {std::pair{"OrbelRadioBox1", 14}, {"OrbelRadioBox2", 32}, {"OrbelRadioBox3", 50}}) {
        OrbelWidget* radio = Option(caption, group, 10, top);
        radio->setRadio(true);
        radio->setChecked(top == 32);
    }

    window.show();
    return app.exec();
}
