/*
 * Wires an AppDelegate to real window registries without a QuorvelleApp, then follows files sent
 * as a service request up to the popup they cause. The delegate opens a main window through the
 * callback it was given, and that window's picker shows the recent Recipes menu, whose entries and
 * order are compared with the Recipes loaded before.
 */
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "app/AppDelegate.h"
#include "recipes/BuiltInRecipes.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/OnboardingState.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/recipes/RecentRecipesMenu.h"
#include "ui/recipes/RecipePickerMenu.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// Files sent through the Services entry (`quorvelle --service`) bring up the recent Recipes under the
// picker of the main window that the delegate opens for them.
TEST(ServicesRecentRecipes, FilesFromTheServicesEntryPopUpTheFiveNewestRecentRecipes) {
    const std::filesystem::path folder = test::makeTempFolder();
    AppStateEnvironment environment;
    environment.defaults = test::freshDefaults();
    environment.recipeFolder = folder / "Recipes";
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<ui::MainWindowView> window;
    // The callback names delegate while it is still being constructed; that works because it is
    // called only later, when a window is needed.
    AppDelegate delegate(std::move(environment), mainWindows, [&] {
        window = std::make_unique<ui::MainWindowView>(delegate.appState(), services.services(), windows,
                                                      mainWindows);
        window->show();
    });
    AppState& state = delegate.appState();
    state.onboarding().setPresented(false);
    delegate.finishLaunching();

    // Seven Recipes used, the last one still loaded.
    const std::vector<Recipe>& builtIns = BuiltInRecipes::all();
    for (std::size_t index = 0; index < 7; ++index) {
        bool loaded = false;
        // Each load is awaited before the next begins, so the order of use is certain: index 0 is
        // the oldest and 6 the newest.
        state.recipeState().loadRecipe(builtIns[index].id, [&] { loaded = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
    }

    delegate.handle(LaunchRequest{LaunchRequest::Kind::service,
                                  {test::toQString(test::makeImage(folder / "photo.png", 16, 12))}});
    ASSERT_NE(window, nullptr) << "a main window opens for the files";
    auto* picker = window->findChild<ui::RecipePickerMenu*>(QStringLiteral("recipePickerMenu"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The anchor may have no menu yet, so the pointer is tested before its visibility.
            return picker->recentRecipesAnchor().menu() && picker->recentRecipesAnchor().menu()->isVisible();
        },
        10000));
    // Showing the menu uses up the request, so it does not pop up a second time.
    EXPECT_FALSE(state.isRecentRecipesMenuRequested());
    QStringList titles;
    for (QAction* action : picker->recentRecipesAnchor().menu()->actions())
        if (!action->isSeparator())
            titles << action->text();
    // Newest first and at most five: of the indexes 0 to 6, the menu keeps 6, 5, 4, 3 and 2 and
    // drops 1 and 0. The loaded Recipe, 6, is listed too.
    EXPECT_EQ(titles, (QStringList{builtIns[6].name, builtIns[5].name, builtIns[4].name, builtIns[3].name,
                                   builtIns[2].name, QStringLiteral("Browse Recipes…")}));
    picker->recentRecipesAnchor().menu()->close();
}

} // namespace
} // namespace quorvelle
