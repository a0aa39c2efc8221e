/*
 * Checks how files handed over from outside reach the application and which window comes forward
 * for them. The fixture builds a delegate over a temporary defaults file, a window registry and a
 * callback that opens plain widgets as new main windows, counting those openings and the beeps.
 * The tests pass paths in through the open and services entries, then run the event loop until the
 * queue, the pending import or the window state shows the result.
 */
#include "app/AppDelegate.h"

#include "UiTesting.h"
#include "core/services/UserDefaults.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/mainwindow/MainWindowRegistry.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is moved into the delegate, so the defaults file and the beep counter
        // have to be set before that.
        AppStateEnvironment environment;
        environment.defaults = std::make_shared<UserDefaults>(test::toQString(folder / "defaults.json"));
        environment.beep = [this] { ++beeps; };
        // The callback does what a real new window would: it registers and shows itself. The
        // vector keeps ownership, as the registry is given a bare pointer.
        delegate = std::make_unique<AppDelegate>(std::move(environment), mainWindows, [this] {
            ++untitledOpened;
            auto window = std::make_unique<QWidget>();
            mainWindows.add(window.get());
            window->show();
            windows.push_back(std::move(window));
        });
    }

    QString image(const char* name) { return test::toQString(test::makeImage(folder / name, 16, 12)); }
    QStringList queuedNames() const {
        QStringList names;
        for (const InputFile& file : delegate->appState().fileQueue().files())
            names << file.displayName;
        // Sorted, so that the comparisons do not depend on the order in which the files arrived in
        // the queue.
        names.sort();
        return names;
    }

    std::filesystem::path folder = test::makeTempFolder();
    ui::MainWindowRegistry mainWindows;
    std::vector<std::unique_ptr<QWidget>> windows;
    int untitledOpened = 0;
    int beeps = 0;
    // Declared last and so destroyed first, while the registry and the counters its callbacks use
    // still exist.
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, FilesDuringLaunchAreQueuedAtOnceAndTheWindowComesForwardOnceAfter) {
    auto window = std::make_unique<QWidget>();
    mainWindows.add(window.get());
    window->showMinimized();
    delegate->openURLs({image("a.png"), image("b.png")});
    EXPECT_TRUE(delegate->receivedFilesWhileLaunching());
    EXPECT_TRUE(window->isMinimized()) << "nothing is raised before launching has finished";
    // Files are queued through the event loop, so the names are read once both are there; this
    // happens before launching has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedNames().size() == 2; }));
    EXPECT_EQ(queuedNames(), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));

    delegate->finishLaunching();
    EXPECT_TRUE(delegate->hasFinishedLaunching());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }));
    EXPECT_EQ(untitledOpened, 0);
}

TEST_F(AppDelegateTest, RecipeFilesGoToTheImportQueueAndOtherFilesToTheFileQueue) {
    delegate->finishLaunching();
    // The upper-case ending checks that a recipe is recognised whatever the case of its extension.
    const QString recipe = test::writeRecipeFile(folder / "Web.QUORVELLERECIPE", QStringLiteral("Web"));
    delegate->openURLs({recipe, image("c.png")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->appState().pendingImport().has_value(); }));
    EXPECT_EQ(delegate->appState().pendingImport()->opened.recipe.name, QStringLiteral("Web"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return queuedNames() == QStringList{QStringLiteral("c.png")}; }));
    // The recipe and the image are both accepted, each by its own queue, so nothing is refused
    // with a beep.
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(untitledOpened, 1) << "with no main window shown a new one opens";
}

TEST_F(AppDelegateTest, TheServicesEntryAsksForTheRecentRecipesMenuOnlyWhenItBringsFiles) {
    delegate->finishLaunching();
    AppState& state = delegate->appState();

    delegate->openFilesFromServices({});
    EXPECT_FALSE(state.isRecentRecipesMenuRequested());
    // This also shows that finishing the launch opened no window, so the count of 1 further down
    // comes from the recipe.
    EXPECT_EQ(untitledOpened, 0) << "an empty request does nothing at all";

    const QString recipe = test::writeRecipeFile(folder / "Only.quorvellerecipe", QStringLiteral("Only"));
    delegate->openFilesFromServices({recipe});
    EXPECT_FALSE(state.isRecentRecipesMenuRequested());
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.pendingImport().has_value(); }));
    EXPECT_EQ(untitledOpened, 1);

    // Images do ask for the menu, unlike the recipe alone. The count stays at 1 because the window
    // opened for the recipe is still shown.
    delegate->openFilesFromServices({image("d.png"), image("e.png")});
    EXPECT_TRUE(state.isRecentRecipesMenuRequested());
    EXPECT_TRUE(QTest::qWaitFor([&] { return queuedNames().size() == 2; }));
    EXPECT_EQ(untitledOpened, 1) << "the window opened before is brought forward";
}

TEST_F(AppDelegateTest, TheServicesEntryDuringARunStillTakesTheRecipeAndAsksForNoMenu) {
    delegate->finishLaunching();
    AppState& state = delegate->appState();
    state.addFiles({image("queued.png")});
    state.pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
    // A run can start only when the preview has planned the one output and nothing blocks it, and
    // both come about through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return state.previewState().plan().outputFileCount() == 1 && !state.runBlocker().has_value();
    }));
    state.startRun();
    // Still under way in this turn of the event loop: the run's end arrives through it.
    ASSERT_TRUE(state.runState().phase().is(RunState::Phase::Kind::running));
    const QString recipe = test::writeRecipeFile(folder / "During.quorvellerecipe", QStringLiteral("During"));
    delegate->openFilesFromServices({recipe, image("refused.png")});
    EXPECT_FALSE(state.isRecentRecipesMenuRequested());
    // One beep for two paths: the recipe is taken although a run is going on.
    EXPECT_EQ(beeps, 1) << "the image is refused with a beep";

    ASSERT_TRUE(QTest::qWaitFor([&] { return state.pendingImport().has_value(); }));
    EXPECT_EQ(state.pendingImport()->opened.recipe.name, QStringLiteral("During"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state.runState().phase().is(RunState::Phase::Kind::finished); }));
    // Read after the run has ended, so the refused image was dropped and not merely put off.
    EXPECT_EQ(queuedNames(), QStringList{QStringLiteral("queued.png")});
    EXPECT_EQ(untitledOpened, 1) << "the main window comes forward";
}

TEST_F(AppDelegateTest, TheFirstShownMainWindowIsRestoredAndANewOneOpensWhenNoneIsShown) {
    auto closed = std::make_unique<QWidget>();
    auto minimized = std::make_unique<QWidget>();
    mainWindows.add(closed.get());
    mainWindows.add(minimized.get());
    // Shown and then closed, this window is registered first but no longer visible, so the search
    // has to pass over it to the minimized one.
    closed->show();
    closed->close();
    minimized->showMinimized();
    delegate->showMainWindow();
    EXPECT_FALSE(minimized->isMinimized());
    EXPECT_EQ(untitledOpened, 0);
    // Now neither registered window is shown, which leaves opening a new one.
    minimized->close();
    delegate->showMainWindow();
    EXPECT_EQ(untitledOpened, 1);
}

TEST_F(AppDelegateTest, FilesFromOutsideBringAMinimizedMaximizedWindowBackMaximized) {
    delegate->finishLaunching();
    auto window = std::make_unique<QWidget>();
    mainWindows.add(window.get());
    window->show();
    window->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The minimized flag is added to the present state. Setting it alone would clear the maximized
    // flag that the last check needs.
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    delegate->openURLs({image("f.png")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }));
    EXPECT_TRUE(window->isMaximized()) << "the window comes back as the user left it";
    EXPECT_EQ(untitledOpened, 0);
}

} // namespace
} // namespace quorvelle
