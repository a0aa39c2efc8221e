/*
 * Shows a main window with ten steps at a larger font and checks that the step panel grows and
 * that no text measured in it is cut short. The application font is shared by the whole process,
 * so it is changed before the window is built and put back after the inner block has destroyed the
 * window.
 */
#include "ScriptedServices.h"
#include "TextShortfall.h"
#include "UiTesting.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "steps/PlanFixtures.h"
#include "ui/kit/Motion.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/steps/StepPanel.h"
#include "ui/workbench/WorkbenchView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// With text half as large again (15 points, as 10 points at 144 dots per inch), the step panel widens
// so every step's settings keep their words.
TEST(StepPanelLargerText, ThePanelWidensSoEveryStepsTextsShowWhole) {
    // Keeps animations from leaving the panel partway to its final width when it is measured.
    ui::Motion::setReduced(true);
    const QFont pinned = QApplication::font();
    QFont larger = pinned;
    larger.setPointSize(15);
    QApplication::setFont(larger);
    auto state = test::makeAppState();
    state->onboarding().setPresented(false);
    std::vector<ActionInstance> steps;
    for (const char* kind : {"resize-image", "convert-image", "optimize-image", "strip-metadata", "rename",
                             "rotate-pages", "compress-pdf", "pdf-to-text", "convert-video", "convert-audio"})
        steps.push_back(test::makeStep(kind));
    state->pipelineState().setPipeline(Pipeline{std::move(steps)});
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    {
        ui::MainWindowView window(*state, services.services(), windows, mainWindows);
        window.resize(1366, 740);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        auto* panel = window.findChild<ui::StepPanel*>();
        // More than a quarter above the usual width. The multiplication comes first because 5 / 4
        // alone is 1 in whole numbers.
        EXPECT_GT(panel->width(), ui::WorkbenchView::stepPanelWidth * 5 / 4);
        int checked = 0;
        for (const QWidget* widget : panel->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            // A widget for which this gives no value is passed over and not counted.
            const std::optional<test::Shortfall> fit = test::shortfall(*widget);
            if (!fit)
                continue;
            ++checked;
            EXPECT_EQ(fit->missing, 0)
                << '"' << fit->text.toStdString() << "\" in " << widget->metaObject()->className() << ' '
                << widget->objectName().toStdString();
        }
        // Keeps the test from passing on an empty panel, where the loop would find nothing missing
        // because it measured nothing.
        EXPECT_GT(checked, 40);
    }
    QApplication::setFont(pinned);
}

} // namespace
} // namespace quorvelle
