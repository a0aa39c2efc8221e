/*
 * Checks what an AppState holds the moment it is constructed, what its launch jobs add later, and
 * how runs, metadata reads and update relaunches react to changes. Where the first moment matters,
 * a test constructs AppState directly and looks before any events are processed; the others start
 * from launchedAppState. Settings passed on through reopened defaults play the part of an earlier
 * session. A watched runner records the arguments of each process, which lets tests count metadata
 * reads exactly.
 */
#include "AppStateTesting.h"
#include "WatchedRunner.h"
#include "core/steps/RenameParameters.h"
#include "core/text/JsonValues.h"
#include "recipes/BuiltInRecipes.h"
#include "state/metadata/MetadataProbeState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/update/UpdaterService.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

namespace fs = std::filesystem;

// Only the ExifTool runs of a watched runner.
int exifToolRuns(const WatchedRunner& runner) {
    int runs = 0;
    // These runs are recognised by "-json" as their first argument. value(0) gives an empty string
    // for a run without arguments, which then isn't counted.
    for (const QStringList& arguments : runner.arguments())
        runs += arguments.value(0) == "-json" ? 1 : 0;
    return runs;
}

TEST(AppStateLaunch, TheFirstStateIsThereBeforeTheLaunchJobsFinish) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const BrewSandbox sandbox({"imagemagick"});
    const auto defaults = freshDefaults();
    const Recipe builtIn = BuiltInRecipes::all().front();
    {
        // Plays the earlier session. The block ends this state before the next one reads the same
        // defaults, and save puts the step into them without waiting for a later write.
        AppState earlier(testEnvironment(nullptr, defaults));
        earlier.pipelineState().setPipeline({{stepOf("rename")}});
        earlier.pipelineState().save();
    }
    // The earlier session loaded no recipe, so the id is written by hand for the launch to find.
    defaults->setValue(RecipeState::loadedRecipeIDKey, uuidText(builtIn.id));

    // No events are processed between here and the first waiting check, so results that the launch
    // jobs deliver through the event loop can't have arrived yet.
    AppState state(testEnvironment(&sandbox, reopened(*defaults)));
    // At once: the steps of the last session, the first plan asked for, nothing of the jobs yet.
    ASSERT_EQ(state.pipelineState().pipeline().actions.size(), 1u);
    EXPECT_TRUE(state.previewState().isComputing());
    EXPECT_FALSE(state.toolState().homebrewChecked());
    EXPECT_TRUE(state.recipeState().summaries().empty());
    EXPECT_FALSE(state.recipeState().loadedRecipe().has_value());
    EXPECT_EQ(state.comparePreview().phase(), ComparePreview::Phase::noSelection());
    EXPECT_FALSE(state.updater().isConfigured());
    // The test environment sets neither of the two updater entries, and the note names both of
    // them.
    EXPECT_EQ(state.updater().configurationNote(),
              "No update feed URL is configured. No EdDSA public key for update signatures is configured.");
    EXPECT_EQ(state.outputPolicy().outputFolderName, "Quorvelle Output");
    EXPECT_TRUE(state.outputPolicy().keepOriginals);

    // Then Homebrew and the tools, the Recipe list and the Recipe loaded last.
    EXPECT_EVENTUALLY(state.toolState().isInstalled(ToolID::imageMagick));
    EXPECT_TRUE(state.toolState().hasHomebrew());
    EXPECT_EVENTUALLY(state.recipeState().loadedRecipe().has_value());
    EXPECT_EQ(state.recipeState().loadedRecipe()->id, builtIn.id);
    // The list may hold more than the built-in recipes, so only a lower bound is checked.
    EXPECT_GE(state.recipeState().summaries().size(), BuiltInRecipes::all().size());
    EXPECT_EQ(state.pipelineState().pipeline().actions.size(), 1u) << "the restore keeps the working steps";
}

// A stored list far past what a Recipe may hold (10,000 steps, also with an unreadable one past the
// limit) comes back as its first 100 steps, in order, with a log line saying what was dropped.
TEST(AppStateLaunch, AStoredStepListPastTheRecipeLimitKeepsItsFirstSteps) {
    // The two kinds alternate, with resize at even and rename at odd positions, so steps that were
    // dropped or swapped near the start would show.
    Pipeline stored;
    for (int index = 0; index < 10'000; ++index)
        stored.actions.push_back(stepOf(index % 2 ? "rename" : "resize-image"));
    for (const bool unreadableLast : {false, true}) {
        SCOPED_TRACE(unreadableLast ? "an unreadable step past the limit" : "every step readable");
        QJsonObject json = stored.toJson();
        if (unreadableLast) {
            QJsonArray steps = json.value("actions").toArray();
            // Replaces step 9,999, counted from zero, with an object that can't be read as a step.
            // Since it lies far behind the first 100, it must not make the whole list fail to
            // load.
            steps.replace(steps.size() - 1, QJsonObject{{"id", "not a step"}});
            json.insert("actions", steps);
        }
        // Each pass gets its own defaults, so the second can't pick up what the first one stored.
        const auto defaults = freshDefaults();
        defaults->setValue(PipelineState::pipelineKey,
                           QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));

        // The capture has to exist before the state, because the stored steps are read and the
        // line is logged while the state is being constructed.
        const LogCapture log(QStringLiteral("com.harvik.Quorvelle.App"));
        AppState state(testEnvironment(nullptr, reopened(*defaults)));
        const std::vector<ActionInstance>& loaded = state.pipelineState().pipeline().actions;
        ASSERT_EQ(loaded.size(), 100u);
        // The end is given for the loaded steps only, so exactly those 100 are compared with the
        // start of the longer stored list.
        EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), stored.actions.begin()));
        EXPECT_TRUE(log.lines().contains("Stored step list has 10000 steps; kept the first 100"))
            << log.lines().join(" | ").toStdString();
    }
}

// Two edits made without returning to the event loop must count as one change: one reset of the
// finished run and one new plan.
TEST(AppStateLaunch, EditsInOneTurnResetAFinishedRunAndAskForOnePlan) {
    QUORVELLE_REQUIRE_TOOL("magick");
    auto state = launchedAppState(testEnvironment());
    RenameParameters prefix;
    prefix.operation = RenameOperation::prepend;
    prefix.prependText = "new-";
    queueAndPreview(*state, {toQString(makeImage(makeTempFolder() / "a.png"))},
                    {{stepOf("rename", prefix.encodedData().value())}});
    state->requestRun();
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
    ASSERT_FALSE(state->runState().fileStates().isEmpty());

    // The spy starts after the run has finished, so it doesn't see the phase changes of the run
    // itself and counts just the reset.
    QSignalSpy resets(&state->runState(), &RunState::phaseChanged);
    const quint64 generation = state->previewState().generation();
    prefix.prependText = "newer-";
    state->pipelineState().setPipeline({{stepOf("rename", prefix.encodedData().value())}});
    prefix.prependText = "newest-";
    state->pipelineState().setPipeline({{stepOf("rename", prefix.encodedData().value())}});
    // Waits for the first new plan request, then processes events once more so that a second
    // request would have the chance to show. With both edits joined, the generation goes up by
    // exactly one.
    EXPECT_EVENTUALLY(state->previewState().generation() > generation);
    QCoreApplication::processEvents();
    EXPECT_EQ(state->previewState().generation(), generation + 1);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::idle));
    EXPECT_TRUE(state->runState().fileStates().isEmpty());
}

TEST(AppStateLaunch, AStripStepReadsTheImagesMetadataWhileItIsOn) {
    for (const char* tool : {"magick", "exiftool"})
        QUORVELLE_REQUIRE_TOOL(tool);
    const BrewSandbox sandbox({"exiftool"});
    const fs::path folder = makeTempFolder();
    const QStringList images{toQString(makeImage(folder / "a.jpg")), toQString(makeImage(folder / "b.png"))};
    // Shared between the test and the environment, so the counts can still be read while the state
    // uses the runner.
    auto runner = std::make_shared<WatchedRunner>();
    AppStateEnvironment environment = testEnvironment(&sandbox);
    environment.runner = runner;
    auto state = launchedAppState(std::move(environment));
    queueAndPreview(*state, images, {{convertStep(OutputImageFormat::webp)}});
    // Converting alone doesn't ask for metadata, so the count starts from zero.
    EXPECT_EQ(exifToolRuns(*runner), 0);

    // Two strip steps read each image once.
    state->pipelineState().setPipeline({{stepOf("strip-metadata"), stepOf("strip-metadata")}});
    // Both conditions are needed: the summaries must be there and no further read may be under way
    // when the runs are counted. Two steps and two images give two runs, not four.
    EXPECT_EVENTUALLY(state->metadataProbe().summaries().size() == 2 && !state->metadataProbe().isProbing());
    EXPECT_EQ(exifToolRuns(*runner), 2);

    // Switched off: the probe is cancelled at the next preview request; what is known stays.
    Pipeline off = state->pipelineState().pipeline();
    // The steps stay in the list and are just switched off, which must count the same as having no
    // strip step when it comes to probing.
    for (ActionInstance& step : off.actions)
        step.isEnabled = false;
    state->pipelineState().setPipeline(off);
    // Waits until the preview matches the switched-off steps, as the probe is updated with that
    // request and not directly by the edit.
    EXPECT_EVENTUALLY(
        !state->previewState().isStale(state->pipelineState().pipeline(), state->fileQueue().files()));
    EXPECT_FALSE(state->metadataProbe().isProbing());
    EXPECT_EQ(state->metadataProbe().summaries().size(), 2);
}

// A folder added under a strip step changes the queue at every batch and every probed file; the
// reads under way go on through those changes, so each image is read once.
TEST(AppStateLaunch, AFolderAddedUnderAStripStepReadsEachImageOnce) {
    for (const char* tool : {"magick", "exiftool"})
        QUORVELLE_REQUIRE_TOOL(tool);
    const BrewSandbox sandbox({"exiftool"});
    const fs::path folder = makeTempFolder() / "photos";
    fs::create_directories(folder);
    const fs::path first = makeImage(folder / "img-000.png", 16, 12);
    constexpr int count = 130; // two full batches of the folder and a short one
    // Copies are made from number 1 on, as img-000.png is the original. Numbers are padded to
    // three digits, so 7 becomes img-007.png.
    for (int i = 1; i < count; ++i)
        fs::copy_file(first, folder / QString("img-%1.png").arg(i, 3, 10, QChar('0')).toStdString());
    auto runner = std::make_shared<WatchedRunner>();
    AppStateEnvironment environment = testEnvironment(&sandbox);
    environment.runner = runner;
    auto state = launchedAppState(std::move(environment));
    state->pipelineState().setPipeline({{stepOf("strip-metadata")}});
    state->addFiles({toQString(folder)});
    // An idle queue and an idle probe could also be seen before the reads have begun, so the full
    // number of summaries is required as well. The limit is a minute because 130 images mean 130
    // separate ExifTool runs.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return state->fileQueue().activeIngestCount() == 0 && !state->metadataProbe().isProbing() &&
                   state->metadataProbe().summaries().size() == count;
        },
        60000));
    // A probe that started over whenever the queue changed would read some images again and push
    // the count above 130.
    EXPECT_EQ(exifToolRuns(*runner), count);
}

TEST(AppStateLaunch, WithoutExifToolTheProbeIsAskedWithNoExecutable) {
    QUORVELLE_REQUIRE_TOOL("magick");
    auto runner = std::make_shared<WatchedRunner>();
    // No sandbox is passed, so the state finds no ExifTool. The strip step still gets its preview,
    // and the probe ends without summaries and without starting a process.
    AppStateEnvironment environment = testEnvironment();
    environment.runner = runner;
    auto state = launchedAppState(std::move(environment));
    queueAndPreview(*state, {toQString(makeImage(makeTempFolder() / "a.jpg"))}, {{stepOf("strip-metadata")}});
    EXPECT_TRUE(state->metadataProbe().summaries().isEmpty());
    EXPECT_FALSE(state->metadataProbe().isProbing());
    EXPECT_EQ(exifToolRuns(*runner), 0);
}

TEST(AppStateLaunch, ExifToolInstalledLaterReadsTheMetadataWithoutAnotherEdit) {
    for (const char* tool : {"magick", "exiftool"})
        QUORVELLE_REQUIRE_TOOL(tool);
    // Starts with no formulas installed, so the first preview has to go without metadata.
    const BrewSandbox sandbox;
    auto state = launchedAppState(testEnvironment(&sandbox));
    queueAndPreview(*state, {toQString(makeImage(makeTempFolder() / "a.jpg"))}, {{stepOf("strip-metadata")}});
    EXPECT_TRUE(state->metadataProbe().summaries().isEmpty());
    // Neither the steps nor the queue change after this, so the summary can only come from the
    // state noticing the new tool.
    state->toolState().install(ToolID::exifTool);
    EXPECT_EVENTUALLY(state->metadataProbe().summaries().size() == 1);
}

// A framework that hands the application its relaunch.
struct RelaunchingFramework {
    // Does nothing on its own, since the test talks to the delegate directly and needs a
    // controller only to hand back.
    struct Controller final : UpdateController {
        void checkForUpdates() override {}
        bool automaticallyChecksForUpdates() const override { return false; }
        void setAutomaticallyChecksForUpdates(bool) override {}
    };
    // Not owned, and null until the state calls the factory. It must not be used after the state
    // is gone.
    UpdaterDelegate* updater = nullptr;
    UpdateControllerFactory factory() {
        // The lambda keeps a pointer to this object, so the framework has to outlive the making of
        // the controller. The test declares it before the state for that reason.
        return [this](UpdaterDelegate& delegate, UpdateUserDriverDelegate&) {
            updater = &delegate;
            return std::make_unique<Controller>();
        };
    }
};

TEST(AppStateLaunch, AnUpdatesRelaunchWaitsForToolWorkToEnd) {
    const BrewSandbox sandbox;
    // The install doesn't end by itself, so the tool operation stays active until the test stops
    // it.
    sandbox.setControl({{"hang", QJsonArray{"install"}}});
    RelaunchingFramework framework;
    AppStateEnvironment environment = testEnvironment(&sandbox);
    // Both the feed URL and the key are given so that the updater counts as configured and calls
    // the factory.
    environment.bundle = {{BundleKeys::updateFeedURL, "https://updates.example.com/feed.xml"},
                          {BundleKeys::updatePublicKey, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="}};
    environment.makeUpdateController = framework.factory();
    auto state = launchedAppState(std::move(environment));
    ASSERT_TRUE(state->updater().isConfigured());
    ASSERT_NE(framework.updater, nullptr);

    int relaunches = 0;
    // False lets the framework relaunch by itself, so this callback isn't called: the counter is
    // still 0 a few lines on.
    EXPECT_FALSE(framework.updater->shouldPostponeRelaunch([&] { ++relaunches; })) << "nothing under way";
    state->toolState().install(ToolID::qpdf);
    ASSERT_EVENTUALLY(state->toolState().isOperationActive());
    // True means that the relaunch has to wait. The callback is kept and called once the tool
    // operation has ended.
    EXPECT_TRUE(framework.updater->shouldPostponeRelaunch([&] { ++relaunches; }));
    EXPECT_EQ(relaunches, 0);
    // Ending the operation is what sets off the waiting relaunch, even though the install was
    // stopped and didn't complete.
    state->toolState().stopOperation();
    EXPECT_EVENTUALLY(relaunches == 1);
}

} // namespace
} // namespace quorvelle::test
