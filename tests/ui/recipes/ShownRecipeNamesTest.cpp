/*
 * Follows names with a direction override, a line feed and a tab through the user interface and
 * compares the exact text each view shows. The first test is one chain: the Recipe imported
 * through the review is then looked up in the picker, the switch question, the manager and the
 * delete alert, so each stage needs the one before. The second test checks the file list with a
 * real file on disk.
 */
#include "RecipeSheetsTesting.h"
#include "steps/PlanFixtures.h"
#include "ui/recipes/ImportReviewView.h"
#include "ui/recipes/RecipeManagerView.h"
#include "ui/recipes/RecipePickerMenu.h"
#include "ui/workbench/FileListModel.h"

#include <QAbstractItemModel>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <fstream>

namespace quorvelle {
namespace {

using test::makeRecipe;
using test::makeStep;

// A name that overrides the direction of what follows and breaks its line: every view shows its
// controls as symbols and keeps it from reordering the words around it; the library keeps it as it is.
const QString hostile = QStringLiteral("\u202Eevil\n\tname שלום");
// The override U+202E becomes U+FFFD, the line feed U+240A and the tab U+2409. U+2068 and U+2069
// isolate the whole name, so its Hebrew letters cannot reorder the words around it. An escape
// takes exactly four hex digits, so the e of evil is not read as part of it.
const QString shownHostile = QStringLiteral("\u2068\uFFFDevil\u240A\u2409name שלום\u2069");

class ShownRecipeNamesTest : public test::RecipeWindowTest {};

TEST_F(ShownRecipeNamesTest, TheImportReviewThePickerAndTheManagerShowANameSafely) {
    const Recipe recipe = makeRecipe(hostile, {makeStep("rename")});
    state->openURLs({test::writeRecipe(test::makeTempFolder() / "hostile.quorvellerecipe", recipe)});
    ASSERT_TRUE(waitForShown(QStringLiteral("importReview")));
    auto* review = qobject_cast<ui::ImportReviewView*>(shown(QStringLiteral("importReview")));
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("importTitle"))->text(),
              "Import “" + shownHostile + "”?");
    QTest::keyClick(review, Qt::Key_Return);
    ASSERT_TRUE(waitForGone(QStringLiteral("importReview")));
    // Listing and loading are waited for separately. The lookup uses the raw name, so it finds the
    // Recipe only if the library kept the controls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryNamed(hostile).has_value(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isLoaded(recipe.id); }, 20000));
    EXPECT_EQ(recipes().loadedRecipe()->name, hostile) << "stored as it came";

    auto* picker = window->findChild<ui::RecipePickerMenu*>(QStringLiteral("recipePickerMenu"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), shownHostile);
    // Lets pending events run once before the menu's actions are read.
    QTest::qWait(0);
    QStringList recent;
    for (QAction* action : picker->pickerMenu()->actions())
        if (action->objectName() == QLatin1String("recentRecipe"))
            recent << action->text();
    EXPECT_TRUE(recent.contains(shownHostile)) << recent.join(", ").toStdString();
    // This edit marks the title, with the suffix outside the isolated name, and also gives the
    // switch question below unsaved changes to ask about.
    steps().addStep(test::resizeKind);
    EXPECT_EQ(picker->title(), shownHostile + " — Edited");
    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(true));
    ASSERT_TRUE(waitForShown(QStringLiteral("recipeSwitchDialog")));
    auto* question = qobject_cast<QMessageBox*>(shown(QStringLiteral("recipeSwitchDialog")));
    EXPECT_EQ(question->text(), "Save changes to “" + shownHostile + "”?");
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    ASSERT_TRUE(waitForGone(QStringLiteral("recipeSwitchDialog")));

    state->setRecipeManagerPresented(true);
    ASSERT_TRUE(waitForShown(QStringLiteral("recipeManager")));
    auto* manager = qobject_cast<ui::RecipeManagerView*>(shown(QStringLiteral("recipeManager")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::vector<QUuid> ids = manager->shownIDs();
        return std::ranges::find(ids, recipe.id) != ids.end();
    }));
    QTableView* table = manager->table();
    QAbstractItemModel* model = table->model();
    int row = 0;
    // Without a match the loop stops at rowCount(), which the check below turns into a failure
    // before the row is used.
    while (row < model->rowCount() && model->index(row, 0).data().toString() != shownHostile)
        ++row;
    ASSERT_LT(row, model->rowCount()) << "the name is listed as shown";
    // Screen readers get this role, so it has to carry the same cleaned text as the cell.
    EXPECT_EQ(model->index(row, 0).data(Qt::AccessibleTextRole).toString(), shownHostile);
    const QRect cell = table->visualRect(model->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(manager->button(QStringLiteral("delete")), Qt::LeftButton);
    // Read straight after the click, without a wait: the alert must already exist when the click
    // returns.
    QMessageBox* alert = manager->deleteConfirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Delete “" + shownHostile + "”?");
    QTest::mouseClick(alert->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
}

// A file name in the list reads the same way; the file itself is left as it is named.
TEST_F(ShownRecipeNamesTest, TheFileListShowsAFileNameSafely) {
    const std::filesystem::path file = test::makeTempFolder() / "\u202Eevil\n\tname.txt";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before it is added.
    std::ofstream(file) << "text";
    state->addFiles({test::toQString(file)});
    auto* table = window->findChild<QTableView*>(QStringLiteral("fileListTable"));
    ASSERT_NE(table, nullptr);
    QAbstractItemModel* model = table->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 1; }, 20000));
    const QModelIndex name = model->index(0, ui::FileListModel::fileColumn);
    // The three controls are replaced as in a Recipe name, but here no isolate characters surround
    // the result.
    EXPECT_EQ(name.data().toString(), "\uFFFDevil\u240A\u2409name.txt");
    // Under the name, the folder it is in.
    EXPECT_EQ(name.data(Qt::ToolTipRole).toString(),
              "\uFFFDevil\u240A\u2409name.txt\n" + test::toQString(file.parent_path()));
}

} // namespace
} // namespace quorvelle
