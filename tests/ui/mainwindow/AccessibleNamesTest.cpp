/*
 * Reads the main window as a screen reader would and compares that with what is on screen. The
 * test sets two steps in the state, shows a window over it, finds their controls and asks Qt's
 * accessibility interfaces for role, name and value. A last pass over the whole window collects
 * any remaining faults.
 */
#include "AccessibleTree.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "steps/PlanFixtures.h"
#include "ui/inspectors/QualityRow.h"
#include "ui/kit/Motion.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace quorvelle {
namespace {

// Throws when there is no widget or no interface, which ends the test as a failure. Callers can
// therefore chain calls on the result without checking it.
QAccessibleInterface& interfaceOf(QWidget* widget) {
    EXPECT_NE(widget, nullptr);
    QAccessibleInterface* found = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!found)
        throw std::runtime_error("no accessible interface");
    return *found;
}

// Controls of the same name may exist hidden elsewhere in the window, so the first visible one is
// taken; null when none is visible.
template <typename W> W* shownChild(QWidget& window, const QString& name) {
    for (W* widget : window.findChildren<W*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// What a screen reader reads for the steps' settings: each control by its label, its value as a value
// in the units the window shows.
TEST(AccessibleNames, TheStepsSettingsAreNamedByTheirLabelsAndReadInTheUnitsShown) {
    ui::Motion::setReduced(true);
    auto state = test::makeAppState();
    state->onboarding().setPresented(false);
    // Set before the window is built, so that it comes up with the settings of both steps.
    state->pipelineState().setPipeline(Pipeline{{test::makeStep("convert-image"), test::makeStep("rename")}});
    test::ScriptedServices services;
    // The window takes both registries, so they are declared before it and outlive it.
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*state, services.services(), windows, mainWindows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    QAccessibleInterface& top = interfaceOf(&window);
    EXPECT_EQ(top.role(), QAccessible::Window);
    EXPECT_EQ(top.text(QAccessible::Name), QStringLiteral("Quorvelle"));

    QComboBox* format = nullptr;
    // The combo box is found by its accessible name itself, so a wrong or missing name already
    // fails at the null check below.
    for (QComboBox* combo : window.findChildren<QComboBox*>())
        if (combo->isVisible() && combo->accessibleName() == QStringLiteral("Format"))
            format = combo;
    ASSERT_NE(format, nullptr);
    QAccessibleInterface& menu = interfaceOf(format);
    EXPECT_EQ(menu.role(), QAccessible::ComboBox);
    EXPECT_EQ(menu.text(QAccessible::Name), QStringLiteral("Format"));
    EXPECT_EQ(menu.text(QAccessible::Value), format->currentText());

    auto* quality = shownChild<QSlider>(window, QStringLiteral("qualitySlider"));
    ASSERT_NE(quality, nullptr);
    const QString shown = shownChild<QLabel>(window, QStringLiteral("qualityPercent"))->text();
    QAccessibleValueInterface* value = interfaceOf(quality).valueInterface();
    ASSERT_NE(value, nullptr);
    // The value interface gives the bare number and the text carries the unit: at 80 they read 80
    // and "80%", and the label on screen says "80%" too.
    EXPECT_EQ(value->currentValue().toString() + QStringLiteral("%"), shown);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    EXPECT_EQ(interfaceOf(quality).text(QAccessible::Value), shown);

    QStringList stepper;
    // A button that isn't found makes interfaceOf throw, so no name can silently be left out.
    for (const char* name : {"renameStartUp", "renameStartDown"})
        stepper << interfaceOf(window.findChild<QToolButton*>(QLatin1String(name))).text(QAccessible::Name);
    EXPECT_EQ(stepper, (QStringList{"Increase Start at", "Decrease Start at"}));

    const QStringList faults = test::accessibilityFaults(window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
} // namespace quorvelle
