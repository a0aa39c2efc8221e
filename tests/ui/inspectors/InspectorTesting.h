#pragma once

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "core/steps/AnyActionDefinition.h"
#include "state/steps/PipelineState.h"
#include "ui/inspectors/ActionSettingsView.h"
#include "ui/inspectors/StepInspector.h"

#include <QUndoStack>
#include <gtest/gtest.h>

namespace quorvelle::test {

// A real AppState holding one step with the given stored data, its settings view, and a fresh undo
// stack the edits land on.
class InspectorFixture : public ::testing::Test {
public:
    void showStep(const QString& definitionID, const QByteArray& data) {
        ActionInstance step;
        step.id = QUuid::createUuid();
        step.definitionID = definitionID;
        step.parameterData = data;
        state->pipelineState().setPipeline(Pipeline{{step}});
        undo = std::make_unique<QUndoStack>();
        state->pipelineState().setUndoStack(undo.get());
        view = std::make_unique<ui::ActionSettingsView>(*state, step, webLinks);
        view->show();
    }

    const ActionInstance& stored() const { return state->pipelineState().pipeline().actions.front(); }

    template <typename W> W* child(const char* name) const {
        W* widget = view->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // What one edit left behind: the record stored and the single undo entry's title.
    template <typename P> void expectOneEdit(const P& expected) const {
        EXPECT_EQ(P::decodeFromData(stored().parameterData), expected);
        EXPECT_EQ(stored().parameterData, expected.encodedData());
        ASSERT_EQ(undo->count(), 1);
        EXPECT_EQ(undo->text(0), QStringLiteral("Change %1 Settings").arg(displayName()));
    }

    QString displayName() const { return AnyActionDefinition::lookup(stored().definitionID)->displayName; }

    std::unique_ptr<AppState> state = makeAppState();
    std::unique_ptr<QUndoStack> undo;
    RecordingWebLinks webLinks;
    std::unique_ptr<ui::ActionSettingsView> view;
};

} // namespace quorvelle::test
