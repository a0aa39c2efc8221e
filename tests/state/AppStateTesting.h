#pragma once

#include "StateTesting.h"
#include "core/plan/Pipeline.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ConvertParameters.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"

#include <QUuid>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace quorvelle {
inline void PrintTo(const RunBlocker& blocker, std::ostream* stream) {
    *stream << "blocker " << int(blocker.kind) << " \"" << blocker.message.toStdString() << "\"";
}
} // namespace quorvelle

namespace quorvelle::test {

// An environment of a test's own: its defaults, Recipe folder, temporary folder and Homebrew places
// (the sandbox's brew, or none), with a short preview pause.
inline AppStateEnvironment testEnvironment(const BrewSandbox* sandbox = nullptr,
                                           std::shared_ptr<UserDefaults> defaults = freshDefaults()) {
    AppStateEnvironment environment;
    environment.defaults = std::move(defaults);
    environment.recipeFolder = makeTempFolder() / "Recipes";
    environment.temporaryFolder = makeTempFolder();
    if (sandbox)
        environment.homebrewCandidates = {sandbox->brewPath()};
    environment.timings.previewPause = std::chrono::milliseconds(20);
    return environment;
}

// Made, with its launch jobs finished: Homebrew looked for, the tools read (Homebrew's and the system's),
// the Recipes listed.
inline std::unique_ptr<AppState> launchedAppState(AppStateEnvironment environment) {
    auto state = std::make_unique<AppState>(std::move(environment));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const ToolState& tools = state->toolState();
            return tools.toolsChecked() && !state->recipeState().summaries().empty();
        },
        30000));
    return state;
}

inline ActionInstance stepOf(const char* kind, const QByteArray& parameters = {}) {
    const QString id = QStringLiteral("com.harvik.quorvelle.action.") + kind;
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(id);
    return {QUuid::createUuid(), id, true, 1,
            parameters.isEmpty() && definition ? definition->defaultParameterData() : parameters};
}

inline ActionInstance convertStep(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return stepOf("convert-image", parameters.encodedData().value());
}

// Files queued, probed and previewed with these steps.
inline void queueAndPreview(AppState& state, const QStringList& paths, const Pipeline& steps) {
    state.pipelineState().setPipeline(steps);
    state.addFiles(paths);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return state.fileQueue().activeIngestCount() == 0 &&
                   !state.previewState().isStale(state.pipelineState().pipeline(), state.fileQueue().files());
        },
        20000));
}

} // namespace quorvelle::test
