/*
 * Drives a whole QuorvelleApp inside the test process and watches its windows. A launch request
 * goes in through start() or, once launching has finished, through the delegate, and the tests
 * then look at the main windows, the single windows and the shared AppState. Much of the work
 * happens in the event loop, so a test waits with qWaitFor before it reads such a result. The last
 * test follows a Recipe file from the launch request through the import review to a conflict found
 * at commit time.
 */
#include "app/QuorvelleApp.h"

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "core/services/UserDefaults.h"
#include "state/files/FileQueueState.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/OnboardingState.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/kit/PresentationQueue.h"
#include "ui/mainwindow/MainWindowView.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

class QuorvelleAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppStateEnvironment environment;
        // The defaults live in the temporary folder, so a test neither reads nor changes the
        // user's own settings.
        environment.defaults = std::make_shared<UserDefaults>(test::toQString(folder / "defaults.json"));
        app = std::make_unique<QuorvelleApp>(std::move(environment), services.services());
        app->appState().onboarding().setPresented(false);
    }

    int mainWindowCount() const { return static_cast<int>(app->mainWindows().visibleMainWindows().size()); }

    std::filesystem::path folder = test::makeTempFolder();
    test::ScriptedServices services;
    // Declared last so that it is destroyed first, while the services it was built with still
    // exist.
    std::unique_ptr<QuorvelleApp> app;
};

TEST_F(QuorvelleAppTest, OpeningFilesNeverMakesASecondMainWindow) {
    app->start({LaunchRequest::Kind::open, {test::toQString(test::makeImage(folder / "a.png", 8, 8))}});
    ASSERT_EQ(mainWindowCount(), 1);
    QWidget* window = app->mainWindows().visibleMainWindows().constFirst();
    EXPECT_EQ(window->size(), QSize(1120, 680));
    // start() can return before launching has finished; the requests below are meant for an app
    // that is already up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->delegate().hasFinishedLaunching(); }));
    app->delegate().handle(
        {LaunchRequest::Kind::open, {test::toQString(test::makeImage(folder / "b.png", 8, 8))}});
    // This Recipe file is never written: only the window count matters here, not an import.
    app->delegate().handle({LaunchRequest::Kind::service, {test::toQString(folder / "c.quorvellerecipe")}});
    EXPECT_EQ(mainWindowCount(), 1);
    EXPECT_EQ(app->mainWindows().visibleMainWindows().constFirst(), window);
}

TEST_F(QuorvelleAppTest, ClosingTheMainWindowKeepsTheStateForTheNextOne) {
    app->start({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->delegate().hasFinishedLaunching(); }));
    AppState* state = &app->appState();
    state->setToolSetupPresented(true);
    // QPointer turns null when the widget is destroyed, which a plain pointer could not show. The
    // destruction may come after close() returns, hence the wait.
    QPointer<QWidget> first = app->mainWindows().visibleMainWindows().constFirst();
    first->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); })) << "a closed main window is destroyed";
    EXPECT_EQ(mainWindowCount(), 0);
    app->delegate().openURLs({test::toQString(test::makeImage(folder / "d.png", 8, 8))});
    ASSERT_EQ(mainWindowCount(), 1);
    // The same address, and the flag set before closing, show that the new window took over the
    // old state and not a rebuilt one.
    EXPECT_EQ(&app->appState(), state);
    EXPECT_TRUE(state->isToolSetupPresented());
}

TEST_F(QuorvelleAppTest, TheSingleWindowsOpenOnceEachWithTheirTitlesAndSizes) {
    struct Case {
        const char* id;
        const char* title;
        std::optional<QSize> size; // none: fitted to the content and not resizable
    };
    const std::vector<Case> cases = {
        {"settings", "Settings", std::nullopt},          {"help", "Quorvelle Help", QSize(680, 460)},
        {"diagnostics", "Diagnostics", QSize(600, 520)}, {"preview", "Preview", QSize(860, 640)},
        {"about", "About Quorvelle", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // start() is not called in this test, so the single windows open without a main window.
        QWidget* window = app->windows().openWindow(QString::fromLatin1(c.id));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.title));
        // Equal minimum and maximum sizes are how Qt expresses a window that can't be resized.
        if (c.size)
            EXPECT_EQ(window->size(), *c.size);
        else
            EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(app->windows().openWindow(QString::fromLatin1(c.id)), window);
    }
    EXPECT_EQ(mainWindowCount(), 0) << "no single window opens a main window";
}

// Each single window closes with Ctrl+W from wherever its keyboard focus is; those sized to their content
// are dialogs, and Escape closes them too (the comparison window takes Escape itself).
TEST_F(QuorvelleAppTest, TheSingleWindowsCloseWithCtrlWAndWithEscape) {
    const struct {
        const char* id;
        bool closesOnEscape;
    } cases[] = {
        {"settings", true}, {"about", true}, {"help", true}, {"diagnostics", true}, {"preview", true}};
    // Sends the key to the focused widget if it belongs to this window, otherwise to the window
    // itself. A failed ASSERT leaves only this lambda, so the key is then not sent but the loop
    // goes on.
    const auto press = [](QWidget& window, QKeyCombination keys) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &window ? focus : &window, keys.key(),
                        keys.keyboardModifiers());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget* window = app->windows().openWindow(QString::fromLatin1(c.id));
        ASSERT_NE(window, nullptr);
        press(*window, Qt::CTRL | Qt::Key_W);
        EXPECT_FALSE(window->isVisible());
        // The pointer from the first opening is used again: a closed single window is kept hidden,
        // and opening its id shows the same object.
        app->windows().openWindow(QString::fromLatin1(c.id));
        press(*window, QKeyCombination(Qt::Key_Escape));
        EXPECT_EQ(window->isVisible(), !c.closesOnEscape);
        window->close();
    }
}

// A Recipe file on the command line reaches the import review of the one window; when the library has
// meanwhile gained a Recipe with its id, "import as is" writes nothing and the file is reviewed again.
TEST_F(QuorvelleAppTest, ARecipeFileFromTheCommandLineIsReviewedAgainWhenItsIDIsTakenMeanwhile) {
    const QString file = test::writeRecipeFile(folder / "Web.quorvellerecipe", QStringLiteral("Web"));
    app->start({LaunchRequest::Kind::open, {file}});
    AppState& state = app->appState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.pendingImport().has_value(); }));
    // A copy, because the pending import is cleared and filled again below.
    const RecipeImportEvaluation first = *state.pendingImport();
    EXPECT_EQ(first.opened.recipe.name, QStringLiteral("Web"));
    EXPECT_EQ(first.conflict.kind, RecipeImportConflict::Kind::none);
    // value(0) gives null for an empty list, so a missing window fails the assertion below instead
    // of crashing.
    auto* window = qobject_cast<ui::MainWindowView*>(app->mainWindows().visibleMainWindows().value(0));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->presentations().currentName() == "importReview"; }));

    Recipe meanwhile = first.opened.recipe;
    meanwhile.name = QStringLiteral("The user's own");
    ASSERT_TRUE(state.recipeState().library().save(meanwhile).result());
    bool committed = false;
    // The callback runs even when nothing is imported, so it tells only that the commit has ended.
    state.recipeState().commitImport(first.opened, RecipeImportResolution::importAsIs,
                                     [&] { committed = true; });
    window->presentations().currentDialog()->reject(); // the review closes as its button would close it
    // Empty at this point, so the value awaited below comes from the second evaluation.
    EXPECT_FALSE(state.pendingImport().has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return committed; }));

    ASSERT_TRUE(QTest::qWaitFor([&] { return state.pendingImport().has_value(); }));
    EXPECT_EQ(state.pendingImport()->opened, first.opened);
    EXPECT_EQ(state.pendingImport()->conflict,
              (RecipeImportConflict{RecipeImportConflict::Kind::sameIDDifferentContent, "The user's own"}));
    EXPECT_FALSE(state.recipeState().loadedRecipe().has_value()) << "nothing was imported";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->presentations().currentName() == "importReview"; }));
    EXPECT_EQ(app->mainWindows().visibleMainWindows().size(), 1);
}

} // namespace
} // namespace quorvelle
