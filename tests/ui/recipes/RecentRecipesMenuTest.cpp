/*
 * Asks for the recent Recipes menu through a flag on the application state and checks which window
 * opens it, what it lists and when the request is dropped. The anchor of a window's Recipe picker
 * takes the request after a short delay and clears the flag, so tests set the flag and then wait
 * for the menu or for the flag to clear. A request stays pending while it is unclear which main
 * window should answer it.
 */
#include "ui/recipes/RecentRecipesMenu.h"

#include "RecipeSheetsTesting.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "ui/recipes/RecipePickerMenu.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>

namespace quorvelle {
namespace {

using test::makeRecipe;
using test::unknownStep;
using test::writeRecipe;

class RecentRecipesMenuTest : public test::RecipeWindowTest {
protected:
    // The base SetUp has to run first, as the picker is looked up in its window. A failed
    // assertion here keeps the test body from running with a null picker.
    void SetUp() override {
        test::RecipeWindowTest::SetUp();
        picker = window->findChild<ui::RecipePickerMenu*>(QStringLiteral("recipePickerMenu"));
        ASSERT_NE(picker, nullptr);
    }
    ui::RecentRecipesMenuAnchor& anchor() { return picker->recentRecipesAnchor(); }
    // menu() is null until the anchor has taken the request, so it is tested before its
    // visibility.
    bool waitForMenu() {
        return QTest::qWaitFor([&] { return anchor().menu() && anchor().menu()->isVisible(); }, 10000);
    }
    static QStringList titles(const QMenu& menu) {
        QStringList titles;
        // A section heading is a separator with text and keeps its title; only a bare separator
        // becomes a dash.
        for (QAction* action : menu.actions())
            titles << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("-")
                                                                         : action->text());
        return titles;
    }
    // An open popup holds the keyboard, so the main window is made active again after the menu
    // closes.
    void closeMenu() {
        if (anchor().menu())
            anchor().menu()->close();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Belongs to the window; the fixture only points at it.
    ui::RecipePickerMenu* picker = nullptr;
};

TEST_F(RecentRecipesMenuTest, WithoutRecentRecipesTheMenuOnlyBrowses) {
    state->setRecentRecipesMenuRequested(true);
    ASSERT_TRUE(waitForMenu());
    EXPECT_FALSE(state->isRecentRecipesMenuRequested());
    EXPECT_EQ(titles(*anchor().menu()), QStringList{QStringLiteral("Browse Recipes…")});
    // Under the Recipe picker, 2 points below it.
    EXPECT_LE(
        (anchor().menu()->pos() - picker->mapToGlobal(QPoint(0, picker->height() + 2))).manhattanLength(), 2);
    // Triggered directly, without a mouse click, so the menu may still be open and is closed at
    // the end.
    anchor().menu()->actions().constFirst()->trigger();
    EXPECT_EQ(state->libraryTab(), LibraryTab::recipes);
    closeMenu();
}

// Loads odd, 0, 1, 2, 3, odd, 5. The second load of odd moves it up instead of listing it twice,
// so six ids remain: 5, odd, 3, 2, 1, 0. The menu shows the first five and leaves out built-in 0.
TEST_F(RecentRecipesMenuTest, TheNewestFiveWithTheLoadedOneCheckedAndTheOddOneMarked) {
    const QUuid odd = writeLibraryRecipe(QStringLiteral("Odd One"), {unknownStep()}, "Odd.quorvellerecipe");
    loadRecipe(odd);
    const std::vector<Recipe>& builtIns = BuiltInRecipes::all();
    for (std::size_t index = 0; index < 4; ++index)
        loadRecipe(builtIns[index].id);
    loadRecipe(odd);
    loadRecipe(builtIns[5].id);
    ASSERT_EQ(recipes().recentIDs().size(), 6u);

    state->setRecentRecipesMenuRequested(true);
    ASSERT_TRUE(waitForMenu());
    QMenu& menu = *anchor().menu();
    EXPECT_EQ(titles(menu),
              (QStringList{QStringLiteral("Recent"), builtIns[5].name, QStringLiteral("Odd One"),
                           builtIns[3].name, builtIns[2].name, builtIns[1].name, QStringLiteral("-"),
                           QStringLiteral("Browse Recipes…")}));
    // Index 0 is the heading, so the Recipes start at 1: built-in 5, then the odd one, then
    // built-in 3.
    const QList<QAction*> actions = menu.actions();
    EXPECT_TRUE(actions[0]->isSeparator()) << "a section heading";
    EXPECT_TRUE(actions[1]->isChecked()) << "the loaded Recipe";
    EXPECT_TRUE(actions[1]->icon().isNull());
    EXPECT_FALSE(actions[2]->isChecked());
    EXPECT_FALSE(actions[2]->icon().isNull());
    EXPECT_EQ(actions[2]->toolTip(), QStringLiteral("Not fully compatible"));
    EXPECT_TRUE(actions[3]->icon().isNull());

    // Choosing one switches to it; with unsaved steps the question comes first.
    steps().setPipeline(Pipeline{});
    // The steps no longer match the loaded Recipe, so the choice is held as a pending destination
    // instead of being loaded at once.
    actions[3]->trigger();
    EXPECT_EQ(state->pendingSwitchDestination(), RecipeSwitchDestination::recipe(builtIns[3].id));
    closeMenu();
}

TEST_F(RecentRecipesMenuTest, WithTwoMainWindowsTheActiveOneTakesTheRequest) {
    // A second main window over the same state, and neither of them active.
    ui::MainWindowView second(*state, services.services(), windows, mainWindows);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    auto* secondPicker = second.findChild<ui::RecipePickerMenu*>(QStringLiteral("recipePickerMenu"));
    // A plain window that is no main window takes the activation away from both.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    state->setRecentRecipesMenuRequested(true);
    // Twice the anchor's delay, so an anchor that wrongly took the request would have done so by
    // now.
    QTest::qWait(2 * ui::RecentRecipesMenuAnchor::delay.count());
    EXPECT_TRUE(state->isRecentRecipesMenuRequested()) << "which window was meant is unknown";
    EXPECT_EQ(anchor().menu(), nullptr);
    EXPECT_EQ(secondPicker->recentRecipesAnchor().menu(), nullptr);

    // The request is still pending and is not set again: activating a main window is enough for it
    // to be answered there.
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return secondPicker->recentRecipesAnchor().menu() != nullptr; }, 10000));
    EXPECT_FALSE(state->isRecentRecipesMenuRequested());
    EXPECT_EQ(anchor().menu(), nullptr);
    // closeMenu() handles only the fixture's own window, so the second window's menu is closed
    // here, before that window is destroyed.
    secondPicker->recentRecipesAnchor().menu()->close();
}

// A tool install that goes on until the test lets it finish, through the stand-in brew.
class RecentRecipesMenuDuringAnInstallTest : public RecentRecipesMenuTest {
protected:
    void adjust(AppStateEnvironment& environment) override {
        environment.homebrewCandidates = {sandbox.brewPath()};
    }
    test::BrewSandbox sandbox;
};

TEST_F(RecentRecipesMenuDuringAnInstallTest, ARequestIsDroppedWhileAnInstallIsUnderWay) {
    loadRecipe(BuiltInRecipes::all().at(0).id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().hasHomebrew(); }, 30000));
    // Set before the install starts, so that the install is held and can't finish before the
    // request is made.
    sandbox.setControl({{"hold", QJsonArray{"install"}}});
    state->installFlow().installTools({ToolID::qpdf}, state->toolState());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().isOperationActive(); }, 20000));

    state->setRecentRecipesMenuRequested(true);
    // The flag clearing shows that the request was taken; the short wait after it gives a menu
    // time to appear before its absence is checked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state->isRecentRecipesMenuRequested(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(anchor().menu(), nullptr) << "taken, and dropped";

    // The held install is let go and waited for, so the test doesn't end with an operation still
    // running.
    sandbox.releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->toolState().isOperationActive(); }, 20000));
}

} // namespace
} // namespace quorvelle
