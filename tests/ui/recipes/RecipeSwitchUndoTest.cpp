/*
 * Drives the main window with clicks and key presses to check that the undo and redo entries of
 * one Recipe do not outlive a switch to another or a New. The fixture writes a two-step Recipe
 * into the library and loads it. Each test then edits it, leaves it by discarding the edits, and
 * compares the steps, the undo action and the effect of the shortcuts. The edit has to come first,
 * because the helpers wait for the question about unsaved changes and fail when it does not show.
 */
#include "RecipeSheetsTesting.h"
#include "core/steps/ConvertParameters.h"
#include "steps/PlanFixtures.h"
#include "ui/menus/AppCommands.h"
#include "ui/recipes/RecipeManagerView.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableView>

namespace quorvelle {
namespace {

using test::makeStep;

// An undo history belongs to the steps on screen: a Recipe switch or New starts a fresh one, so no undo
// or redo brings another Recipe's steps back.
class RecipeSwitchUndoTest : public test::RecipeWindowTest {
protected:
    void SetUp() override {
        test::RecipeWindowTest::SetUp();
        ConvertParameters webp;
        webp.format = OutputImageFormat::webp;
        // Writing the file only gets the Recipe listed; the load below puts its steps on screen.
        // The tests click the Lossless switch of its convert step.
        dailyWeb =
            writeLibraryRecipe(QStringLiteral("Daily Web"),
                               {makeStep("resize-image"), makeStep("convert-image", webp.encodedData())},
                               "daily-web.quorvellerecipe");
        loadRecipe(dailyWeb);
        ASSERT_TRUE(isLoaded(dailyWeb));
    }

    QAction* undo() { return window->commands().undoAction(); }
    QAction* redo() { return window->commands().redoAction(); }
    // The Edit menu's items as the menu bar shows them once opened.
    QStringList editMenuItems() {
        for (QAction* menu : window->menuBar()->actions())
            if (test::shownText(*menu) == QLatin1String("Edit")) {
                QMenu* edit = menu->menu();
                // QMenu emits this signal just before it opens. Emitting it by hand runs whatever
                // refreshes the items on opening, without a popup that would hold the mouse and
                // keyboard.
                Q_EMIT edit->aboutToShow();
                QStringList items;
                // Disabled items are left out along with separators, so a greyed Undo counts as
                // absent from the list.
                for (QAction* item : edit->actions())
                    if (!item->isSeparator() && item->isEnabled())
                        items << test::shownText(*item);
                return items;
            }
        return {};
    }
    // The step panel's visible "Lossless" switch of the Convert Image step.
    QCheckBox* losslessToggle() {
        // The search covers the whole window, and isVisible() is also false for a box inside a
        // hidden parent. Null means the panel does not show the switch yet, so callers poll.
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Lossless") && box->isVisible())
                return box;
        return nullptr;
    }
    // Picks the Recipe in the Recipe manager with the mouse and loads it; unsaved changes are discarded
    // at the switch question.
    void switchThroughTheManager(const QUuid& id) {
        state->setRecipeManagerPresented(true);
        ASSERT_TRUE(waitForShown(QStringLiteral("recipeManager")));
        auto* manager = qobject_cast<ui::RecipeManagerView*>(shown(QStringLiteral("recipeManager")));
        // The row is worked out from the shown ids, so the manager must first list as many Recipes
        // as the library does.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return manager->shownIDs().size() == recipes().summaries().size(); }));
        const std::vector<QUuid> ids = manager->shownIDs();
        // An id that is not listed gives the row one past the end: with 3 ids that is row 3, which
        // the check below refuses before anything is clicked.
        const int row = static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        ASSERT_LT(row, static_cast<int>(ids.size()));
        QTableView* table = manager->table();
        // visualRect() answers in viewport coordinates, and a row scrolled out of view would put
        // the click outside the viewport.
        table->scrollTo(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 0)).center());
        QTest::mouseClick(manager->button(QStringLiteral("load")), Qt::LeftButton);
        discardAtTheQuestion();
    }
    void discardAtTheQuestion() {
        ASSERT_TRUE(waitForShown(QStringLiteral("recipeSwitchDialog")));
        QTest::mouseClick(in(QStringLiteral("recipeSwitchDialog"), QStringLiteral("discard")),
                          Qt::LeftButton);
        ASSERT_TRUE(waitForGone(QStringLiteral("recipeSwitchDialog")));
    }
    void pressInWindow(QKeyCombination keys) {
        // Window shortcuts act in the active window, and a dialog closed just before may have
        // taken that from this one.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), keys.key(), keys.keyboardModifiers());
    }

    QUuid dailyWeb;
};

TEST_F(RecipeSwitchUndoTest, SwitchingToAnotherRecipeLeavesNothingToUndoOrRedo) {
    const Recipe& emailReady = BuiltInRecipes::all().at(1);
    // The Recipe is picked by position, so a reordered list stops here and not at a puzzling title
    // check later.
    ASSERT_EQ(emailReady.name, QStringLiteral("Email-Ready"));

    // An edit, undone and redone once, so both directions hold an entry of Daily Web.
    QCheckBox* lossless = nullptr;
    // The lambda stores the pointer and tests it in one go, so the wait ends with the switch
    // found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (lossless = losslessToggle()) != nullptr; }));
    QTest::mouseClick(lossless, Qt::LeftButton);
    ASSERT_TRUE(recipes().hasUnsavedChanges());
    EXPECT_EQ(test::shownText(*undo()), QStringLiteral("Undo Change Convert Image Settings"));
    // A copy, since the pipeline on screen is replaced by the switch; the last comparison needs
    // the edited steps.
    const Pipeline edited = steps().pipeline();

    switchThroughTheManager(emailReady.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return isLoaded(emailReady.id); }, 20000));
    ASSERT_EQ(steps().pipeline(), emailReady.pipeline);
    EXPECT_FALSE(undo()->isEnabled());
    // Joining the items lets one search find Undo whatever edit is named after it.
    EXPECT_FALSE(editMenuItems().join(u'|').contains(QStringLiteral("Undo")));

    // Ctrl+Z and Ctrl+Shift+Z change nothing: the steps stay Email-Ready's, unedited.
    pressInWindow(Qt::CTRL | Qt::Key_Z);
    pressInWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    // Gives work queued by the two key presses time to run, so that a late change to the steps
    // would still be caught below.
    QTest::qWait(50);
    EXPECT_EQ(steps().pipeline(), emailReady.pipeline);
    EXPECT_FALSE(recipes().hasUnsavedChanges());
    EXPECT_EQ(recipes().pickerTitle(), QStringLiteral("Email-Ready"));
    EXPECT_NE(steps().pipeline(), edited);

    // Edits of the Recipe on screen are undone as before.
    steps().addStep(test::renameKind);
    EXPECT_EQ(test::shownText(*undo()), QStringLiteral("Undo Add Rename"));
    pressInWindow(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(steps().pipeline(), emailReady.pipeline);
}

TEST_F(RecipeSwitchUndoTest, NewLeavesNothingToUndoOrRedo) {
    QCheckBox* lossless = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (lossless = losslessToggle()) != nullptr; }));
    QTest::mouseClick(lossless, Qt::LeftButton);
    // The second of two edits. The undo below takes back the rename alone, so the Lossless edit
    // remains to undo, the rename to redo, and the changes stay unsaved.
    steps().addStep(test::renameKind);
    pressInWindow(Qt::CTRL | Qt::Key_Z);
    ASSERT_TRUE(redo()->isEnabled()) << "the undone edit waits to be redone";
    ASSERT_TRUE(recipes().hasUnsavedChanges());

    pressInWindow(Qt::CTRL | Qt::Key_N);
    discardAtTheQuestion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps().pipeline().actions.empty(); }));
    EXPECT_FALSE(recipes().loadedRecipe().has_value());
    EXPECT_FALSE(undo()->isEnabled());
    EXPECT_FALSE(redo()->isEnabled());
    // Either shortcut would put steps back into the empty list if an entry had been kept.
    pressInWindow(Qt::CTRL | Qt::Key_Z);
    pressInWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QTest::qWait(50);
    EXPECT_TRUE(steps().pipeline().actions.empty());
}

} // namespace
} // namespace quorvelle
