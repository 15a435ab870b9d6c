// OrbelWidget in Qt Designer's world: the custom-widget plugin loads with QPluginLoader and puts
// the control on the "Samples" page with an icon, and a .ui file that uses the widget loads through
// QUiLoader with its properties applied, its radio buttons clearing each other. The program links
// liborbel-qt as an application would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QPluginLoader>
#include <QTest>
#include <QUiLoader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include "hosts/qt/OrbelWidget.h"

using orbel::OrbelWidget;

namespace {

// Checks the widget along the two routes by which Qt creates it from a plugin. The first test
// loads the plugin library directly and asks its interface for the metadata and a widget; the
// second lets QUiLoader find the plugin in its directory and build the form held in Form, then
// clicks a radio button in it. Both need the QApplication that main creates before running the
// tests.
TEST(QtDesignerTest, PluginLoadsOnTheSamplesPageWithAnIcon) {
    QPluginLoader loader(QStringLiteral(ORBEL_QT_DESIGNER_PLUGIN));
    QObject* instance = loader.instance();
    // instance() loads the library on demand and gives null on failure, so the loader's own error
    // text is the useful message.
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(instance);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->group(), QStringLiteral("Samples"));
    EXPECT_EQ(plugin->name(), QStringLiteral("orbel::OrbelWidget"));
    EXPECT_FALSE(plugin->isContainer());
    const QIcon icon = plugin->icon();
    ASSERT_FALSE(icon.isNull());
    // An icon that is not null can still fail to render, so a pixmap is requested as well.
    EXPECT_FALSE(icon.pixmap(32, 32).toImage().isNull());
    EXPECT_TRUE(plugin->domXml().contains(QStringLiteral("class=\"orbel::OrbelWidget\"")));

    QWidget parent;
    QWidget* made = plugin->createWidget(&parent);
    // qobject_cast passes null through, so the assertion below covers both a failed creation and a
    // wrong class. The widget belongs to parent and is deleted with it.
    auto* widget = qobject_cast<OrbelWidget*>(made);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &parent);
    EXPECT_FALSE(widget->caption().isEmpty());
}

// light and dark share the group box and so form one radio group, while toolbar sits directly on
// the form. For dark, radio comes before checked, so it is already a radio button when it is
// checked.
constexpr const char* Form = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Options</class>
 <widget class="QWidget" name="Options">
  <property name="geometry"><rect><x>0</x><y>0</y><width>220</width><height>130</height></rect></property>
  <widget class="QGroupBox" name="theme">
   <property name="geometry"><rect><x>4</x><y>4</y><width>200</width><height>70</height></rect></property>
   <widget class="orbel::OrbelWidget" name="light">
    <property name="geometry"><rect><x>8</x><y>18</y><width>150</width><height>19</height></rect></property>
    <property name="caption"><string>&amp;Light</string></property>
    <property name="radio"><bool>true</bool></property>
   </widget>
   <widget class="orbel::OrbelWidget" name="dark">
    <property name="geometry"><rect><x>8</x><y>42</y><width>150</width><height>19</height></rect></property>
    <property name="caption"><string>Dark</string></property>
    <property name="radio"><bool>true</bool></property>
    <property name="checked"><bool>true</bool></property>
   </widget>
  </widget>
  <widget class="orbel::OrbelWidget" name="toolbar">
   <property name="geometry"><rect><x>12</x><y>90</y><width>150</width><height>19</height></rect></property>
   <property name="caption"><string>Toolbar</string></property>
   <property name="look"><enum>Dark</enum></property>
   <property name="hoverGradient"><string>V•2•0•255•1000•65280•</string></property>
   <property name="showInnerRect"><bool>false</bool></property>
  </widget>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

TEST(QtDesignerTest, AUiFileWithTheWidgetLoadsThroughQUiLoader) {
    QUiLoader loader;
    // Dropping the default search paths first makes sure the widget can come only from the
    // directory added next.
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(ORBEL_QT_DESIGNER_DIR));
    EXPECT_TRUE(loader.availableWidgets().contains(QStringLiteral("orbel::OrbelWidget")));

    QByteArray text(Form);
    QBuffer buffer(&text);
    // No parent is passed to load, so the caller owns the form; deleting it deletes the child
    // widgets found below.
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    auto* light = form->findChild<OrbelWidget*>(QStringLiteral("light"));
    auto* dark = form->findChild<OrbelWidget*>(QStringLiteral("dark"));
    auto* toolbar = form->findChild<OrbelWidget*>(QStringLiteral("toolbar"));
    ASSERT_TRUE(light && dark && toolbar);
    EXPECT_EQ(light->caption(), QStringLiteral("&Light"));
    EXPECT_TRUE(light->isRadio());
    EXPECT_FALSE(light->isChecked());
    EXPECT_TRUE(dark->isChecked());
    EXPECT_EQ(toolbar->look(), OrbelWidget::Look::Dark);
    EXPECT_EQ(toolbar->hoverGradient(), QStringLiteral("V•2•0•255•1000•65280•"));
    EXPECT_FALSE(toolbar->showInnerRect());
    // The position is relative to the group box, not to the form.
    EXPECT_EQ(light->geometry(), QRect(8, 18, 150, 19));

    form->show();
    // The simulated mouse input needs a window that is on screen; the wait ends as soon as it is
    // exposed, and 20000 ms is only the upper limit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 20000));
    QTest::mouseMove(light, {5, 9});
    QTest::mouseClick(light, Qt::LeftButton, {}, {5, 9});
    EXPECT_TRUE(light->isChecked());
    // Nothing unchecks dark directly: the click on its sibling has to do it.
    EXPECT_FALSE(dark->isChecked());
    EXPECT_FALSE(toolbar->isChecked());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. With offscreen the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
