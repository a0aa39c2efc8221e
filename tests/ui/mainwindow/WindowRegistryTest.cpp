/*
 * Checks that a registry makes a declared window on its first opening and then reuses that same
 * widget. The fixture declares one window with a size and one without, and counts how often the
 * first one's factory runs. Closing or dismissing only hides a window, so the pointer from the
 * first opening stays usable in the tests.
 */
#include "ui/mainwindow/WindowRegistry.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

int topLevelsNamed(const QString& name) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            ++count;
    return count;
}

class WindowRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry.declare({QStringLiteral("help"), QStringLiteral("Quorvelle Help"), QSize(680, 460), [this] {
                              ++made;
                              return new QLabel(QStringLiteral("help content"));
                          }});
        registry.declare({QStringLiteral("about"), QStringLiteral("About Quorvelle"), std::nullopt,
                          [] { return new QLabel(QStringLiteral("about content")); }});
    }
    ui::WindowRegistry registry;
    // Counts runs of the help factory only; the about factory leaves it alone.
    int made = 0;
};

TEST_F(WindowRegistryTest, OpeningTwiceBringsTheOneWindowForward) {
    EXPECT_EQ(registry.window(QStringLiteral("help")), nullptr) << "made on first opening only";
    QWidget* first = registry.openWindow(QStringLiteral("help"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Quorvelle Help"));
    EXPECT_EQ(first->size(), QSize(680, 460));
    first->close();
    EXPECT_FALSE(first->isVisible());
    QWidget* second = registry.openWindow(QStringLiteral("help"));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(made, 1);
    // Looks past the registry to the application's own list of top-level widgets, so a duplicate
    // that the registry had lost track of would be counted too.
    EXPECT_EQ(topLevelsNamed(QStringLiteral("window.help")), 1);
}

TEST_F(WindowRegistryTest, AWindowWithoutADefaultSizeFitsItsContentAndCannotBeResized) {
    QWidget* about = registry.openWindow(QStringLiteral("about"));
    ASSERT_NE(about, nullptr);
    // Equal minimum and maximum sizes are how Qt fixes a widget's size; the resize below is
    // clamped back to it.
    EXPECT_EQ(about->minimumSize(), about->maximumSize());
    const QSize fitted = about->size();
    about->resize(fitted + QSize(200, 200));
    EXPECT_EQ(about->size(), fitted);
}

TEST_F(WindowRegistryTest, DismissingHidesAndUnknownIdsOpenNothing) {
    registry.openWindow(QStringLiteral("help"));
    registry.dismissWindow(QStringLiteral("help"));
    EXPECT_FALSE(registry.window(QStringLiteral("help"))->isVisible());
    registry.dismissWindow(QStringLiteral("about")); // never made: nothing to do
    EXPECT_EQ(registry.openWindow(QStringLiteral("nowhere")), nullptr);
}

} // namespace
} // namespace quorvelle
