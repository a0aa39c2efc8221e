#pragma once

#include "PlanFixtures.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "core/plan/ExecutionPlan.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/Motion.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/steps/StepBlock.h"
#include "ui/steps/StepList.h"
#include "ui/steps/StepPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace quorvelle::test {

// A real AppState with the window's undo stack, and the step panel over it, shown at the panel's
// width. Motion is reduced, so every change is in place at once.
class StepViewsTest : public ::testing::Test {
protected:
    StepViewsTest() {
        ui::Motion::setReduced(true);
        state->onboarding().setPresented(false);
        state->pipelineState().setUndoStack(&undoStack);
    }
    ~StepViewsTest() override { panel.reset(); }

    PipelineState& steps() { return state->pipelineState(); }

    // Replaces the steps (no undo entry) and returns them.
    std::vector<ActionInstance> setSteps(std::vector<ActionInstance> actions) {
        steps().setPipeline(Pipeline{actions});
        return actions;
    }
    std::vector<QUuid> order() {
        std::vector<QUuid> ids;
        for (const ActionInstance& action : steps().pipeline().actions)
            ids.push_back(action.id);
        return ids;
    }

    ui::StepPanel& showPanel(QSize size = {280, 600}) {
        panel = std::make_unique<ui::StepPanel>(*state, services.services());
        panel->resize(size);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return *panel;
    }
    ui::StepList& list() { return *panel->stepList(); }
    ui::StepBlock& block(const QUuid& id) {
        ui::StepBlock* found = list().block(id);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Real files queued through the file queue, probed, and the preview published for them.
    void queue(const std::vector<std::filesystem::path>& files) {
        state->fileQueue().ingest(files);
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->fileQueue().activeIngestCount() == 0; }, 20000));
        waitForPreview();
    }
    void waitForPreview() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !state->previewState().isStale(steps().pipeline(), state->fileQueue().files()); },
            20000));
    }
    std::filesystem::path image(const char* name) { return makeImage(folder / name); }

    // A run of nothing: running from the call until the next turns of the event loop.
    void startEmptyRun() { state->runState().start(ExecutionPlan{}, {}, {}, 1); }
    void waitForRunEnd() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !state->runState().phase().is(RunState::Phase::Kind::running); }, 20000));
    }

    // A hand-made mouse event at a point of the step list, delivered to the widget.
    static void sendMouse(QWidget& receiver, QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
        const QPointF local = receiver.mapFromGlobal(global);
        QMouseEvent event(type, local, local, global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&receiver, &event);
    }
    QPointF inList(double x, double y) { return list().mapToGlobal(QPointF(x, y)); }

    std::filesystem::path folder = makeTempFolder();
    std::unique_ptr<AppState> state = makeAppState();
    ScriptedServices services;
    QUndoStack undoStack;
    ui::LibraryPresenter* library = &ui::LibraryPresenter::of(*state);
    std::unique_ptr<ui::StepPanel> panel;
};

} // namespace quorvelle::test
