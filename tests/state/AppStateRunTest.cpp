/*
 * Follows a batch from queued files and steps to its finished run. runBlocker names what holds a
 * run back, and requestRun starts the run, offers an install, asks for confirmation or does
 * nothing. The environment decides where tools come from: a sandboxed Homebrew or the folders of
 * the system search. Several blockers can hold at once, so some tests overlap two of them to see
 * which sentence wins. Previews, installs and runs finish on the event loop, so a state that shows
 * only briefly must be checked before the next wait.
 */
#include "AppStateTesting.h"
#include "core/steps/ConvertVideoParameters.h"
#include "core/text/PathNames.h"
#include "recipes/OpenedRecipe.h"
#include "recipes/Recipe.h"
#include "state/compare/ComparePreview.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

namespace fs = std::filesystem;
using Kind = RunBlocker::Kind;

// Given to a sandbox when no tool should be missing; tests about missing tools pass a shorter list
// or none.
const QStringList everyFormula{"imagemagick", "exiftool", "jpegoptim", "oxipng",  "mozjpeg",
                               "qpdf",        "poppler",  "ffmpeg",    "jpeg-xl", "gifski"};

class AppStateRun : public ::testing::Test {
protected:
    fs::path folder = makeTempFolder();

    // Runs before each test body, as the tests work with real images, clips and conversions.
    void SetUp() override {
        for (const char* tool : {"magick", "exiftool", "cjpeg", "ffmpeg"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    QString image(const char* name, int width = 32, int height = 24) {
        return toQString(makeImage(folder / name, width, height));
    }

    static std::optional<RunBlocker> blockerOf(const AppState& state) { return state.runBlocker(); }

    // An os-release file of that text, for the system search.
    QString osRelease(const QByteArray& text) {
        // The file object closes, and so flushes, when the function returns; just the path is
        // handed on.
        QFile file(toQString(folder / "os-release"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }
};

TEST_F(AppStateRun, SaysWhyNothingWouldBeProduced) {
    // Declared before the state, which is therefore destroyed first and never outlives the sandbox
    // its environment points to.
    const BrewSandbox sandbox(everyFormula);
    auto state = launchedAppState(testEnvironment(&sandbox));
    ActionInstance off = convertStep(OutputImageFormat::png);
    // A pipeline whose only step is off gets the same sentence as one without steps.
    off.isEnabled = false;
    const struct {
        const char* name;
        QStringList files;
        Pipeline steps;
        const char* message;
    } cases[] = {
        {"no files", {}, {{convertStep(OutputImageFormat::png)}}, "Add files to get started."},
        {"every step off",
         {image("a.jpg")},
         {{off}},
         "Pick a Recipe or add a step to choose what happens to these files."},
        {"no step applies",
         {image("b.jpg")},
         {{stepOf("compress-pdf")}},
         "None of these files can be processed by the current steps."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one state; files left from the row before would change what the next one
        // reports.
        state->fileQueue().clear();
        queueAndPreview(*state, row.files, row.steps);
        EXPECT_EQ(blockerOf(*state), (RunBlocker{Kind::notRunnable, row.message, {}}));
    }

    // Within the pause after an edit, the plan on screen is not the one that would run.
    state->pipelineState().setPipeline({{convertStep(OutputImageFormat::webp)}});
    EXPECT_EQ(blockerOf(*state), (RunBlocker{Kind::busy, "Updating the preview\u2026", {}}));
    EXPECT_EVENTUALLY(!blockerOf(*state));

    // Files still being added come before everything but work on the tools.
    state->addFiles({toQString(folder)});
    EXPECT_EQ(blockerOf(*state), (RunBlocker{Kind::busy, "Files are still being added.", {}}));
    // Lets the adding finish, so that none is under way when the state is destroyed.
    ASSERT_EVENTUALLY(state->fileQueue().activeIngestCount() == 0);
}

TEST_F(AppStateRun, AnImportUnderWayHoldsTheRunAfterFilesBeingAdded) {
    const BrewSandbox sandbox(everyFormula);
    auto state = launchedAppState(testEnvironment(&sandbox));
    queueAndPreview(*state, {image("a.jpg")}, {{convertStep(OutputImageFormat::png)}});
    // Nothing blocks yet, so the blocker seen below comes from the import alone.
    ASSERT_EQ(blockerOf(*state), std::nullopt);

    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = "Imported";
    recipe.createdAt = recipe.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    OpenedRecipe opened;
    opened.recipe = recipe;
    state->recipeState().commitImport(opened, RecipeImportResolution::importAsCopy);
    // Has to be read before events are processed again, because the import may finish then.
    ASSERT_TRUE(state->recipeState().isImporting());
    EXPECT_EQ(blockerOf(*state), (RunBlocker{Kind::busy, "A Recipe is being imported.", {}}));
    // Now both conditions hold at once, and the sentence about files wins over the one about the
    // import.
    state->addFiles({image("b.jpg")});
    EXPECT_EQ(blockerOf(*state), (RunBlocker{Kind::busy, "Files are still being added.", {}}));
    ASSERT_EVENTUALLY(!state->recipeState().isImporting() && state->fileQueue().activeIngestCount() == 0);
}

TEST_F(AppStateRun, FilesOpenedDuringARunAreRefusedWithOneBeepButRecipesAreNot) {
    const BrewSandbox sandbox(everyFormula);
    // Declared before the state because the beep callback keeps a reference to it.
    int beeps = 0;
    AppStateEnvironment environment = testEnvironment(&sandbox);
    environment.beep = [&beeps] { ++beeps; };
    auto state = launchedAppState(std::move(environment));
    // A large image keeps the run going while the files below are opened.
    queueAndPreview(*state, {image("big.png", 2400, 1800)}, {{convertStep(OutputImageFormat::tiff)}});
    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = "Opened";
    recipe.createdAt = recipe.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    const QString recipeFile = toQString(folder / "Opened.quorvellerecipe");
    QFile file(recipeFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeRecipeDocument(recipe));
    // Closed now so that the whole document is on disk before openURLs is given its path.
    file.close();

    state->startRun();
    ASSERT_TRUE(state->runState().phase().is(RunState::Phase::Kind::running));
    // Two images around one Recipe file: the images are refused together with one beep, and the
    // Recipe still gets through.
    state->openURLs({image("x.png"), recipeFile, image("y.png")});
    EXPECT_EQ(beeps, 1);
    state->openURLs({recipeFile});
    EXPECT_EQ(beeps, 1) << "Recipe files alone are never refused";
    EXPECT_EQ(state->fileQueue().activeIngestCount(), 0);
    EXPECT_EVENTUALLY(state->pendingImport().has_value());
    // The Recipe file was opened twice, yet the queue holds its path once.
    EXPECT_EQ(state->externalOpenQueue(), QStringList{recipeFile});
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
    // Still just big.png: neither refused image was kept back and added after the run.
    EXPECT_EQ(state->fileQueue().files().size(), 1u);
}

TEST_F(AppStateRun, NamesTheMissingToolsAndWhetherHomebrewCanInstallThem) {
    const QStringList files{image("a.jpg")};
    // Turning a JPEG into a PNG needs ImageMagick and stripping metadata needs ExifTool. The first
    // sandbox has neither.
    const Pipeline steps{{convertStep(OutputImageFormat::png), stepOf("strip-metadata")}};
    {
        const BrewSandbox sandbox({"oxipng"});
        auto state = launchedAppState(testEnvironment(&sandbox));
        queueAndPreview(*state, files, steps);
        const auto blocker = blockerOf(*state);
        ASSERT_TRUE(blocker.has_value());
        // The tools are not in step order: ExifTool comes first although the convert step does.
        // The step names offered with the install do follow the pipeline.
        EXPECT_EQ(*blocker, (RunBlocker{Kind::needsTools,
                                        "ExifTool and ImageMagick will be installed first",
                                        {ToolID::exifTool, ToolID::imageMagick}}));

        // Run offers the install, with the steps that need those tools.
        state->requestRun();
        ASSERT_TRUE(state->installFlow().request().has_value());
        EXPECT_EQ(state->installFlow().request()->tools,
                  (std::vector{ToolID::exifTool, ToolID::imageMagick}));
        EXPECT_EQ(state->installFlow().request()->stepNames,
                  (QStringList{"Convert Image", "Strip Metadata"}));
        EXPECT_FALSE(state->runState().phase().is(RunState::Phase::Kind::running));
    }
    {
        // Without a sandbox there is no Homebrew: the same tools are missing, but the kind changes
        // and Run has no install to offer.
        auto state = launchedAppState(testEnvironment());
        queueAndPreview(*state, files, steps);
        EXPECT_EQ(blockerOf(*state),
                  (RunBlocker{Kind::needsHomebrew,
                              "ExifTool and ImageMagick need Homebrew, which wasn't found.",
                              {ToolID::exifTool, ToolID::imageMagick}}));
        queueAndPreview(*state, {toQString(makeClip(folder / "clip.mp4", 0.3))}, {{stepOf("convert-video")}});
        // With a single missing tool the verb is singular: "needs" instead of "need".
        EXPECT_EQ(blockerOf(*state)->message, "FFmpeg needs Homebrew, which wasn't found.");
        state->requestRun();
        EXPECT_FALSE(state->installFlow().request().has_value());
    }
}

// Homebrew is found but its answer about the tools is still awaited: nothing is known to be missing yet,
// so Run waits instead of offering to install FFmpeg, and offers it once the answer says so.
TEST_F(AppStateRun, WaitsForTheToolsToBeCheckedBeforeOfferingAnInstall) {
    const BrewSandbox sandbox;
    // Holds back the answer to brew info until releaseHeld, which keeps the state between
    // "Homebrew found" and "tools checked".
    sandbox.setControl(QJsonObject{{"hold", QJsonArray{"info"}}});
    // Built directly and not by launchedAppState, so that the state can be watched while the check
    // is still held.
    AppState state(testEnvironment(&sandbox));
    ASSERT_EVENTUALLY(state.toolState().hasHomebrew());
    queueAndPreview(state, {toQString(makeClip(folder / "clip.mp4", 0.3))}, {{stepOf("convert-video")}});
    // Guards the test itself: if the check were already done, the blocker below would be a
    // different one.
    ASSERT_FALSE(state.toolState().toolsChecked());
    EXPECT_EQ(blockerOf(state), (RunBlocker{Kind::busy, "Checking which tools are installed\u2026", {}}));
    state.requestRun();
    EXPECT_FALSE(state.installFlow().request().has_value());

    // The same files and steps now lead to an offer, so it was the missing answer alone that held
    // it back.
    sandbox.releaseHeld();
    ASSERT_EVENTUALLY(state.toolState().toolsChecked());
    EXPECT_EQ(blockerOf(state),
              (RunBlocker{Kind::needsTools, "FFmpeg will be installed first", {ToolID::ffmpeg}}));
    state.requestRun();
    EXPECT_TRUE(state.installFlow().request().has_value());
}

// Without Homebrew the sentence says how to get what is missing on this system; Run offers no install.
TEST_F(AppStateRun, WithoutHomebrewNamesTheMissingToolsAndTheDistributionsCommand) {
    AppStateEnvironment environment = testEnvironment();
    // The distribution named here decides the command in the sentence, in this case apt.
    environment.systemToolSearch.osReleasePath = osRelease("ID=ubuntu\nID_LIKE=debian\n");
    // Searching one folder alone hides the ExifTool and ImageMagick that are installed elsewhere
    // on the machine.
    environment.systemToolSearch.folders = {systemToolFolders().back()}; // MozJPEG, oxipng, gifski
    auto state = launchedAppState(std::move(environment));

    queueAndPreview(*state, {image("a.jpg")},
                    {{convertStep(OutputImageFormat::png), stepOf("strip-metadata")}});
    // The kind stays needsHomebrew though the sentence no longer mentions Homebrew. The command
    // uses package names, which can differ from the tool's: ExifTool is libimage-exiftool-perl.
    EXPECT_EQ(blockerOf(*state),
              (RunBlocker{Kind::needsHomebrew,
                          "ExifTool and ImageMagick aren't installed. Install them with sudo apt "
                          "install libimage-exiftool-perl imagemagick",
                          {ToolID::exifTool, ToolID::imageMagick}}));
    state->requestRun();
    EXPECT_FALSE(state->installFlow().request().has_value());
    EXPECT_FALSE(state->runState().phase().is(RunState::Phase::Kind::running));

    // A tool the engine lacks after all is named as the tool, not as a Homebrew formula.
    queueAndPreview(*state, {}, {{convertStep(OutputImageFormat::jpeg)}});
    // Kept as a copy, so its id stays usable for the selection whatever happens to the preview.
    const PlannedFile planned = state->previewState().plan().files.at(0);
    EXPECT_FALSE(state->makeTrialEngine(planned).toolsFromHomebrew);
    // The comparison does not promise that Run installs it.
    state->fileQueue().setSelection({planned.id()});
    state->showSelectionInComparison();
    // Read without waiting: a missing tool is known before any trial starts, so the comparison is
    // unavailable at once.
    EXPECT_EQ(state->comparePreview().phase(),
              ComparePreview::Phase::unavailable(
                  "Tool Not Installed", "ImageMagick isn't installed. Tool Setup shows how to get it."));
    state->comparePreview().stop();
}

// On the system route the run's engine names a missing tool as the tool.
TEST_F(AppStateRun, OnTheSystemRouteTheRunNamesAMissingToolAsTheTool) {
    AppStateEnvironment environment = testEnvironment();
    environment.systemToolSearch.osReleasePath = osRelease("ID=debian\n");
    environment.systemToolSearch.folders = systemToolFolders();
    auto state = launchedAppState(std::move(environment));
    // With confirmation off, requestRun goes straight to the run even if the plan has warnings.
    state->settings().setConfirmRunsWithWarnings(false);
    queueAndPreview(*state, {image("a.png")}, {{convertStep(OutputImageFormat::jpeg)}});
    ASSERT_EQ(blockerOf(*state), std::nullopt);
    state->requestRun();
    ASSERT_TRUE(state->runState().phase().is(RunState::Phase::Kind::running));
    // Records which route the tools came by; it is set as soon as the run has started.
    EXPECT_FALSE(state->runState().lastToolsFromHomebrew());
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
}

// No Homebrew: the tools the system has run the batch, by their absolute paths.
TEST_F(AppStateRun, RunsOverTheSystemsToolsWithoutHomebrew) {
    for (const char* tool : {"magick", "exiftool", "cjpeg"})
        QUORVELLE_REQUIRE_TOOL(tool);
    AppStateEnvironment environment = testEnvironment();
    environment.systemToolSearch.folders = systemToolFolders();
    auto state = launchedAppState(std::move(environment));
    // Makes sure that the tools used below can only be the system's.
    ASSERT_FALSE(state->toolState().hasHomebrew());
    state->settings().setConfirmRunsWithWarnings(false);
    queueAndPreview(*state, {image("a.png"), image("b.png", 40, 30)},
                    {{convertStep(OutputImageFormat::jpeg), stepOf("strip-metadata")}});
    ASSERT_EQ(blockerOf(*state), std::nullopt);

    state->requestRun();
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));

    EXPECT_EQ(state->runState().phase().summary.completed, 2);
    const auto& executables = state->runState().lastToolExecutables();
    // On Debian systems ImageMagick 6 is installed under this name, so the search has to accept it
    // for the tool called magick elsewhere.
    EXPECT_EQ(executables.at(ToolID::imageMagick), "/usr/bin/convert-im6.q16");
    EXPECT_EQ(executables.at(ToolID::exifTool), "/usr/bin/exiftool");
    // Outputs go into a folder beside their sources. Sorting by name makes the comparison
    // independent of which file finished first.
    const QStringList outputs =
        QDir(toQString(folder / "Quorvelle Output")).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    EXPECT_EQ(outputs, (QStringList{"a.jpg", "b.jpg"}));
}

// Linux names are bytes: an output is named after the source's, not after the U+FFFD the window shows.
TEST_F(AppStateRun, AnOutputKeepsTheBytesOfASourceNameThatIsNotUTF8) {
    AppStateEnvironment environment = testEnvironment();
    environment.systemToolSearch.folders = systemToolFolders();
    auto state = launchedAppState(std::move(environment));
    state->settings().setConfirmRunsWithWarnings(false);
    // The bytes ff and fe never occur in UTF-8, and e9 would need two continuation bytes after it.
    // A hex escape runs on to the first character that is no hex digit, so the "-" and "." after
    // the escapes also end them.
    const fs::path source = folder / std::string("bad-\xff\xfe-\xe9.jpg");
    fs::rename(makeImage(folder / "a.jpg", 32, 24), source);
    // Passed through keyText, not toQString as elsewhere, because the exact bytes must survive the
    // way into the queue.
    queueAndPreview(*state, {keyText(source)}, {{convertStep(OutputImageFormat::png)}});
    ASSERT_EQ(state->previewState().plan().outputFileCount(), 1);

    state->requestRun();
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
    EXPECT_EQ(state->runState().phase().summary.completed, 1);
    // Read as native strings, which are plain bytes on Linux; decoded text could hide a changed
    // byte.
    std::vector<std::string> outputs;
    for (const auto& entry : fs::directory_iterator(folder / "Quorvelle Output"))
        outputs.push_back(entry.path().filename().native());
    EXPECT_EQ(outputs, std::vector<std::string>{"bad-\xff\xfe-\xe9.png"});
}

TEST_F(AppStateRun, NamesTheFirstFormatTheInstalledImageMagickCannotWrite) {
    const BrewSandbox sandbox(everyFormula);
    // This build of ImageMagick lists neither HEIC nor WebP as a format it writes.
    fs::path magick;
    // The folder under Cellar/imagemagick is named after the version, so it is looked up instead
    // of spelled out.
    for (const auto& keg :
         fs::directory_iterator(fs::path(sandbox.prefix().toStdString()) / "Cellar/imagemagick"))
        magick = keg.path() / "bin/magick";
    ASSERT_FALSE(magick.empty());
    // Removed first, so that the wrapper becomes a new file and is not written through a link that
    // may stand there.
    fs::remove(magick);
    QFile wrapper(toQString(magick));
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    // Just the format list is altered; other calls go to the real program unchanged. The pattern
    // is tied to the start of the line: one beginning with "WEBP* " is dropped, while one
    // beginning with AVIF stays even if HEIC appears later in it. The AVIF check at the end
    // depends on that.
    wrapper.write("#!/bin/sh\n"
                  "if [ \"$1\" = -list ] && [ \"$2\" = format ]; then\n"
                  "  /usr/bin/convert-im6.q16 -list format | grep -v -E '^ *(HEIC|WEBP)[*]? '\n"
                  "  exit 0\n"
                  "fi\n"
                  "exec /usr/bin/convert-im6.q16 \"$@\"\n");
    wrapper.close();
    // A file made by QFile is not executable, and the probe has to be able to run it.
    fs::permissions(magick, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // Launched after the wrapper is in place, because the formats are probed at launch.
    auto state = launchedAppState(testEnvironment(&sandbox));
    ASSERT_TRUE(state->toolState().magickCapabilities().has_value());

    queueAndPreview(*state, {image("a.png"), image("b.jpg")}, {{convertStep(OutputImageFormat::webp)}});
    EXPECT_EQ(blockerOf(*state),
              (RunBlocker{Kind::notRunnable, "The installed ImageMagick build can't write WebP.", {}}));
    // An empty file list leaves the queued files as they are and changes the steps alone.
    queueAndPreview(*state, {}, {{convertStep(OutputImageFormat::heic)}});
    EXPECT_EQ(blockerOf(*state)->message, "The installed ImageMagick build can't write HEIC.");
    queueAndPreview(*state, {}, {{convertStep(OutputImageFormat::avif)}});
    EXPECT_EQ(blockerOf(*state), std::nullopt);
}

TEST_F(AppStateRun, StartsWithTheToolsExecutablesVersionsAndConcurrency) {
    const BrewSandbox sandbox(everyFormula);
    AppStateEnvironment environment = testEnvironment(&sandbox);
    // Six processors give a concurrency of three, which is checked once the run has started.
    environment.processorCount = [] { return 6; };
    auto state = launchedAppState(std::move(environment));
    state->settings().setConfirmRunsWithWarnings(false);
    queueAndPreview(*state, {image("a.png"), image("b.png"), image("c.png")},
                    {{convertStep(OutputImageFormat::jpeg)}});
    ASSERT_EQ(blockerOf(*state), std::nullopt);

    state->requestRun();
    ASSERT_TRUE(state->runState().phase().is(RunState::Phase::Kind::running));
    // Read before the next wait, while the run is certainly under way.
    EXPECT_EQ(blockerOf(*state), (RunBlocker{Kind::busy, "A run is already in progress.", {}}));
    EXPECT_EQ(state->runState().lastConcurrency(), 3);
    EXPECT_TRUE(state->runState().lastToolsFromHomebrew());
    const auto& executables = state->runState().lastToolExecutables();
    // The run is given the tools its plan uses, not the whole list that is installed.
    EXPECT_EQ(executables.size(), 2u); // ImageMagick and MozJPEG
    EXPECT_EQ(executables.at(ToolID::imageMagick), state->toolState().executableURL(ToolID::imageMagick));
    EXPECT_EQ(executables.at(ToolID::mozJPEG), state->toolState().executableURL(ToolID::mozJPEG));
    // ImageMagick's version is the one its probe read.
    EXPECT_EQ(state->runState().lastToolVersions().at(ToolID::imageMagick),
              state->toolState().magickCapabilities()->version);
    // MozJPEG's version comes from its tool status instead.
    EXPECT_EQ(state->runState().lastToolVersions().at(ToolID::mozJPEG),
              state->toolState().statuses().at(ToolID::mozJPEG).installedVersion);
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
    EXPECT_EQ(state->runState().phase().summary.completed, 3);

    // The probe's ImageMagick version goes along even when the run does not use ImageMagick.
    EXPECT_EQ(state->toolExecutables({ToolID::qpdf}).versions.at(ToolID::imageMagick),
              state->toolState().magickCapabilities()->version);
}

TEST_F(AppStateRun, ConcurrencyFollowsTheProcessorsAndTheEnergySetting) {
    const struct {
        // Half the processors, rounded down and kept between 1 and 4: 1 gives 0, raised to 1; 7
        // gives 3; 16 gives 8, lowered to 4.
        int processors;
        int concurrency;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {5, 2}, {7, 3}, {8, 4}, {16, 4}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.processors);
        // A new environment and state for each row, since the row ends with the energy setting
        // turned on.
        AppStateEnvironment environment = testEnvironment();
        environment.processorCount = [processors = row.processors] { return processors; };
        AppState state(std::move(environment));
        EXPECT_EQ(state.runConcurrency(), row.concurrency);
        // Brings the concurrency down to one whatever the number of processors.
        state.settings().setReduceEnergyUse(true);
        EXPECT_EQ(state.runConcurrency(), 1);
    }
}

TEST_F(AppStateRun, AsksAboutWarningsOnlyWhenTheSettingSaysSo) {
    const BrewSandbox sandbox(everyFormula);
    auto state = launchedAppState(testEnvironment(&sandbox));
    // A transparent PNG made a JPEG is flattened: a warning.
    queueAndPreview(*state, {toQString(makeTransparentImage(folder / "t.png"))},
                    {{convertStep(OutputImageFormat::jpeg)}});
    // Makes sure there is a warning to ask about; without one the confirmation would not appear.
    ASSERT_EQ(state->previewState().plan().warningFileCount(), 1);
    state->requestRun();
    EXPECT_TRUE(state->isRunConfirmationPresented());
    EXPECT_FALSE(state->runState().phase().is(RunState::Phase::Kind::running));

    // Closes the question without answering it, so the next request starts afresh.
    state->setRunConfirmationPresented(false);
    state->settings().setConfirmRunsWithWarnings(false);
    state->requestRun();
    EXPECT_FALSE(state->isRunConfirmationPresented());
    EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::running));
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));

    // Without warnings nothing is asked, whatever the setting.
    state->settings().setConfirmRunsWithWarnings(true);
    queueAndPreview(*state, {image("plain.png")}, {{convertStep(OutputImageFormat::jpeg)}});
    state->requestRun();
    EXPECT_FALSE(state->isRunConfirmationPresented());
    EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::running));
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
}

// Adding a folder again (or its parent) after a run leaves the run's results out of the queue, at
// every depth; the results folder added itself is queued as given.
TEST_F(AppStateRun, AFolderAddedAgainQueuesOnlyItsOriginals) {
    const BrewSandbox sandbox(everyFormula);
    auto state = launchedAppState(testEnvironment(&sandbox));
    const fs::path photos = folder / "photos";
    for (const char* name : {"a.jpg", "nested/b.jpg"}) {
        // Makes photos itself for the first name and photos/nested for the second.
        fs::create_directories((photos / name).parent_path());
        makeImage(photos / name, 16, 12);
    }
    const auto queuedNames = [&] {
        QStringList names;
        for (const InputFile& file : state->fileQueue().files())
            names << QString::fromStdString(fs::path(file.sourceURL).lexically_relative(folder).string());
        return names;
    };
    const Pipeline toPNG{{convertStep(OutputImageFormat::png)}};
    // The second round meets the results of the first in both folders, and the third reaches them
    // from one level further up.
    for (const fs::path& added : {photos, photos, folder}) {
        SCOPED_TRACE(added.string());
        queueAndPreview(*state, {toQString(added)}, toPNG);
        EXPECT_EQ(queuedNames(), (QStringList{"photos/a.jpg", "photos/nested/b.jpg"}));
        EXPECT_EQ(state->previewState().plan().files.size(), 2u);
        state->startRun();
        ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
        EXPECT_EQ(state->runState().phase().summary.completed, 2);
    }
    for (const fs::path& results : {photos / "Quorvelle Output", photos / "nested" / "Quorvelle Output"}) {
        // Three runs leave three files, for example a.png, a-2.png and a-3.png: later runs number
        // their outputs instead of overwriting. No results folder was made inside another, so no
        // result was taken as a source.
        EXPECT_EQ(std::distance(fs::directory_iterator(results), fs::directory_iterator()), 3);
        EXPECT_FALSE(fs::exists(results / "Quorvelle Output"));
    }

    queueAndPreview(*state, {toQString(photos / "Quorvelle Output")}, toPNG);
    // In this order because "-" sorts before ".", which puts a-2.png ahead of a.png.
    EXPECT_EQ(queuedNames(),
              (QStringList{"photos/Quorvelle Output/a-2.png", "photos/Quorvelle Output/a-3.png",
                           "photos/Quorvelle Output/a.png"}));
}

TEST_F(AppStateRun, InstallsTheMissingToolsThenRuns) {
    // ExifTool is present but the conversion needs ImageMagick, so one tool has to be installed.
    const BrewSandbox sandbox({"exiftool"});
    auto state = launchedAppState(testEnvironment(&sandbox));
    queueAndPreview(*state, {image("a.jpg"), image("b.jpg")}, {{convertStep(OutputImageFormat::png)}});
    state->requestRun();
    ASSERT_TRUE(state->installFlow().request().has_value());
    // Copied, because starting the install clears the request held by the flow.
    const ToolInstallRequest request = *state->installFlow().request();

    state->installMissingToolsAndRun(request);
    EXPECT_FALSE(state->installFlow().request().has_value()); // the sheet closes
    EXPECT_TRUE(state->installFlow().phase().isInstalling());
    EXPECT_EQ(blockerOf(*state),
              (RunBlocker{Kind::busy, "Installing what this run needs. It starts when that is done.", {}}));
    // One wait covers both the install and the run that follows it without another request.
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
    EXPECT_EQ(state->runState().phase().summary.completed, 2);
    EXPECT_TRUE(state->toolState().isInstalled(ToolID::imageMagick));
}

TEST_F(AppStateRun, AStoppedInstallFinishesTheToolUnderWayAndStartsNoRun) {
    const BrewSandbox sandbox({"exiftool"});
    // Keeps brew install from finishing, so that the stop below arrives in the middle of it.
    sandbox.setControl({{"hold", QJsonArray{"install"}}});
    auto state = launchedAppState(testEnvironment(&sandbox));
    queueAndPreview(*state, {image("a.jpg")}, {{convertStep(OutputImageFormat::png)}});
    state->requestRun();
    ASSERT_TRUE(state->installFlow().request().has_value());
    state->installMissingToolsAndRun(*state->installFlow().request());
    // The stop must find a tool already under way; before that there would be nothing to let
    // finish.
    ASSERT_EVENTUALLY(state->toolState().isOperationActive());
    // A tool operation of its own blocks the run too; the install comes first.
    EXPECT_EQ(blockerOf(*state)->message, "Installing what this run needs. It starts when that is done.");
    // Stopped before the release; the other way round, the install could finish and start the run
    // first.
    state->installFlow().stop();
    sandbox.releaseHeld();
    ASSERT_EVENTUALLY(!state->installFlow().phase().isInstalling() &&
                      !state->toolState().isOperationActive());
    // Gives a run that was wrongly started time to appear. It could also be over by then, so both
    // running and finished are ruled out below.
    QTest::qWait(100);
    EXPECT_TRUE(state->toolState().isInstalled(ToolID::imageMagick)) << "brew was let finish";
    EXPECT_FALSE(state->runState().phase().is(RunState::Phase::Kind::running));
    EXPECT_FALSE(state->runState().phase().is(RunState::Phase::Kind::finished));

    // A tool operation the tool setup runs blocks with its own sentence.
    sandbox.setControl({{"hang", QJsonArray{"install"}}});
    state->toolState().install(ToolID::qpdf);
    ASSERT_EVENTUALLY(state->toolState().isOperationActive());
    EXPECT_EQ(blockerOf(*state),
              (RunBlocker{Kind::busy, "A tool operation is running. Wait for it to finish.", {}}));
    state->toolState().stopOperation();
    // Waits for the operation to be gone before the state and the sandbox are destroyed.
    ASSERT_EVENTUALLY(!state->toolState().isOperationActive());
}

} // namespace
} // namespace quorvelle::test
