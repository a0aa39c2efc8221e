#include "state/AppState.h"

#include "StateTesting.h"
#include "core/services/UserDefaults.h"
#include "state/files/FileQueueState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "support/Fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

std::unique_ptr<AppState> makeState(std::shared_ptr<UserDefaults> defaults) {
    AppStateEnvironment environment;
    environment.defaults = std::move(defaults);
    return std::make_unique<AppState>(std::move(environment));
}

TEST(AppState, AnUnfinishedRunShowsTheNoticeOnceAndClearsTheFlag) {
    auto defaults = test::freshDefaults();
    defaults->setValue(AppState::runInProgressKey, true);
    auto first = makeState(defaults);
    EXPECT_TRUE(first->showInterruptedRunNotice());
    EXPECT_EQ(defaults->boolValue(AppState::runInProgressKey), false);
    first.reset();
    EXPECT_FALSE(makeState(test::reopened(*defaults))->showInterruptedRunNotice());
    EXPECT_FALSE(makeState(test::freshDefaults())->showInterruptedRunNotice())
        << "a missing flag reads as false";
}

TEST(AppState, TheWorkingStepsComeBackAndTheEnergySettingSetsTheProbeLimit) {
    auto defaults = test::freshDefaults();
    {
        auto state = makeState(defaults);
        state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
        state->settings().setReduceEnergyUse(true);
    }
    auto state = makeState(test::reopened(*defaults));
    ASSERT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
    EXPECT_EQ(state->fileQueue().maxConcurrentProbes(), 2);
    state->settings().setReduceEnergyUse(false);
    EXPECT_EQ(state->fileQueue().maxConcurrentProbes(), 6);
    state->settings().setReduceEnergyUse(true);
    EXPECT_EQ(state->fileQueue().maxConcurrentProbes(), 2);
}

TEST(AppState, PresentationFieldsTellOnlyOfRealChanges) {
    auto state = makeState(test::freshDefaults());
    QSignalSpy toolSetup(state.get(), &AppState::isToolSetupPresentedChanged);
    QSignalSpy destination(state.get(), &AppState::pendingSwitchDestinationChanged);
    QSignalSpy tab(state.get(), &AppState::libraryWindowTabChanged);
    state->setToolSetupPresented(false);
    state->setToolSetupPresented(true);
    state->setToolSetupPresented(true);
    const QUuid id = QUuid::createUuid();
    state->setPendingSwitchDestination(RecipeSwitchDestination::recipe(id));
    state->setPendingSwitchDestination(RecipeSwitchDestination::recipe(id));
    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(true));
    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(false));
    state->setLibraryWindowTab(LibraryTab::steps);
    EXPECT_EQ(toolSetup.count(), 1);
    EXPECT_EQ(destination.count(), 3);
    EXPECT_EQ(tab.count(), 0);
}

TEST(AppState, OpenedFilesAreSortedIntoRecipeImportsAndTheFileQueue) {
    auto state = makeState(test::freshDefaults());
    const std::filesystem::path folder = test::makeTempFolder();
    const QString image = test::toQString(test::makeImage(folder / "a.png", 8, 8));
    const QString first = test::toQString(folder / "One.quorvellerecipe");
    const QString second = test::toQString(folder / "Two.QuorvelleRecipe");
    state->openURLs({first, image, second});
    EXPECT_EQ(state->externalOpenQueue(), (QStringList{first, second}));
    ASSERT_EVENTUALLY(state->fileQueue().files().size() == 1);
    EXPECT_EQ(state->fileQueue().files()[0].displayName, QStringLiteral("a.png"));
    ASSERT_EVENTUALLY(state->fileQueue().activeIngestCount() == 0);
    state->openURLs({});
    state->addFiles({});
    EXPECT_EQ(state->fileQueue().activeIngestCount(), 0);
}

} // namespace
} // namespace quorvelle
