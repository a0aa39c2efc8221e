#include "ui/menus/AppCommands.h"

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "steps/PlanFixtures.h"
#include "support/BrewSandbox.h"
#include "ui/kit/Motion.h"
#include "ui/kit/OpenPanels.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using Menu = ui::AppCommands::Menu;

// Each item as the menu shows it: its title and shortcut, "—" for a separator, "§" and the title for
// a section header.
QStringList itemsOf(const QMenu& menu) {
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            // Qt makes a menu section as a separator that carries text, so the text alone tells a
            // header from a plain line.
            items << (action->text().isEmpty() ? QStringLiteral("—") : QStringLiteral("§") + action->text());
            continue;
        }
        // PortableText spells keys the same way on each platform and in each language, so Undo
        // reads "&Undo | Ctrl+Z" wherever the test runs.
        const QString shortcut = action->shortcut().toString(QKeySequence::PortableText);
        items << (shortcut.isEmpty() ? action->text() : action->text() + QStringLiteral(" | ") + shortcut);
    }
    return items;
}

// Builds the whole setup in its constructor, in an order that matters: the environment is filled
// before it is moved into the state, and the windows are declared before the commands are built.
// Each test starts with no steps and no files, once the tool check has finished.
class AppCommandsTest : public ::testing::Test {
protected:
    AppCommandsTest() {
        ui::Motion::setReduced(true);
        AppStateEnvironment environment;
        environment.defaults = test::freshDefaults();
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.recipeFolder = folder / "Recipes";
        environment.temporaryFolder = folder / "tmp";
        fs::create_directories(folder / "tmp");
        environment.homebrewCandidates = {brew.brewPath()};
        state = std::make_unique<AppState>(std::move(environment));
        state->onboarding().setPresented(false);
        // Plain empty widgets stand in for the real windows, so a command that opens one is judged
        // only by whether that window appears.
        for (const char* id : {"about", "diagnostics", "help", "preview", "settings"})
            windows.declare(
                {QLatin1String(id), QLatin1String(id), QSize(200, 100), [] { return new QWidget; }});
        library = &ui::LibraryPresenter::of(*state);
        commands = std::make_unique<ui::AppCommands>(*state, services.services(), windows, undoStack, window);
        commands->install(*window.menuBar());
        // Gives the pipeline the same undo stack the commands hold, so edits to the steps are what
        // the Undo and Redo items act on.
        state->pipelineState().setUndoStack(&undoStack);
        // The launch's tool refresh has found the stand-in Homebrew.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return state->toolState().homebrewChecked() && !state->toolState().statuses().empty(); },
            30000));
    }
    // Drops the commands while the state, services, window registry, undo stack and main window
    // they were given still exist.
    ~AppCommandsTest() override { commands.reset(); }

    QAction& action(const char* name) {
        // An unknown name records a failure and yields a shared dummy action, so the test goes on
        // to its other checks and does not dereference null.
        QAction* found = commands->action(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        static QAction none;
        return found ? *found : none;
    }
    bool enabled(const char* name) {
        // Refreshes first, so this tells what the rules give for the current state, not whether
        // the items kept up by themselves. Tests of the latter call settle() and read action()
        // directly.
        commands->refresh();
        return action(name).isEnabled();
    }
    // The item states follow once the event loop has turned, as they do before any click or key.
    void settle() { QCoreApplication::processEvents(); }
    // A failed assertion in a helper returns from the helper only; the calling test is marked as
    // failed but carries on.
    void waitForPreview() { ASSERT_TRUE(test::waitForSettledPreview(*state)); }
    // One image queued and a resize step, the preview up to date.
    void makeReady() {
        state->fileQueue().ingest({test::makeImage(folder / "a.png")});
        state->pipelineState().addStep(test::kindID("resize-image"));
        waitForPreview();
    }
    // Running until the event loop turns; the items are brought up to date without turning it.
    void startEmptyRun() {
        state->runState().start(ExecutionPlan{}, {}, {}, 1);
        commands->refresh();
    }
    void waitForRunEnd() {
        // Waiting turns the event loop, which is what lets the run end. The settle() after it
        // brings the items in line with the ended run.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !state->runState().phase().is(RunState::Phase::Kind::running); }, 20000));
        settle();
    }

    fs::path folder = test::makeTempFolder();
    test::BrewSandbox brew;
    std::unique_ptr<AppState> state;
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    QUndoStack undoStack;
    QMainWindow window;
    ui::LibraryPresenter* library = nullptr;
    // Declared last because it is built from members above it.
    std::unique_ptr<ui::AppCommands> commands;
};

TEST_F(AppCommandsTest, EveryItemHasItsTitleShortcutAndPlace) {
    const struct {
        Menu menu;
        const char* title;
        QStringList items;
    } menus[] = {
        {Menu::application,
         "&Quorvelle",
         {"&About Quorvelle", "Check for &Updates…", "&Diagnostics", "—", "&Settings… | Ctrl+,", "—",
          "&Quit Quorvelle | Ctrl+Q"}},
        {Menu::file,
         "&File",
         {"&New Recipe | Ctrl+N", "—", "Add &Files… | Ctrl+O", "Add F&older… | Ctrl+Shift+O", "—",
          "S&top Adding", "—", "&Save Recipe | Ctrl+S", "Save Recipe &As… | Ctrl+Shift+S", "&Revert to Saved",
          "—", "&Import Recipe… | Ctrl+Alt+O", "&Export Recipe…", "&Manage Recipes…"}},
        {Menu::edit,
         "&Edit",
         {"&Undo | Ctrl+Z", "&Redo | Ctrl+Shift+Z", "—", "Cu&t | Ctrl+X", "&Copy | Ctrl+C", "&Paste | Ctrl+V",
          "—", "Remove &Selected | Ctrl+Backspace", "Clear &All"}},
        {Menu::view,
         "&View",
         {"Show &Commands", "Show &Steps Column", "Show &Library Window | Ctrl+Shift+L", "—",
          "Show &Before and After | Ctrl+Y"}},
        {Menu::steps,
         "&Steps",
         {"&Add Step… | Ctrl+Shift+A",
          "§Images",
          "Add Resize &Image",
          "Add &Convert Image",
          "Add Strip &Metadata",
          "Add &Optimize Image",
          "§PDF",
          "Add Rotate &Pages",
          "Add Compress PD&F",
          "Add PDF to Te&xt",
          "§Video",
          "Add Convert &Video",
          "§Audio",
          "Add Convert A&udio",
          "§Any File",
          "Add Re&name",
          "—",
          "&Tool Setup… | Ctrl+Shift+T",
          "—",
          "&Run | Ctrl+R",
          "&Stop | Ctrl+."}},
        {Menu::help, "&Help", {"Quorvelle &Help | F1", "Show &Welcome"}},
    };
    // Collected in table order and compared with the bar below, so the order of the menus is
    // checked along with their contents.
    QStringList titles;
    for (const auto& row : menus) {
        SCOPED_TRACE(row.title);
        ASSERT_NE(commands->menu(row.menu), nullptr);
        EXPECT_EQ(commands->menu(row.menu)->title(), QLatin1String(row.title));
        EXPECT_EQ(itemsOf(*commands->menu(row.menu)), row.items);
        titles << QLatin1String(row.title);
    }
    QStringList bar;
    for (const QAction* menu : window.menuBar()->actions())
        bar << menu->text();
    EXPECT_EQ(bar, titles);
    EXPECT_TRUE(action("showCommands").isCheckable());
    EXPECT_TRUE(action("showStepsColumn").isCheckable());
}

TEST_F(AppCommandsTest, EnabledStatesWhenEmptyReadyRunningAndInstalling) {
    // Per item: enabled when empty, ready, running, installing.
    const std::vector<std::pair<const char*, std::array<bool, 4>>> rules = {
        {"about", {1, 1, 1, 1}},
        {"checkForUpdates", {0, 0, 0, 0}}, // no update feed on this system
        {"diagnostics", {1, 1, 1, 1}},
        {"settings", {1, 1, 1, 1}},
        {"newRecipe", {1, 1, 0, 0}},
        {"addFiles", {1, 1, 0, 0}},
        {"addFolder", {1, 1, 0, 0}},
        {"stopAdding", {0, 0, 0, 0}},
        {"saveRecipe", {0, 1, 1, 1}},
        {"saveRecipeAs", {0, 1, 1, 1}},
        {"revertToSaved", {0, 0, 0, 0}},
        {"importRecipe", {1, 1, 0, 0}},
        {"exportRecipe", {0, 1, 1, 1}},
        {"manageRecipes", {1, 1, 0, 0}},
        {"undo", {0, 1, 0, 0}},
        {"redo", {0, 0, 0, 0}},
        {"removeSelected", {0, 1, 0, 0}},
        {"clearAll", {0, 1, 0, 0}},
        {"showCommands", {1, 1, 1, 1}},
        {"showStepsColumn", {1, 1, 1, 1}},
        {"libraryWindow", {1, 1, 1, 1}},
        {"beforeAndAfter", {0, 1, 1, 1}},
        {"addStep", {1, 1, 0, 0}},
        {"add:com.harvik.quorvelle.action.resize-image", {1, 0, 0, 0}},
        {"add:com.harvik.quorvelle.action.rename", {1, 1, 0, 0}},
        {"toolSetup", {1, 1, 1, 1}},
        {"run", {0, 1, 0, 0}}, // ready: the missing ImageMagick is offered for install
        {"stop", {0, 0, 1, 1}},
        {"help", {1, 1, 1, 1}},
        {"showWelcome", {1, 1, 1, 1}},
    };
    // Column 0 is empty, 1 ready, 2 running and 3 installing. For example, {0, 1, 0, 0} for "run"
    // expects it to be enabled only in the ready state.
    const auto check = [&](int column, const char* name) {
        SCOPED_TRACE(name);
        for (const auto& [item, expected] : rules)
            EXPECT_EQ(enabled(item), expected[column]) << item;
    };
    // The states build on one another, so the order of these steps is fixed: the files and step
    // added for "ready" are still there for "running" and "installing". That is why saving stays
    // enabled in the last three columns.
    check(0, "empty");
    makeReady();
    // Remove Selected needs a selection; without this line its "ready" entry would not hold.
    state->fileQueue().setSelection({state->fileQueue().files()[0].id});
    check(1, "ready");
    startEmptyRun();
    // Going through the whole table only refreshes the items and never turns the event loop, so
    // the run is still under way at the last row.
    check(2, "running");
    // There is a step to undo, yet the title names no edit while the run lasts.
    EXPECT_EQ(test::shownText(action("undo")), QStringLiteral("Undo"));
    waitForRunEnd();
    // Clears the finished run, so the last column is read with only an install under way.
    state->runState().reset();
    state->installFlow().installTools({ToolID::gifski}, state->toolState());
    ASSERT_TRUE(state->installFlow().phase().isInstalling());
    check(3, "installing");
    // Ends the install before the fixture is torn down, as the state it works on goes away with
    // the fixture.
    state->installFlow().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->installFlow().phase().isInstalling(); }, 30000));
}

TEST_F(AppCommandsTest, TitlesAndStatesFollowTheStateWithoutOpeningTheMenu) {
    EXPECT_FALSE(action("saveRecipeAs").isEnabled());
    state->pipelineState().addStep(test::kindID("rename"));
    // Processes events and does not call enabled(), whose explicit refresh would hide an item that
    // fails to follow the state.
    settle();
    EXPECT_TRUE(action("saveRecipeAs").isEnabled());
    // An enabled step of this kind is already in the list, so a second one is not offered.
    EXPECT_FALSE(action("add:com.harvik.quorvelle.action.rename").isEnabled());
    EXPECT_EQ(test::shownText(action("undo")), QStringLiteral("Undo Add Rename"));
    // A step of the kind that is turned off leaves its item enabled; choosing it turns the step on.
    state->pipelineState().toggleStep(state->pipelineState().pipeline().actions[0].id);
    settle();
    EXPECT_TRUE(action("add:com.harvik.quorvelle.action.rename").isEnabled());
    action("add:com.harvik.quorvelle.action.rename").trigger();
    // Still one step: the item switched the existing step back on and did not append another.
    EXPECT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
    EXPECT_TRUE(state->pipelineState().pipeline().actions[0].isEnabled);
    EXPECT_EQ(test::shownText(action("undo")), QStringLiteral("Undo Turn On Step"));

    state->setPreviewOpen(true);
    settle();
    EXPECT_EQ(test::shownText(action("beforeAndAfter")), QStringLiteral("Hide Before and After"));
    EXPECT_TRUE(action("beforeAndAfter").isEnabled()) << "open, even with no files";
    state->setPreviewOpen(false);
    settle();
    EXPECT_EQ(test::shownText(action("beforeAndAfter")), QStringLiteral("Show Before and After"));
    // With the preview closed and no files queued there is nothing to compare, so the item goes
    // off again.
    EXPECT_FALSE(action("beforeAndAfter").isEnabled());

    // The Library window's title follows the window whatever opened it.
    action("libraryWindow").trigger();
    ASSERT_NE(library->window(), nullptr);
    EXPECT_TRUE(library->window()->isVisible());
    settle();
    EXPECT_EQ(test::shownText(action("libraryWindow")), QStringLiteral("Hide Library Window"));
    // Closes the window directly and not through its item, to show that the title tracks the
    // window itself.
    library->window()->close();
    settle();
    EXPECT_EQ(test::shownText(action("libraryWindow")), QStringLiteral("Show Library Window"));

    action("showCommands").trigger();
    EXPECT_TRUE(state->settings().showCommands());
    EXPECT_TRUE(action("showCommands").isChecked());
    // Changed through the settings this time, so the check mark has to follow a change that did
    // not come from the item.
    state->settings().setShowCommands(false);
    settle();
    EXPECT_FALSE(action("showCommands").isChecked());
    action("showStepsColumn").trigger();
    EXPECT_TRUE(state->settings().showsStepsColumn());
}

TEST_F(AppCommandsTest, UndoAndRedoDoNothingDuringARun) {
    state->pipelineState().addStep(test::kindID("rename"));
    state->pipelineState().addStep(test::kindID("resize-image"));
    // A shortcut is only delivered to a window that is shown, so the key presses below need it
    // exposed first.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Nothing below turns the event loop until the run is to end.
    startEmptyRun();
    EXPECT_FALSE(action("undo").isEnabled());
    EXPECT_FALSE(action("redo").isEnabled());
    EXPECT_EQ(test::shownText(action("undo")), QStringLiteral("Undo"));
    EXPECT_EQ(test::shownText(action("redo")), QStringLiteral("Redo"));
    // Qt does not fire the shortcut of a disabled action, so this key press must leave both steps
    // in place.
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state->pipelineState().pipeline().actions.size(), 2u);
    // The index counts the edits currently applied: 2 means neither added step was undone.
    EXPECT_EQ(undoStack.index(), 2);
    waitForRunEnd();
    EXPECT_TRUE(action("undo").isEnabled());
    // The same key press works once the run is over and takes the steps from two to one, which
    // shows that the earlier press was held back by the run and not lost for some other reason.
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
}

TEST_F(AppCommandsTest, WindowsSheetsAndSettings) {
    const struct {
        const char* item;
        std::function<bool()> happened;
    } cases[] = {
        {"about", [&] { return windows.window("about") && windows.window("about")->isVisible(); }},
        {"diagnostics",
         [&] { return windows.window("diagnostics") && windows.window("diagnostics")->isVisible(); }},
        {"help", [&] { return windows.window("help") && windows.window("help")->isVisible(); }},
        {"settings", [&] { return windows.window("settings") && windows.window("settings")->isVisible(); }},
        {"showWelcome", [&] { return state->onboarding().isPresented(); }},
        {"toolSetup", [&] { return state->isToolSetupPresented(); }},
        {"manageRecipes", [&] { return state->isRecipeManagerPresented(); }},
        {"addStep", [&] { return state->libraryTab() == LibraryTab::steps; }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.item);
        // Checked before the trigger as well, so a row cannot pass on a state that was already
        // there or that an earlier row left behind.
        EXPECT_FALSE(row.happened());
        action(row.item).trigger();
        EXPECT_TRUE(row.happened());
    }
    // Save Recipe As is disabled while there are no steps, so it stays out of the table and gets a
    // step first.
    state->pipelineState().addStep(test::kindID("rename"));
    settle();
    action("saveRecipeAs").trigger();
    EXPECT_TRUE(state->isRecipeSaveSheetPresented());
}

TEST_F(AppCommandsTest, BeforeAndAfterOpensAndClosesTheComparisonWindow) {
    state->fileQueue().ingest({test::makeImage(folder / "a.png")});
    waitForPreview();
    settle();
    ASSERT_TRUE(action("beforeAndAfter").isEnabled());
    action("beforeAndAfter").trigger();
    ASSERT_NE(windows.window("preview"), nullptr);
    EXPECT_TRUE(windows.window("preview")->isVisible());
    EXPECT_FALSE(state->isPreviewOpen()) << "the comparison window keeps that flag itself";
    state->setPreviewOpen(true);
    settle();
    action("beforeAndAfter").trigger();
    EXPECT_FALSE(windows.window("preview")->isVisible());
}

TEST_F(AppCommandsTest, TheMenusAddsJoinAFinishedRunsList) {
    state->fileQueue().ingest({test::makeImage(folder / "first.png")});
    waitForPreview();
    startEmptyRun();
    waitForRunEnd();
    ASSERT_TRUE(state->runState().phase().is(RunState::Phase::Kind::finished));

    const QString second = test::toQString(test::makeImage(folder / "second.png"));
    // The answer has to be scripted before the trigger, because the command asks the panel for
    // files as it runs.
    services.fileDialogs.answerOpen({second});
    action("addFiles").trigger();
    // Fatal on failure, since the next line indexes into the list.
    ASSERT_EQ(services.fileDialogs.openRequests.size(), 1u);
    EXPECT_EQ(services.fileDialogs.openRequests[0], ui::filesToAddRequest());
    waitForPreview();
    EXPECT_EQ(state->fileQueue().files().size(), 2u) << "not a fresh list";

    fs::create_directories(folder / "more");
    test::makeImage(folder / "more" / "third.png");
    services.fileDialogs.answerOpen({test::toQString(folder / "more")});
    action("addFolder").trigger();
    EXPECT_EQ(services.fileDialogs.openRequests[1], ui::folderToAddRequest());
    waitForPreview();
    // The folder holds one image, so the count goes from 2 to 3.
    EXPECT_EQ(state->fileQueue().files().size(), 3u);

    // Cancelled panels add nothing.
    action("addFiles").trigger();
    // No answer has been scripted for these two panels, and the count below stays at 3.
    action("addFolder").trigger();
    waitForPreview();
    EXPECT_EQ(state->fileQueue().files().size(), 3u);

    // Selects one of the three files, so Remove Selected leaves two and Clear All then empties the
    // list.
    state->fileQueue().setSelection({state->fileQueue().files()[0].id});
    settle();
    action("removeSelected").trigger();
    EXPECT_EQ(state->fileQueue().files().size(), 2u);
    action("clearAll").trigger();
    EXPECT_TRUE(state->fileQueue().files().empty());
}

TEST_F(AppCommandsTest, StopEndsWhatIsUnderWay) {
    // Adding files: Stop cancels the adding.
    fs::create_directories(folder / "many");
    for (int index = 0; index < 3; ++index)
        test::makeImage(folder / "many" / (std::to_string(index) + ".png"));
    state->fileQueue().ingest({folder / "many"});
    // Read before the event loop turns, while the adding is still counted as active. The enabled()
    // calls below do not turn it either.
    ASSERT_GE(state->fileQueue().activeIngestCount(), 1);
    EXPECT_TRUE(enabled("stop"));
    EXPECT_TRUE(enabled("stopAdding"));
    action("stop").trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->fileQueue().activeIngestCount() == 0; }, 20000));
    EXPECT_FALSE(enabled("stop"));

    // A run: Stop cancels the run.
    startEmptyRun();
    // The item is already enabled here, because startEmptyRun() refreshes the commands after
    // starting the run.
    action("stop").trigger();
    EXPECT_TRUE(state->runState().isCancelling());
    waitForRunEnd();

    // Installing: Stop asks the install to stop.
    state->runState().reset();
    state->installFlow().installTools({ToolID::gifski}, state->toolState());
    ASSERT_TRUE(state->installFlow().phase().isInstalling());
    // Enables Stop for the install without turning the event loop.
    commands->refresh();
    action("stop").trigger();
    EXPECT_TRUE(state->installFlow().isStopping());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->installFlow().phase().isInstalling(); }, 30000));
}

TEST_F(AppCommandsTest, RecipeCommands) {
    // New Recipe with unsaved untitled steps asks first.
    state->pipelineState().addStep(test::kindID("rename"));
    settle();
    action("newRecipe").trigger();
    // The steps are not replaced yet: the command only records where to go, and the switch waits
    // for an answer. The flag for an untitled list is expected to be true here.
    EXPECT_EQ(state->pendingSwitchDestination(), RecipeSwitchDestination::untitled(true));
    // Withdraws the open question, so the commands below start without a pending switch.
    state->setPendingSwitchDestination(std::nullopt);

    // Import runs the Recipe panel; a cancelled panel imports nothing.
    action("importRecipe").trigger();
    ASSERT_EQ(services.fileDialogs.openRequests.size(), 1u);
    EXPECT_EQ(services.fileDialogs.openRequests[0].prompt, QStringLiteral("Import"));
    EXPECT_EQ(state->pendingImport(), std::nullopt);

    // Export runs the save panel for the untitled steps.
    action("exportRecipe").trigger();
    // Export goes through the save panel, so its request lands in saveRequests and not beside the
    // import's in openRequests.
    ASSERT_EQ(services.fileDialogs.saveRequests.size(), 1u);
    EXPECT_EQ(services.fileDialogs.saveRequests[0].suggestedName, QStringLiteral("Untitled Recipe"));

    // Save with no Recipe loaded opens the save sheet.
    action("saveRecipe").trigger();
    EXPECT_TRUE(state->isRecipeSaveSheetPresented());
    state->setRecipeSaveSheetPresented(false);

    // A loaded Recipe with edits: Revert to Saved puts its steps back.
    bool saved = false;
    state->recipeState().saveAsNewRecipe(QStringLiteral("Mine"), std::nullopt, [&] { saved = true; });
    // Saving finishes later and reports through the callback, so the loaded Recipe may be read
    // only after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 20000));
    // Held as a copy, so the edit made below cannot change what the reverted steps are compared
    // with.
    const Pipeline stored = state->recipeState().loadedRecipe()->pipeline;
    // Nothing differs from the saved Recipe yet; adding a step below is what turns the item on.
    EXPECT_FALSE(enabled("revertToSaved"));
    state->pipelineState().addStep(test::kindID("resize-image"));
    EXPECT_TRUE(enabled("revertToSaved"));
    action("revertToSaved").trigger();
    EXPECT_EQ(state->pipelineState().pipeline(), stored);
}

TEST_F(AppCommandsTest, RunOffersToInstallWhatTheStepsMiss) {
    makeReady();
    ASSERT_TRUE(enabled("run"));
    action("run").trigger();
    // Must hold before the request is dereferenced. Triggering Run with a missing tool leaves an
    // install request that lists the tool and the step needing it.
    ASSERT_TRUE(state->installFlow().request());
    EXPECT_EQ(state->installFlow().request()->tools, std::vector<ToolID>{ToolID::imageMagick});
    EXPECT_EQ(state->installFlow().request()->stepNames, QStringList{"Resize Image"});
}

} // namespace
} // namespace quorvelle
