/*
 * Drives the Recipe picker inside a window that the base fixture builds. A test changes the steps,
 * the library or the run state, then reads the picker's title, enabled flags and menu actions, or
 * triggers an action and looks at what the state now holds. Menu lookups go through items(), which
 * runs the event loop first, so what is read matches the state after the last change. The
 * expectations build on one another within a test, so the order of the changes matters.
 */
#include "ui/recipes/RecipePickerMenu.h"

#include "RecipeSheetsTesting.h"
#include "state/run/RunState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"

#include <QMenu>

namespace quorvelle {
namespace {

using test::makeRecipe;
using test::unknownStep;
using test::writeRecipe;

class RecipePickerMenuTest : public test::RecipeWindowTest {
protected:
    void SetUp() override {
        test::RecipeWindowTest::SetUp();
        picker = window->findChild<ui::RecipePickerMenu*>(QStringLiteral("recipePickerMenu"));
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests use
        // picker without checking it again.
        ASSERT_NE(picker, nullptr);
    }
    // The items once the menu has caught up with the state.
    QList<QAction*> items() {
        // Even a zero wait processes pending events, so menu updates that a state change has
        // queued run before the actions are read. The tests look an action up again after a change
        // rather than keep its pointer.
        QTest::qWait(0);
        return picker->pickerMenu()->actions();
    }
    // Gives null when no action carries the object name. The recent entries share one object name,
    // so this would find just the first of them; recentItem() tells them apart by text.
    QAction* item(const char* name) {
        for (QAction* action : items())
            if (action->objectName() == QLatin1String(name))
                return action;
        return nullptr;
    }
    // Keeps the menu's own order, so a comparison with the result also checks that the newest
    // comes first.
    std::vector<QString> recentNames() {
        std::vector<QString> names;
        for (QAction* action : items())
            if (action->objectName() == QLatin1String("recentRecipe"))
                names.push_back(action->text());
        return names;
    }
    // Compares the raw action text, in which an ampersand is doubled: "Salt & Pepper" has to be
    // asked for as "Salt && Pepper".
    QAction* recentItem(const QString& name) {
        for (QAction* action : items())
            if (action->objectName() == QLatin1String("recentRecipe") && action->text() == name)
                return action;
        return nullptr;
    }

    // Belongs to the window's object tree; the fixture only looks it up.
    ui::RecipePickerMenu* picker = nullptr;
};

TEST_F(RecipePickerMenuTest, TheTitleAndTheSavingItemsFollowTheRecipeAndTheSteps) {
    const Recipe builtIn = BuiltInRecipes::all().at(0);
    struct Row {
        const char* label;
        std::function<void()> change;
        QString title;
        bool save, saveAs, revert;
    };
    // The rows are steps of one story, not separate cases. "Mine" is saved with the rename step,
    // the resize step then makes it edited, and reverting drops that step again. The last row
    // differs from the unchanged user Recipe: a built-in one can be saved without an edit, because
    // saving makes a new Recipe.
    const Row rows[] = {
        {"nothing loaded, no steps", [] {}, QStringLiteral("No Recipe"), false, false, false},
        {"untitled steps", [&] { steps().addStep(test::renameKind); }, QStringLiteral("No Recipe"), true,
         true, false},
        {"a user Recipe, unchanged", [&] { saveOwnRecipe(QStringLiteral("Mine")); }, QStringLiteral("Mine"),
         false, true, false},
        {"that Recipe edited", [&] { steps().addStep(test::resizeKind); }, QStringLiteral("Mine — Edited"),
         true, true, true},
        {"reverted", [&] { recipes().revertToLoadedRecipe(); }, QStringLiteral("Mine"), false, true, false},
        {"a built-in Recipe, unchanged", [&] { loadRecipe(builtIn.id); }, builtIn.name, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        row.change();
        EXPECT_EQ(picker->title(), row.title);
        EXPECT_EQ(picker->accessibleName(), QStringLiteral("Recipe: ") + row.title);
        // Asserted before the flags are read, since item() gives null for a missing action and the
        // next line dereferences it.
        ASSERT_NE(item("saveRecipe"), nullptr);
        EXPECT_EQ(item("saveRecipe")->isEnabled(), row.save);
        EXPECT_EQ(item("saveRecipeAs")->isEnabled(), row.saveAs);
        EXPECT_EQ(item("revertToSaved")->isEnabled(), row.revert);
        for (const char* always : {"browseRecipes", "newRecipe", "importRecipe", "manageRecipes"})
            EXPECT_TRUE(item(always)->isEnabled()) << always;
    }
    EXPECT_EQ(picker->toolTip(), QStringLiteral("Switch, save, or manage Recipes"));

    // A built-in Recipe is saved through the sheet, as a new Recipe.
    item("saveRecipe")->trigger();
    EXPECT_TRUE(state->isRecipeSaveSheetPresented());
}

TEST_F(RecipePickerMenuTest, TheItemsInOrderAndWhatTheyDo) {
    QStringList titles;
    for (QAction* action : items())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // No recent Recipe: "Browse Recipes…" follows the first separator.
    EXPECT_EQ(titles,
              (QStringList{"&Save Recipe", "Save Recipe &As…", "&Revert to Saved", "-", "&Browse Recipes…",
                           "-", "&New Recipe", "&Import Recipe…", "&Manage Recipes…"}));

    item("browseRecipes")->trigger();
    EXPECT_EQ(state->libraryTab(), LibraryTab::recipes);
    item("manageRecipes")->trigger();
    EXPECT_TRUE(state->isRecipeManagerPresented());
    ASSERT_TRUE(waitForShown(QStringLiteral("recipeManager")));
    // The manager is closed and its going awaited before the next item is triggered, so no dialog
    // from this step is left over.
    shown(QStringLiteral("recipeManager"))->reject();
    ASSERT_TRUE(waitForGone(QStringLiteral("recipeManager")));

    item("importRecipe")->trigger();
    ASSERT_EQ(services.fileDialogs.openRequests.size(), 1u);
    EXPECT_EQ(services.fileDialogs.openRequests[0].prompt, QStringLiteral("Import"));

    // Untitled steps would be lost: a new Recipe asks first.
    steps().addStep(test::renameKind);
    item("newRecipe")->trigger();
    EXPECT_EQ(state->pendingSwitchDestination(), RecipeSwitchDestination::untitled(true));
    // Clears the question just raised, so the save sheet below is asked for with no switch
    // pending.
    state->setPendingSwitchDestination(std::nullopt);
    item("saveRecipeAs")->trigger();
    EXPECT_TRUE(state->isRecipeSaveSheetPresented());
}

TEST_F(RecipePickerMenuTest, TheFiveNewestRecentRecipesWithTheirMarks) {
    const QUuid odd =
        writeLibraryRecipe(QStringLiteral("Odd One"), {unknownStep()}, "Odd One.quorvellerecipe");
    loadRecipe(odd);
    const std::vector<Recipe>& builtIns = BuiltInRecipes::all();
    for (std::size_t index = 0; index < 7; ++index)
        loadRecipe(builtIns[index].id);
    // Eight recent Recipes, newest first; the menu lists five.
    EXPECT_EQ(recipes().recentIDs().size(), 8u);
    // Built-in 6 was loaded last and leads. Of the eight, built-ins 1 and 0 and the odd one are
    // the oldest and fall outside the five.
    const std::vector<QString> expected{builtIns[6].name, builtIns[5].name, builtIns[4].name,
                                        builtIns[3].name, builtIns[2].name};
    EXPECT_EQ(recentNames(), expected);
    EXPECT_FALSE(item("recentHeading")->isEnabled());
    EXPECT_EQ(item("recentHeading")->text(), QStringLiteral("Recent"));
    EXPECT_FALSE(recentItem(builtIns[6].name)->icon().isNull()) << "the loaded Recipe's check mark";
    EXPECT_TRUE(recentItem(builtIns[5].name)->icon().isNull());

    // Loading the odd one again brings it to the top, checked rather than warned about; once another
    // is loaded it carries the warning.
    loadRecipe(odd);
    EXPECT_EQ(recentNames().front(), QStringLiteral("Odd One"));
    EXPECT_NE(recentItem(QStringLiteral("Odd One"))->toolTip(), QStringLiteral("Not fully compatible"));
    // With the odd one back on top the five are odd, 6, 5, 4, 3, so built-in 3 is now the last
    // entry and built-in 2 has dropped out.
    ASSERT_NE(recentItem(builtIns[3].name), nullptr);
    recentItem(builtIns[3].name)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isLoaded(builtIns[3].id); }, 20000));
    EXPECT_FALSE(recentItem(QStringLiteral("Odd One"))->icon().isNull());
    EXPECT_EQ(recentItem(QStringLiteral("Odd One"))->toolTip(), QStringLiteral("Not fully compatible"));

    // With unsaved changes, choosing a recent Recipe asks first.
    steps().setPipeline(Pipeline{});
    recentItem(QStringLiteral("Odd One"))->trigger();
    EXPECT_EQ(state->pendingSwitchDestination(), RecipeSwitchDestination::recipe(odd));
}

TEST_F(RecipePickerMenuTest, TheMenuCannotBeOpenedDuringARunOrAnInstall) {
    EXPECT_TRUE(picker->isEnabled());
    state->runState().start(ExecutionPlan{}, {}, {}, 1);
    // No event is handled between the start and this line, so the picker has to be locked by the
    // start itself.
    EXPECT_FALSE(picker->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->runState().phase().is(RunState::Phase::Kind::running); },
                                20000));
    EXPECT_TRUE(picker->isEnabled());
    // With no Homebrew the install ends at once, but it starts locked.
    state->installFlow().installTools({ToolID::gifski}, state->toolState());
    EXPECT_FALSE(picker->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isEnabled(); }, 20000));
}

TEST_F(RecipePickerMenuTest, ALongNameIsShortenedInTheMiddle) {
    steps().addStep(test::renameKind);
    const QString name =
        QStringLiteral("Beginning of a very long Recipe name that goes on and on until its End");
    saveOwnRecipe(name);
    picker->resize(160, picker->height());
    // Only the displayed text depends on the width; title() keeps the full name, as the last
    // expectation shows.
    const QString shown = picker->displayedTitle();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Beg"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("End"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("…")));
    EXPECT_EQ(picker->title(), name);
}

TEST_F(RecipePickerMenuTest, AnAmpersandInANameIsShownNotTakenAsAShortcut) {
    steps().addStep(test::renameKind);
    saveOwnRecipe(QStringLiteral("Salt & Pepper"));
    EXPECT_EQ(picker->title(), QStringLiteral("Salt & Pepper"));
    EXPECT_EQ(picker->displayedTitle(), QStringLiteral("Salt & Pepper"));
    // Qt draws a doubled ampersand as one and takes a single one as a mnemonic, so the button text
    // and the menu entry hold the escaped form while title() and displayedTitle() hold the plain
    // name.
    EXPECT_EQ(picker->text(), QStringLiteral("Salt && Pepper"));
    ASSERT_NE(recentItem(QStringLiteral("Salt && Pepper")), nullptr);
}

} // namespace
} // namespace quorvelle
