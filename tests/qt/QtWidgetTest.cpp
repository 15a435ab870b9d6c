// OrbelWidget in a real Qt application, on Qt's offscreen platform or on an X server of its own
// (ORBEL_QT_TEST_XVFB=1), at the device pixel ratio Qt runs at (QT_SCALE_FACTOR): the widget
// shows the pixels the headless backend shows for the same control, a click toggles it with the
// signals in the control's order and starts the shadow popup (a click-through, focus-less
// top-level over the box), radio widgets of one parent clear each other, Tab and the arrows follow
// Qt's focus chain, and assistive technology sees a check box or a radio button it can toggle.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "hosts/qt/OrbelWidget.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "support/XvfbServer.h"

using namespace orbel;

namespace {

constexpr int Deadline = 20000;  // ms: generous, for a busy machine

// What the headless backend shows of a control as the widgets below make it (96-dpi size 150 x 19,
// the demo's look, the caption, on the window's colour), rendered before the host session starts.
struct Reference {
    std::string caption;
    bool checked;
    bool radio;
    plat::Surface pixels;
};
std::vector<Reference>& References() {
    static std::vector<Reference> references;
    return references;
}

void RenderReferences(double scale) {
    auto backend = std::make_unique<plat::HeadlessBackend>(scale);
    plat::HeadlessBackend* headless = backend.get();
    plat::InstallWindowSystem(std::move(backend));
    for (Reference& r : References()) {
        TForm form(nullptr);
        const auto px = [scale](int v) { return int(std::lround(v * scale)); };
        form.BorderStyle = bsNone;
        form.SetBounds(0, 0, px(150), px(19));
        // The controls' background follows their Qt parent's.
        const QColor window = QApplication::palette().color(QPalette::Window);
        form.SetColor(RGB(uint8_t(window.red()), uint8_t(window.green()), uint8_t(window.blue())));
        auto* control = new TOrbel(&form, 0, 0, px(150), px(19), r.caption);
        control->SetRadio(r.radio);
        control->SetChecked(r.checked);
        control->ChangeScale(scale);
        form.Show();
        plat::WS().TurnWithoutWaiting();
        r.pixels = headless->FindWindow(form.Handle()->native)->screen;
    }
    plat::RemoveWindowSystem();
}

// Records the signals of widgets, named: "One changed", "One toggled on", ...
struct SignalLog {
    std::vector<std::string> events;
    void Watch(OrbelWidget* w, const std::string& name) {
        QObject::connect(w, &OrbelWidget::changed, [this, name] { events.push_back(name + " changed"); });
        QObject::connect(w, &OrbelWidget::toggled,
                         [this, name](bool on) { events.push_back(name + (on ? " toggled on" : " toggled off")); });
        QObject::connect(w, &OrbelWidget::clicked, [this, name] { events.push_back(name + " clicked"); });
        QObject::connect(w, &OrbelWidget::stopShadow, [this, name] { events.push_back(name + " stop shadow"); });
    }
    bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

QWidget* VisibleShadow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("OrbelShadow") && w->isVisible()) return w;
    return nullptr;
}

// A window with a group of three radio widgets and two check boxes beside it.
class QtWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Orbel in Qt");
        auto* layout = new QVBoxLayout(window.get());
        group = new QGroupBox("Theme", window.get());
        auto* inGroup = new QVBoxLayout(group);
        for (const char* caption : {"&Light", "Dark", "System"}) {
            auto* radio = new OrbelWidget(caption, group);
            radio->setRadio(true);
            radio->setFixedSize(150, 19);
            inGroup->addWidget(radio);
            radios.push_back(radio);
        }
        layout->addWidget(group);
        for (const char* caption : {"Toolbar", "Status bar"}) {
            auto* box = new OrbelWidget(caption, window.get());
            box->setFixedSize(150, 19);
            layout->addWidget(box);
            boxes.push_back(box);
        }
        radios[1]->setChecked(true);
        boxes[1]->setChecked(true);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), Deadline));
        // The last test left the pointer in the screen's far corner, outside this window.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                for (OrbelWidget* w : radios)
                    if (w->control()->State() == stHover) return false;
                for (OrbelWidget* w : boxes)
                    if (w->control()->State() == stHover) return false;
                return true;
            },
            Deadline));
    }
    // The pointer leaves for the screen's far corner, away from where the next window appears: on
    // an X server a window mapped under the pointer is entered there, and Qt then often missed the
    // pointer's warp onto a control inside it (a crossing into the window it never misses), so the
    // control never hovered.
    void TearDown() override {
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        window.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return VisibleShadow() == nullptr; }, Deadline));
    }
    // On an X server the move warps the real pointer and its crossing events come later: the
    // click waits until the control has heard that the pointer is over it (a crossing that came
    // during the press would cancel the press, as it should).
    static void ClickAt(OrbelWidget* w, QPoint p = {5, 9}) {
        QTest::mouseMove(w, p);
        if (w->isEnabled()) {
            EXPECT_TRUE(QTest::qWaitFor([w] { return w->control()->State() == stHover; }, Deadline));
        }
        QTest::mouseClick(w, Qt::LeftButton, {}, p);
    }

    std::unique_ptr<QWidget> window;
    QGroupBox* group = nullptr;
    std::vector<OrbelWidget*> radios;
    std::vector<OrbelWidget*> boxes;
};

// The widget's pixels are the headless backend's for the same control, pixel for pixel, at the
// device pixel ratio Qt runs at.
TEST_F(QtWidgetTest, PixelsEqualTheHeadlessSnapshot) {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    const std::vector<OrbelWidget*> widgets{radios[0], radios[1], boxes[0], boxes[1]};
    for (OrbelWidget* w : widgets) ASSERT_EQ(w->control()->State(), stNormal) << w->caption().toStdString();
    ASSERT_EQ(References().size(), widgets.size());
    for (size_t i = 0; i < widgets.size(); ++i) {
        const Reference& r = References()[i];
        SCOPED_TRACE(r.caption);
        ASSERT_EQ(widgets[i]->caption().toStdString(), r.caption);
        const QImage shown = widgets[i]->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.width(), r.pixels.Width());
        ASSERT_EQ(shown.height(), r.pixels.Height());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, r.pixels.At(x, y) & 0xFFFFFFu) << "at " << x << ", " << y;
    }
}

// A pointer click checks radio "Light" while "Dark" is checked: Dark is cleared first, then the
// press completes (OnChange from the check, OnClick, OnChange again); the shadow shows over the box
// as a click-through, focus-less top-level and ends with stopShadow. Check boxes keep their state.
TEST_F(QtWidgetTest, ClickTogglesWithTheSignalsInOrderAndShowsTheShadow) {
    SignalLog log;
    log.Watch(radios[0], "Light");
    log.Watch(radios[1], "Dark");
    log.Watch(boxes[1], "Status bar");
    ClickAt(radios[0]);
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_FALSE(radios[1]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());
    EXPECT_EQ(log.events, (std::vector<std::string>{"Dark changed", "Dark toggled off", "Light changed",
                                                    "Light toggled on", "Light clicked", "Light changed"}));
    EXPECT_EQ(radios[0]->control()->State(), stHover);

    ASSERT_TRUE(QTest::qWaitFor([] { return VisibleShadow() != nullptr; }, Deadline));
    QWidget* shadow = VisibleShadow();
    EXPECT_TRUE(shadow->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(shadow->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(shadow->isWindow());
    const QRect box(radios[0]->mapToGlobal(QPoint(0, 0)), QSize(Orbel::BoxSize, radios[0]->height()));
    EXPECT_TRUE(shadow->geometry().contains(box.center())) << "shadow at " << shadow->geometry().x() << ", "
                                                          << shadow->geometry().y();
    EXPECT_NE(QApplication::focusWidget(), shadow);

    EXPECT_TRUE(QTest::qWaitFor([&] { return log.Has("Light stop shadow"); }, Deadline));
    EXPECT_TRUE(QTest::qWaitFor([] { return VisibleShadow() == nullptr; }, Deadline));

    // Clicking the checked radio button leaves it checked (no write of Checked), yet completes a
    // press.
    log.events.clear();
    ClickAt(radios[0]);
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_EQ(log.events, (std::vector<std::string>{"Light clicked", "Light changed"}));
}

// A check box toggles both ways (a second click stops the first one's shadow); the radio group
// next to it is left alone.
TEST_F(QtWidgetTest, CheckBoxesToggleAndRadioGroupsStayApart) {
    SignalLog log;
    log.Watch(boxes[0], "Toolbar");
    ClickAt(boxes[0]);
    EXPECT_TRUE(boxes[0]->isChecked());
    // The second click while the first one's shadow runs: that shadow is stopped after the events.
    log.events.clear();
    ClickAt(boxes[0]);
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_TRUE(radios[1]->isChecked());
    EXPECT_EQ(log.events, (std::vector<std::string>{"Toolbar changed", "Toolbar toggled off", "Toolbar clicked",
                                                    "Toolbar changed", "Toolbar stop shadow"}));
    // Program code unchecks a radio button: the group is left with none checked.
    radios[1]->setChecked(false);
    for (OrbelWidget* r : radios) EXPECT_FALSE(r->isChecked());
}

// Space completes a press by key (OnChange, OnChange, then OnClick); Tab and the arrows move the
// focus along Qt's chain, and the control that loses the focus is no longer drawn as focused.
TEST_F(QtWidgetTest, KeysToggleAndMoveTheFocusAlongQtsChain) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), Deadline));
    boxes[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[0]->hasFocus(); }, Deadline));
    EXPECT_EQ(int(boxes[0]->control()->State()), int(stFocused));

    SignalLog log;
    log.Watch(boxes[0], "Toolbar");
    QTest::keyClick(boxes[0], Qt::Key_Space);
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_EQ(log.events, (std::vector<std::string>{"Toolbar changed", "Toolbar toggled on", "Toolbar changed",
                                                    "Toolbar clicked"}));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), boxes[1]);
    EXPECT_EQ(boxes[0]->control()->State(), stNormal);
    EXPECT_EQ(boxes[1]->control()->State(), stFocused);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), boxes[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), boxes[1]);

    // Enter completes a press too; another key does nothing but reaches the control.
    QTest::keyClick(boxes[1], Qt::Key_Return);
    EXPECT_FALSE(boxes[1]->isChecked());
    QTest::keyClick(boxes[1], Qt::Key_X);
    EXPECT_FALSE(boxes[1]->isChecked());
}

// A disabled widget shows the disabled state and ignores clicks.
TEST_F(QtWidgetTest, ADisabledWidgetIsDisabledAndIgnoresClicks) {
    QTest::mouseMove(boxes[0], {5, 9});
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[0]->control()->State() == stHover; }, Deadline));
    boxes[0]->setEnabled(false);
    EXPECT_EQ(boxes[0]->control()->State(), stDisabled);
    QTest::mouseClick(boxes[0], Qt::LeftButton, {}, {5, 9});
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_EQ(boxes[0]->control()->State(), stDisabled);
    boxes[0]->setEnabled(true);
    EXPECT_EQ(boxes[0]->control()->State(), stNormal);
}

// What assistive technology reads: role, name without the prefix mark, checked state, and a
// toggle action that checks the control.
TEST_F(QtWidgetTest, AccessibilityTellsRoleNameStateAndToggles) {
    QAccessibleInterface* light = QAccessible::queryAccessibleInterface(radios[0]);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->role(), QAccessible::RadioButton);
    EXPECT_EQ(light->text(QAccessible::Name), QStringLiteral("Light"));
    EXPECT_TRUE(light->state().checkable);
    EXPECT_FALSE(light->state().checked);
    ASSERT_NE(light->actionInterface(), nullptr);
    ASSERT_TRUE(light->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    light->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_TRUE(light->state().checked);
    EXPECT_FALSE(radios[1]->isChecked());

    QAccessibleInterface* toolbar = QAccessible::queryAccessibleInterface(boxes[0]);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->role(), QAccessible::CheckBox);
    EXPECT_EQ(toolbar->text(QAccessible::Name), QStringLiteral("Toolbar"));
}

// Properties: the look, gradients as stored text (a bad one leaves the style alone), caption.
TEST_F(QtWidgetTest, PropertiesReachTheControl) {
    OrbelWidget* w = boxes[0];
    const QString gradient = QStringLiteral("V•2•0•255•1000•65280•");
    w->setProperty("hoverGradient", gradient);
    EXPECT_EQ(w->hoverGradient(), gradient);
    EXPECT_EQ(w->control()->HoverColors()->Gradient()->StoredString(), gradient.toStdString());
    w->setProperty("hoverGradient", QStringLiteral("not a gradient"));
    EXPECT_EQ(w->hoverGradient(), gradient);
    const QString before = w->normalGradient();
    w->setProperty("look", QVariant::fromValue(OrbelWidget::Look::Dark));
    EXPECT_EQ(w->look(), OrbelWidget::Look::Dark);
    EXPECT_NE(w->normalGradient(), before);
    w->setProperty("caption", QStringLiteral("Ünïcode & more"));
    EXPECT_EQ(w->control()->Caption(), "Ünïcode & more");
    EXPECT_TRUE(w->property("checked").isValid());
}

// Widgets made, moved between parents, sized beyond reason and deleted in numbers leave no window
// of the layer behind.
TEST_F(QtWidgetTest, WidgetsComeAndGoWithoutLeavingWindows) {
    const size_t before = plat::WS().TopLevels().size();
    {
        QWidget other;
        std::vector<OrbelWidget*> many;
        for (int i = 0; i < 200; ++i) many.push_back(new OrbelWidget(QString::number(i), i % 2 ? &other : group));
        for (int i = 0; i < 200; i += 3) many[size_t(i)]->setParent(window.get());
        many[10]->setRadio(true);
        many[10]->setChecked(true);
        // Sizes from nothing to more than a surface may hold: shown as far as they can be.
        for (int i : {20, 22, 24}) many[size_t(i)]->show();
        many[20]->resize(0, 0);
        many[22]->resize(40000, 19);
        many[24]->move(-500, -500);
        const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        EXPECT_EQ(many[20]->control()->Width(), 0);
        EXPECT_EQ(many[22]->control()->Width(), int(40000 * scale));
        EXPECT_EQ(many[24]->control()->Left(), int(-500 * scale));
        many[22]->setChecked(true);
        EXPECT_TRUE(many[22]->isChecked());
        many[20]->repaint();
        for (int i = 0; i < 200; i += 2) delete many[size_t(i)];
    }
    EXPECT_EQ(plat::WS().TopLevels().size(), before);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<orbel_test::XvfbServer> xvfb;
    if (qEnvironmentVariableIsSet("ORBEL_QT_TEST_XVFB")) {
        if (!orbel_test::XvfbServer::Installed()) {
            std::fprintf(stderr, "Xvfb is not installed\n");
            return 77;
        }
        xvfb = std::make_unique<orbel_test::XvfbServer>();
        if (!xvfb->Running()) return 1;
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    References() = {{"&Light", false, true, {}},
                    {"Dark", true, true, {}},
                    {"Toolbar", false, false, {}},
                    {"Status bar", true, false, {}}};
    RenderReferences(QGuiApplication::primaryScreen()->devicePixelRatio());
    return RUN_ALL_TESTS();
}
