/*
 * Drives the Recipe manager sheet as a user does, through its search field, table, header,
 * buttons, menus and dialogs, over a library of real files. The fixture writes two user Recipes
 * beside the built-in ones, and each test of the sheet opens it by setting a flag in the app
 * state. Commands finish later through the event loop, so tests wait for the listing, the loaded
 * Recipe or a dialog to change. Where nothing should happen there is no change to wait for, and a
 * short fixed pause gives a wrong result time to show. Rows are found by id, because searching,
 * sorting and renaming move them.
 */
#include "ui/recipes/RecipeManagerView.h"

#include "RecipeSheetsTesting.h"
#include "recipes/RecipeFileName.h"
#include "state/run/RunState.h"
#include "steps/PlanFixtures.h"
#include "ui/recipes/RecipeDetailView.h"
#include "ui/recipes/RecipeManagerModel.h"
#include "ui/recipes/RecipeSheetParts.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>

namespace quorvelle {
namespace {

using test::makeRecipe;
using test::unknownStep;
using test::writeRecipe;

using test::makeStep;

class RecipeManagerViewTest : public test::RecipeWindowTest {
protected:
    // The object name by which the sheet is looked up among the shown windows.
    static inline const QString sheetName = QStringLiteral("recipeManager");

    void SetUp() override {
        test::RecipeWindowTest::SetUp();
        // The two Recipes differ in ways the tests depend on. "apple" is lower case, has a
        // description and is the newer; "Zebra" has a capital, no description, an older date and a
        // step of an unknown kind.
        Recipe apple =
            makeRecipe(QStringLiteral("apple"), {makeStep("rename")}, QStringLiteral("Crisp fruit"));
        apple.updatedAt = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
        Recipe zebra = makeRecipe(QStringLiteral("Zebra"), {makeStep("resize-image"), unknownStep()});
        zebra.updatedAt = QDateTime(QDate(2026, 2, 10), QTime(8, 0), Qt::UTC);
        appleID = writeLibraryRecipe(apple, "apple.quorvellerecipe");
        zebraID = writeLibraryRecipe(zebra, "Zebra.quorvellerecipe");
    }

    // Opens the sheet and returns it once its rows match the listing. A new call is needed after
    // the sheet has closed, as the old pointer then no longer stands for the open sheet.
    ui::RecipeManagerView* openManager() {
        state->setRecipeManagerPresented(true);
        EXPECT_TRUE(waitForShown(sheetName));
        auto* manager = qobject_cast<ui::RecipeManagerView*>(shown(sheetName));
        // The reload it starts on opening has come in.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return manager->shownIDs().size() == recipes().summaries().size(); }));
        return manager;
    }
    // The names in row order. The sheet gives ids alone, so each is looked up in the listing; an
    // id no longer listed adds no name.
    std::vector<QString> shownNames(ui::RecipeManagerView& manager) {
        std::vector<QString> names;
        for (const QUuid& id : manager.shownIDs())
            for (const RecipeSummary& summary : recipes().summaries())
                if (summary.id == id)
                    names.push_back(summary.name);
        return names;
    }
    void clickHeader(ui::RecipeManagerView& manager, int column) {
        QHeaderView* header = manager.table()->horizontalHeader();
        // Clicks ten pixels inside the section, clear of the edge where a press could start
        // resizing the column. The viewport gets the click because that is where a header takes
        // mouse input.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
    QStringList menuTitles(ui::RecipeManagerView& manager, const QUuid& id) {
        // The menu is built but not opened, so no menu loop blocks the test. It has no parent, so
        // the pointer here deletes it. A menu has to be returned even for an id that is not
        // listed; it is then empty.
        std::unique_ptr<QMenu> menu(manager.makeContextMenu(id, nullptr));
        QStringList titles;
        for (QAction* action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }
    // Finds the action by object name, since its text carries mnemonics and ellipses. A name that
    // is not in the menu triggers nothing, and the caller notices when its expected result does
    // not come.
    void triggerInMenu(ui::RecipeManagerView& manager, const QUuid& id, const char* name) {
        std::unique_ptr<QMenu> menu(manager.makeContextMenu(id, nullptr));
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                action->trigger();
    }
    // Deletes a user Recipe's file without telling the library. The listing goes on showing the
    // Recipe until the next reload, which is the state several tests want. A built-in Recipe has
    // no file and fails the assertion.
    void removeFileOf(const QUuid& id) {
        bool found = false;
        std::optional<std::filesystem::path> file;
        recipes().fileURLForRecipe(id, [&](auto path) {
            file = path;
            found = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return found; }));
        ASSERT_TRUE(file.has_value());
        std::filesystem::remove(*file);
    }

    QUuid appleID;
    QUuid zebraID;
    const Recipe builtIn = BuiltInRecipes::all().at(0);
};

TEST_F(RecipeManagerViewTest, TheModelPassesTheTester) {
    ui::RecipeManagerModel model;
    // Attached before the first change, as the tester checks the model when signals report one.
    // Warning mode logs a broken rule instead of using the QtTest runner, which GoogleTest cases
    // do not have.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setSummaries(recipes().summaries());
    ui::RecipeManagerRows rows;
    rows.setSourceModel(&model);
    QAbstractItemModelTester rowsTester(&rows, QAbstractItemModelTester::FailureReportingMode::Warning);
    rows.setSearchText(QStringLiteral("web"));
    rows.sort(ui::RecipeManagerModel::name);
    // Emptied while a search and a sort are in force, so the rows on top have to follow the source
    // down to nothing with both active.
    model.setSummaries({});
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(RecipeManagerViewTest, SearchKeepsNameOrDescriptionMatchesAsTyped) {
    // No space in its name, and no description: its only step gives no summary line either.
    writeLibraryRecipe(QStringLiteral("Plain"), {unknownStep()}, "Plain.quorvellerecipe");
    ui::RecipeManagerView* manager = openManager();
    EXPECT_EQ(manager->size(), ui::RecipeManagerView::sheetSize);
    EXPECT_EQ(manager->searchField()->placeholderText(), QStringLiteral("Search Recipes"));
    // Taken before any search, as the count to return to when the field is cleared.
    const qsizetype all = static_cast<qsizetype>(recipes().summaries().size());
    // States the expected rule apart from the view: a match in the name or the description,
    // ignoring case. A Recipe without a description can match by name alone.
    const auto matches = [](const RecipeSummary& summary, const QString& word) {
        return summary.name.contains(word, Qt::CaseInsensitive) ||
               (summary.summary && summary.summary->contains(word, Qt::CaseInsensitive));
    };
    struct Row {
        QString search;
        QString kept;    // a Recipe that must be among the rows
        QString dropped; // one that must not be
    };
    // "CRISP" keeps apple through its description "Crisp fruit", not its name. The single space
    // finds apple in the same description, while Plain has no space anywhere.
    const Row rows[] = {
        {QStringLiteral("web"), QStringLiteral("Web Images"), QStringLiteral("apple")},
        {QStringLiteral("CRISP"), QStringLiteral("apple"), QStringLiteral("Zebra")},
        // A space is searched for, not ignored.
        {QStringLiteral(" "), QStringLiteral("apple"), QStringLiteral("Plain")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.search.toStdString());
        // The rows are read straight after this call, so the search has to take effect at once,
        // without a delay.
        manager->searchField()->setText(row.search);
        const std::vector<QString> names = shownNames(*manager);
        EXPECT_NE(std::find(names.begin(), names.end(), row.kept), names.end());
        EXPECT_EQ(std::find(names.begin(), names.end(), row.dropped), names.end());
        // Counting the matches over the whole listing covers the Recipes that the row does not
        // name: one kept or dropped wrongly changes the total.
        qsizetype expected = 0;
        for (const RecipeSummary& summary : recipes().summaries())
            expected += matches(summary, row.search) ? 1 : 0;
        EXPECT_EQ(static_cast<qsizetype>(names.size()), expected);
        // isVisibleTo asks whether the label would show whenever the sheet does, so the answer
        // does not depend on the window being on screen.
        EXPECT_FALSE(manager->noResults()->isVisibleTo(manager));
    }
    manager->searchField()->setText(QStringLiteral("no such recipe"));
    EXPECT_TRUE(manager->shownIDs().empty());
    EXPECT_TRUE(manager->noResults()->isVisibleTo(manager));
    // The message repeats the search as typed, in curly quotes.
    EXPECT_TRUE(manager->noResults()->text().contains(QStringLiteral("“no such recipe”")));
    manager->searchField()->clear();
    EXPECT_EQ(static_cast<qsizetype>(manager->shownIDs().size()), all);
    EXPECT_FALSE(manager->noResults()->isVisibleTo(manager));
}

// Under a Turkish locale a name typed as it is shown is found (its I is not lowered to a dotless ı),
// and the Modified column writes the date and time as the locale does, the month abbreviated.
TEST_F(RecipeManagerViewTest, OtherLanguagesFindTheirNamesAndWriteTheirOwnDates) {
    const QLocale before;
    // Puts the default locale back on leaving the test, also when an assertion returns early;
    // otherwise later tests would run in the wrong language.
    struct Restore {
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{before};
    Recipe gif = makeRecipe(QStringLiteral("GIF Loop"), {makeStep("rename")});
    // Close to midday UTC, so the local date is the 27th or 28th of December in any time zone.
    // Month and year can therefore be fixed in the expected texts, while the day is worked out
    // below.
    gif.updatedAt = QDateTime(QDate(2026, 12, 27), QTime(12, 7), Qt::UTC);
    const QUuid gifID = writeLibraryRecipe(gif, "GIF Loop.quorvellerecipe");
    writeLibraryRecipe(makeRecipe(QStringLiteral("Images for Print"), {makeStep("rename")}),
                       "Images for Print.quorvellerecipe");

    // Set before the sheet opens, so that the sheet is built under this locale as well.
    QLocale::setDefault(QLocale(QStringLiteral("tr_TR")));
    ui::RecipeManagerView* manager = openManager();
    for (const char* typed : {"images", "gif", "GIF", "Images"}) {
        SCOPED_TRACE(typed);
        manager->searchField()->clear();
        // Typed key by key, so the rows are filtered for each beginning of the word too, as they
        // are for a user.
        QTest::keyClicks(manager->searchField(), QString::fromLatin1(typed));
        ASSERT_FALSE(manager->shownIDs().empty());
        // QString compares without case by rules that do not depend on the locale, so the check
        // itself is not affected by the Turkish setting.
        EXPECT_TRUE(shownNames(*manager).front().contains(QString::fromLatin1(typed), Qt::CaseInsensitive));
    }
    manager->searchField()->clear();

    const QTime local = gif.updatedAt.toLocalTime().time();
    const int day = gif.updatedAt.toLocalTime().date().day();
    const struct {
        const char* locale;
        QString expected;
    } dates[] = {
        {"de_DE", QStringLiteral("%1. Dez. 2026 %2").arg(day).arg(local.toString(QStringLiteral("HH:mm")))},
        {"fr_FR", QStringLiteral("%1 déc. 2026 %2").arg(day).arg(local.toString(QStringLiteral("HH:mm")))},
        {"en_US",
         QStringLiteral("Dec %1, 2026 at %2").arg(day).arg(local.toString(QStringLiteral("h:mm AP")))},
    };
    // Looks up the row and asks the model again at each call. The locale changes below without a
    // reload, so the text has to be made when it is read, not stored with the row.
    const auto modifiedCell = [&] {
        const std::vector<QUuid> ids = manager->shownIDs();
        const int row = static_cast<int>(std::find(ids.begin(), ids.end(), gifID) - ids.begin());
        QAbstractItemModel* model = manager->table()->model();
        return model->index(row, ui::RecipeManagerModel::modified).data().toString();
    };
    for (const auto& date : dates) {
        SCOPED_TRACE(date.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(date.locale)));
        // Locale data may put a narrow no-break space before AM or PM. It is turned into a plain
        // space so the expected text holds with either.
        EXPECT_EQ(modifiedCell().replace(u'\u202F', u' '), date.expected);
        // Compared without that replacement: the column has to show exactly what the shared
        // function returns.
        EXPECT_EQ(ui::abbreviatedDateAndTime(gif.updatedAt), modifiedCell());
    }
}

TEST_F(RecipeManagerViewTest, SortingByNameOrModifiedOnly) {
    ui::RecipeManagerView* manager = openManager();
    // The row of a name, counted from zero. A name that is not shown gives the number of rows.
    const auto position = [&](const QString& name) {
        const std::vector<QString> names = shownNames(*manager);
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // The listing's own order first: apple before Zebra.
    std::vector<QString> listing;
    for (const RecipeSummary& summary : recipes().summaries())
        listing.push_back(summary.name);
    // Until a header is clicked, the table keeps the order of the listing.
    EXPECT_EQ(shownNames(*manager), listing);
    EXPECT_LT(position("apple"), position("Zebra"));

    clickHeader(*manager, ui::RecipeManagerModel::steps);
    EXPECT_EQ(shownNames(*manager), listing) << "Steps does not sort";

    clickHeader(*manager, ui::RecipeManagerModel::name);
    EXPECT_GT(position("apple"), position("Zebra")) << "capitals first";
    // Names are compared by character code: "a" is 97 and "Z" is 90, so the one name in lower case
    // comes after every capital and takes the last row.
    EXPECT_EQ(position("apple"), static_cast<long>(listing.size()) - 1);

    // Oldest first: the built-in Recipes' fixed date, then Zebra, then apple; a second click turns it round.
    clickHeader(*manager, ui::RecipeManagerModel::modified);
    // 2 March is later than 10 February, so apple is last and Zebra second to last, with the
    // built-in Recipes above them.
    EXPECT_EQ(shownNames(*manager).back(), QStringLiteral("apple"));
    EXPECT_EQ(position("Zebra"), static_cast<long>(listing.size()) - 2);
    clickHeader(*manager, ui::RecipeManagerModel::modified);
    EXPECT_EQ(shownNames(*manager).front(), QStringLiteral("apple"));
    // Reversed, the same order puts apple in row 0 and Zebra in row 1.
    EXPECT_EQ(position("Zebra"), 1);

    // A search and its end keep the sort.
    manager->searchField()->setText(QStringLiteral("zzz"));
    manager->searchField()->clear();
    EXPECT_EQ(shownNames(*manager).front(), QStringLiteral("apple"));
}

TEST_F(RecipeManagerViewTest, TheCellsOfABuiltInAndOfAnOddUserRecipe) {
    ui::RecipeManagerView* manager = openManager();
    QAbstractItemModel* model = manager->table()->model();
    const auto rowOf = [&](const QUuid& id) {
        const std::vector<QUuid> ids = manager->shownIDs();
        return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    };
    // Finds the row by id at each call, so a test names the Recipe and column and need not know
    // the order.
    const auto cell = [&](const QUuid& id, int column, int role = Qt::DisplayRole) {
        return model->index(rowOf(id), column).data(role);
    };
    using Column = ui::RecipeManagerModel;
    // A built-in Recipe shows a dash although it has a date, the one that places it when sorting
    // by Modified.
    EXPECT_EQ(cell(builtIn.id, Column::modified).toString(), QStringLiteral("—"));
    EXPECT_TRUE(cell(builtIn.id, Column::name, Column::builtInRole).toBool());
    EXPECT_FALSE(cell(builtIn.id, Column::name, Column::incompatibleRole).toBool());
    // The step of an unknown kind is counted as well: one resize step and one unknown step make
    // two.
    EXPECT_EQ(cell(zebraID, Column::steps).toString(), QStringLiteral("2"));
    // In the user's time zone, as US English writes it.
    const QDateTime updated = QDateTime(QDate(2026, 2, 10), QTime(8, 0), Qt::UTC).toLocalTime();
    EXPECT_EQ(cell(zebraID, Column::modified).toString(),
              QLocale().toString(updated, QStringLiteral("MMM d, yyyy 'at' h:mm AP")));
    EXPECT_TRUE(cell(zebraID, Column::name, Column::incompatibleRole).toBool());
    // The tooltip sits on the name cell, the same cell that carries the incompatible mark.
    EXPECT_EQ(cell(zebraID, Column::name, Qt::ToolTipRole).toString(),
              QStringLiteral("Contains steps this version of Quorvelle can't run"));
    // This comes from the resize step; the unknown step adds no tool of its own.
    EXPECT_EQ(cell(zebraID, Column::requiredTools).toString(), QStringLiteral("ImageMagick"));
    EXPECT_EQ(cell(appleID, Column::requiredTools).toString(), QString()) << "rename needs no tool";
    EXPECT_FALSE(cell(appleID, Column::name, Column::builtInRole).toBool());
}

TEST_F(RecipeManagerViewTest, TheActionBarFollowsTheSelection) {
    ui::RecipeManagerView* manager = openManager();
    // Collects the enabled buttons in a fixed order, so one comparison shows both what is missing
    // and what is there by mistake.
    const auto enabled = [&] {
        QStringList names;
        for (const char* name : {"load", "duplicate", "rename", "export", "delete", "viewDetails", "done"})
            if (manager->button(QLatin1String(name))->isEnabled())
                names << QLatin1String(name);
        return names;
    };
    const QStringList forAny{"load", "duplicate", "export", "viewDetails", "done"};
    const QStringList forUser{"load", "duplicate", "rename", "export", "delete", "viewDetails", "done"};
    // With nothing selected, closing the sheet is the one thing left to do.
    EXPECT_EQ(enabled(), QStringList{QStringLiteral("done")});
    manager->select(builtIn.id);
    EXPECT_EQ(enabled(), forAny);
    // Rename, Reveal and Delete are left out of a built-in Recipe's menu, while in the action bar
    // Rename and Delete stay visible but disabled.
    EXPECT_EQ(menuTitles(*manager, builtIn.id), (QStringList{"&Load", "D&uplicate", "&Export…"}));

    // A click on a row selects it.
    manager->searchField()->setText(QStringLiteral("apple"));
    QTableView* table = manager->table();
    // The search has left apple as the first row, so row 0 can be clicked without looking it up.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 0)).center());
    EXPECT_EQ(manager->selection(), appleID);
    EXPECT_EQ(enabled(), forUser);
    EXPECT_EQ(
        menuTitles(*manager, appleID),
        (QStringList{"&Load", "D&uplicate", "&Rename…", "Reveal Recipe &File", "&Export…", "-", "&Delete…"}));

    // Hidden by the search, it is still the selected Recipe.
    manager->searchField()->setText(QStringLiteral("zebra"));
    // The selection is kept as a Recipe id, not as a table row, so a filter that removes the row
    // does not clear it.
    EXPECT_EQ(manager->selection(), appleID);
    EXPECT_EQ(enabled(), forUser);

    // Gone from the library while hidden, it leaves no row selected and nothing to act on.
    removeFileOf(appleID);
    // The deleted file is noticed by this new listing; until then the selection would still name
    // apple.
    reload();
    EXPECT_EQ(manager->selection(), std::nullopt);
    EXPECT_EQ(enabled(), QStringList{QStringLiteral("done")});
    EXPECT_TRUE(menuTitles(*manager, appleID).isEmpty());
}

// Deleting the selected Recipe selects the row that takes its place (the one above, for the last row),
// and the commands act on that row; with no row left to take its place nothing is enabled.
TEST_F(RecipeManagerViewTest, DeletingTheSelectedRecipeSelectsTheNextRow) {
    ui::RecipeManagerView* manager = openManager();
    QTableView* table = manager->table();
    const auto clickRow = [&](int row) {
        // Scrolled first, because a row outside the viewport has its rectangle outside too, and a
        // click there would hit no row.
        table->scrollTo(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 0)).center());
    };
    // Deletes through the button and the confirmation, then waits until the name has left the
    // listing. The callers check the selection right after, so it has to be settled by then.
    const auto deleteSelected = [&](const QString& name) {
        QTest::mouseClick(manager->button(QStringLiteral("delete")), Qt::LeftButton);
        ASSERT_NE(manager->deleteConfirmation(), nullptr);
        QTest::mouseClick(
            manager->deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("moveToTrash")),
            Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !summaryNamed(name).has_value(); }, 20000));
    };
    const auto selectedRows = [&] { return table->selectionModel()->selectedRows().size(); };

    // The row that takes the place of the Recipe at `row` of `ids` once it is gone.
    const auto successor = [](const std::vector<QUuid>& ids, std::size_t row) {
        return row + 1 < ids.size() ? ids[row + 1] : ids[row - 1];
    };
    const auto rowOf = [](const std::vector<QUuid>& ids, const QUuid& id) {
        return static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    };

    // Taken before the deletion, since the neighbour can be worked out only while apple still has
    // a row.
    std::vector<QUuid> ids = manager->shownIDs();
    clickRow(static_cast<int>(rowOf(ids, appleID)));
    ASSERT_EQ(manager->selection(), appleID);
    const QUuid afterApple = successor(ids, rowOf(ids, appleID));
    deleteSelected(QStringLiteral("apple"));
    ASSERT_EQ(manager->selection(), afterApple);
    EXPECT_EQ(selectedRows(), 1);
    // Rename and Delete are not checked, as they depend on whether the next row is a user Recipe.
    for (const char* name : {"load", "duplicate", "export", "viewDetails"})
        EXPECT_TRUE(manager->button(QLatin1String(name))->isEnabled()) << name;
    QTest::mouseClick(manager->button(QStringLiteral("viewDetails")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->detailSheet() != nullptr; }, 20000));
    // Opening the details proves that the commands follow the new selection and not just the
    // highlight in the table.
    EXPECT_EQ(manager->detailSheet()->opened().recipe.id, afterApple);
    QTest::keyClick(manager->detailSheet(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->detailSheet() == nullptr; }));

    // The last row hands over to the one above it (by name, capitals first, Zebra is last).
    clickHeader(*manager, ui::RecipeManagerModel::name);
    // Read again, because the click on the header has changed the order.
    ids = manager->shownIDs();
    ASSERT_EQ(ids.back(), zebraID);
    clickRow(static_cast<int>(ids.size()) - 1);
    ASSERT_EQ(manager->selection(), zebraID);
    deleteSelected(QStringLiteral("Zebra"));
    // These ids date from before the deletion, so the one above Zebra is second to last.
    EXPECT_EQ(manager->selection(), ids[ids.size() - 2]);
    EXPECT_EQ(selectedRows(), 1);

    // Searched down to one user Recipe, its deletion leaves no row: nothing acts on it any more.
    const QUuid lone =
        writeLibraryRecipe(QStringLiteral("Lone"), {makeStep("rename")}, "lone.quorvellerecipe");
    // The deletion has to take the last visible row, though the library still holds other Recipes
    // behind the search.
    manager->searchField()->setText(QStringLiteral("lone"));
    ASSERT_EQ(manager->shownIDs(), std::vector<QUuid>{lone});
    clickRow(0);
    deleteSelected(QStringLiteral("Lone"));
    EXPECT_EQ(manager->selection(), std::nullopt);
    EXPECT_EQ(selectedRows(), 0);
    for (const char* name : {"load", "duplicate", "rename", "export", "delete", "viewDetails"})
        EXPECT_FALSE(manager->button(QLatin1String(name))->isEnabled()) << name;
}

TEST_F(RecipeManagerViewTest, RenameStoresTheTrimmedNameOrShowsWhyNot) {
    ui::RecipeManagerView* manager = openManager();
    manager->select(appleID);
    struct Row {
        QString typed;
        QString stored;
        std::optional<QString> error;
    };
    const QString lengthError = QStringLiteral("Recipe names must be between 1 and 200 characters.");
    // The rows run in order on one Recipe, each starting from the name the last one left: two
    // refusals keep "apple", then it becomes "Pear", then "Zebra". Three spaces trim to length 0
    // and 201 letters are one over the limit, so both ends of the range are tried.
    const Row rows[] = {
        {QStringLiteral("   "), QStringLiteral("apple"), lengthError},
        {QString(201, u'n'), QStringLiteral("apple"), lengthError},
        {QStringLiteral("  Pear  "), QStringLiteral("Pear"), std::nullopt},
        {QStringLiteral("Zebra"), QStringLiteral("Zebra"), std::nullopt}, // another Recipe's name is fine
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        // Cleared first, so that the wait for an error below cannot be met by one from the row
        // before.
        recipes().setLastError(std::nullopt);
        manager->button(QStringLiteral("rename"))->click();
        QDialog* dialog = manager->renameDialog();
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("renameField"));
        EXPECT_EQ(field->text(), manager->selectedSummary()->name);
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
        field->setText(row.typed);
        dialog->findChild<QPushButton*>(QStringLiteral("confirmRename"))->click();
        // The dialog closes for a refused name too; the reason then appears in the sheet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager->renameDialog() == nullptr; }));
        if (row.error) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return manager->errorLabel()->isVisibleTo(manager); }));
            EXPECT_EQ(manager->errorLabel()->text(), *row.error);
            EXPECT_EQ(manager->errorLabel()->toolTip(), *row.error);
        } else {
            // The selected Recipe is followed by its id, so its new name can be waited for even
            // though the name itself is what changes.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return manager->selectedSummary()->name == row.stored; }, 20000));
            EXPECT_FALSE(manager->errorLabel()->isVisibleTo(manager));
        }
        EXPECT_EQ(manager->selectedSummary()->name, row.stored);
    }
    EXPECT_EQ(shown(QStringLiteral("recipeErrorAlert")), nullptr) << "the sheet shows the errors itself";

    // Cancel only closes.
    manager->button(QStringLiteral("rename"))->click();
    manager->renameDialog()
        ->findChild<QLineEdit*>(QStringLiteral("renameField"))
        ->setText(QStringLiteral("X"));
    manager->renameDialog()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    // Nothing should follow a cancel, so there is nothing to wait for but time.
    QTest::qWait(50);
    // Asked of the selection rather than by name, as two Recipes are now called "Zebra".
    EXPECT_EQ(manager->selectedSummary()->name, QStringLiteral("Zebra"));
}

// Renamed, a Recipe moves to its new place in the sorted list; it stays the selected row and the list
// scrolls to show it.
TEST_F(RecipeManagerViewTest, ARenamedRecipeStaysSelectedAndInViewWhereTheSortPutsIt) {
    for (int index = 1; index <= 30; ++index)
        writeLibraryRecipe(QStringLiteral("Recipe %1").arg(index, 2, 10, QChar(u'0')), {makeStep("rename")},
                           QStringLiteral("recipe-%1.quorvellerecipe").arg(index).toUtf8().constData());
    const QUuid aardvark =
        writeLibraryRecipe(QStringLiteral("Aardvark"), {makeStep("rename")}, "Aardvark.quorvellerecipe");
    ui::RecipeManagerView* manager = openManager();
    QTableView& table = *manager->table();
    clickHeader(*manager, ui::RecipeManagerModel::name);
    // Worked out afresh at each call, since the point of the test is that this row changes.
    const auto rowOf = [&](const QUuid& id) {
        const std::vector<QUuid> ids = manager->shownIDs();
        return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    };
    const auto nameCell = [&](const QUuid& id) { return table.model()->index(rowOf(id), 0); };
    // The starting point is the top of the list, as far as possible from where "Zulu" will go.
    ASSERT_EQ(rowOf(aardvark), 0);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(nameCell(aardvark)).center());
    ASSERT_EQ(manager->selectedSummary()->id, aardvark);

    QTest::mouseClick(manager->button(QStringLiteral("rename")), Qt::LeftButton);
    QDialog* dialog = manager->renameDialog();
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("renameField"));
    // Typed into the field without clearing it. The result is "Zulu" only if the dialog opens with
    // the old name selected, so that the first key replaces it.
    QTest::keyClicks(field, QStringLiteral("Zulu"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmRename")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryNamed(QStringLiteral("Zulu")).has_value(); }, 20000));
    // The listing can have the new name before the table has moved the row, hence a second wait.
    // The thirty numbered Recipes all sort before "Zulu", which puts it well past row 20.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(aardvark) > 20; }));

    const QModelIndexList selected = table.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The same id as before the rename: the selection moved with the Recipe and did not stay on
    // the top row.
    EXPECT_EQ(selected.front().data(ui::RecipeManagerModel::idRole).toUuid(), aardvark);
    EXPECT_EQ(table.currentIndex().row(), rowOf(aardvark)) << "the keyboard goes on from it";
    // The whole cell has to lie inside the viewport; a partly visible row is not enough.
    EXPECT_TRUE(table.viewport()->rect().contains(table.visualRect(nameCell(aardvark))))
        << "scrolled into view";
}

TEST_F(RecipeManagerViewTest, TheDeleteQuestionSaysWhatHappensToTheLoadedSteps) {
    const QString trash = QStringLiteral("The Recipe file moves to the Trash.");
    const QString loadedSentence =
        QStringLiteral("It is currently loaded. Your steps stay as they are, without a saved Recipe.");
    const QString unsaved = QStringLiteral("Your unsaved changes are kept.");
    struct Row {
        const char* label;
        std::function<void()> setUp;
        QString message;
    };
    // The order matters: the last row edits the steps of the Recipe that the row before it loaded.
    // Each message is the previous one with a sentence added.
    const Row rows[] = {
        {"not loaded", [] {}, trash},
        {"loaded", [&] { loadRecipe(appleID); }, trash + u' ' + loadedSentence},
        {"loaded and edited", [&] { steps().addStep(test::resizeKind); },
         trash + u' ' + loadedSentence + u' ' + unsaved},
    };
    ui::RecipeManagerView* manager = openManager();
    // Selected once for all rows, which relies on a cancelled delete leaving the selection alone.
    manager->select(appleID);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        row.setUp();
        manager->button(QStringLiteral("delete"))->click();
        QMessageBox* alert = manager->deleteConfirmation();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QStringLiteral("Delete “apple”?"));
        EXPECT_EQ(alert->informativeText(), row.message);
        alert->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager->deleteConfirmation() == nullptr; }));
    }
    ASSERT_TRUE(summaryNamed(QStringLiteral("apple")).has_value()) << "cancelled: nothing deleted";

    // Copied before the delete, with the added step in it, to compare with what is left once the
    // Recipe has gone.
    const Pipeline edited = steps().pipeline();
    manager->button(QStringLiteral("delete"))->click();
    manager->deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("moveToTrash"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !summaryNamed(QStringLiteral("apple")).has_value(); }, 20000));
    // Deleting breaks the link to the stored Recipe but leaves the working steps alone.
    EXPECT_FALSE(recipes().loadedRecipe().has_value());
    EXPECT_EQ(steps().pipeline(), edited) << "the steps stay";
    EXPECT_FALSE(manager->button(QStringLiteral("delete"))->isEnabled());
}

TEST_F(RecipeManagerViewTest, ReturnCancelsTheDeleteAndMovingToTheTrashTakesItsOwnKey) {
    ui::RecipeManagerView* manager = openManager();
    manager->select(zebraID);
    // Opens the question and waits until its window is on screen, since keys are sent to that
    // window. The lambda returns a value and so cannot use ASSERT; its callers check the pointer
    // before going on.
    const auto ask = [&] {
        manager->button(QStringLiteral("delete"))->click();
        QMessageBox* alert = manager->deleteConfirmation();
        EXPECT_NE(alert, nullptr);
        EXPECT_TRUE(alert && QTest::qWaitForWindowExposed(alert));
        return alert;
    };

    QMessageBox* alert = ask();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->findChild<QPushButton*>(QStringLiteral("moveToTrash"))->text(),
              QStringLiteral("Move to &Trash"));
    // Sent to the window rather than to a button, so that the dialog itself decides what the key
    // means.
    QTest::keyClick(alert->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->deleteConfirmation() == nullptr; }));
    // Time for a deletion to reach the listing, had Return started one.
    QTest::qWait(100);
    EXPECT_TRUE(summaryNamed(QStringLiteral("Zebra")).has_value()) << "Return cancels";

    alert = ask();
    ASSERT_NE(alert, nullptr);
    // Plain T, without Alt: a message box accepts the letter marked in "Move to &Trash" by itself.
    QTest::keyClick(alert->windowHandle(), Qt::Key_T);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !summaryNamed(QStringLiteral("Zebra")).has_value(); }, 20000));
}

// Tab goes from the search field to the table and on through the action bar, and back: the table
// holds no Tab of its own. Return on a row loads it, as a double-click does.
TEST_F(RecipeManagerViewTest, TabLeavesTheTableAndReturnLoadsTheRow) {
    ui::RecipeManagerView* manager = openManager();
    QTableView* table = manager->table();
    manager->searchField()->setText(QStringLiteral("apple"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 0)).center());
    ASSERT_EQ(manager->selection(), appleID);
    // The sheet in front has the keyboard, as on a desktop.
    QApplication::setActiveWindow(manager);
    table->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), table);
    QStringList visited;
    // Follows the focus round until it is back at the table. A table that kept Tab would stop this
    // on the first press with nothing visited, and the limit of 20 ends a round that never
    // returns.
    for (int press = 0; press < 20; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == table)
            break;
        visited << now->objectName();
    }
    // A disabled button is skipped by Tab, so this needs a user Recipe selected, for which all
    // seven are enabled.
    for (const char* name : {"load", "duplicate", "rename", "export", "delete", "viewDetails", "done"})
        EXPECT_TRUE(visited.contains(QLatin1String(name)))
            << name << " never reached: " << visited.join(u' ').toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("recipeSearch")));
    // Tells a completed round from one that was ended by the limit.
    ASSERT_EQ(QApplication::focusWidget(), table) << "Tab came back to the table";

    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isLoaded(appleID); }, 5000));
}

// Delete on the table, with a row clicked: the same confirmation as Delete…; nothing for a built-in
// Recipe, and in the search field the key edits the text.
TEST_F(RecipeManagerViewTest, DeleteOnTheTableAsksBeforeMovingTheRecipeToTheTrash) {
    ui::RecipeManagerView* manager = openManager();
    QTableView* table = manager->table();
    // Finds the row by id and clicks it, which also gives the table the keyboard. It does not
    // scroll, so the row has to be in view already. The first assertion catches an id that is not
    // shown.
    const auto clickRowOf = [&](const QUuid& id) {
        const std::vector<QUuid> ids = manager->shownIDs();
        const int row = static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        ASSERT_LT(row, static_cast<int>(ids.size()));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 0)).center());
        ASSERT_EQ(manager->selection(), id);
    };

    clickRowOf(BuiltInRecipes::all().at(0).id);
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(manager->deleteConfirmation(), nullptr) << "a built-in Recipe stays";

    QTest::keyClicks(manager->searchField(), QStringLiteral("Zebrax"));
    // Moves the cursor to just before the x, so that Delete removes it and leaves "Zebra". This
    // doubles as the search that keeps Zebra's row in view for the click below.
    QTest::keyClick(manager->searchField(), Qt::Key_Left);
    QTest::keyClick(manager->searchField(), Qt::Key_Delete);
    EXPECT_EQ(manager->searchField()->text(), QStringLiteral("Zebra"));
    EXPECT_EQ(manager->deleteConfirmation(), nullptr);

    clickRowOf(zebraID);
    QTest::keyClick(table, Qt::Key_Delete);
    QMessageBox* alert = manager->deleteConfirmation();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    EXPECT_EQ(alert->text(), QStringLiteral("Delete “Zebra”?"));
    QTest::mouseClick(alert->findChild<QPushButton*>(QStringLiteral("moveToTrash")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !summaryNamed(QStringLiteral("Zebra")).has_value(); }, 20000));
}

TEST_F(RecipeManagerViewTest, ExportAndRevealGoThroughThePanelsAndTheFileManager) {
    Recipe slashed = makeRecipe(QStringLiteral("Photos/Web"), {makeStep("rename")});
    // The file is called "slashed", unlike the Recipe, so the reveal check can tell a stored file
    // name from one derived from the Recipe's name.
    const QUuid slashedID = writeLibraryRecipe(slashed, "slashed.quorvellerecipe");
    ui::RecipeManagerView* manager = openManager();
    const std::filesystem::path folder = test::makeTempFolder();

    // Cancelled: no file and no error.
    services.fileDialogs.answerSave(QString());
    manager->select(slashedID);
    manager->button(QStringLiteral("export"))->click();
    // The panel does not open at once after the click, so the request is waited for before it is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.fileDialogs.saveRequests.size() == 1; }, 20000));
    // A copy, because the next export adds a second request to the list.
    const ui::SavePanelRequest request = services.fileDialogs.saveRequests[0];
    EXPECT_EQ(request.suggestedName, sanitizeRecipeName(QStringLiteral("Photos/Web")));
    EXPECT_FALSE(request.suggestedName.contains(u'/'));
    EXPECT_EQ(request.title, QStringLiteral("Export Recipe"));
    QTest::qWait(50);
    EXPECT_FALSE(recipes().lastError().has_value());

    // A built-in Recipe is written as a document that opens again.
    const QString destination = test::toQString(folder / "Exported.quorvellerecipe");
    services.fileDialogs.answerSave(destination);
    triggerInMenu(*manager, builtIn.id, "export");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(destination); }, 20000));
    QFile exported(destination);
    // A file can exist before its content does, so the size is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.size() > 0; }, 20000));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const auto opened = openRecipeDocument(exported.readAll());
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->recipe.id, builtIn.id);

    // A user Recipe's file in the file manager; a built-in one has none.
    triggerInMenu(*manager, slashedID, "revealRecipeFile");
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.fileManager.revealed.size() == 1; }, 20000));
    // Each reveal is recorded as a list of paths; this one holds the Recipe's file in the library
    // folder.
    EXPECT_EQ(services.fileManager.revealed[0],
              QStringList{test::toQString(recipes().library().directory() / "slashed.quorvellerecipe")});
    // Called directly, because the menu of a built-in Recipe does not offer the command.
    manager->revealRecipeFile(builtIn.id);
    QTest::qWait(100);
    EXPECT_EQ(services.fileManager.revealed.size(), 1u);
}

TEST_F(RecipeManagerViewTest, DamagedFilesAreListedAndCanBeRevealedOrRemoved) {
    ui::RecipeManagerView* manager = openManager();
    EXPECT_FALSE(manager->damagedFiles()->isVisibleTo(manager));
    // Placed straight in the library's folder, so the sheet learns of it from the reload below and
    // not before.
    const std::filesystem::path damaged = recipes().library().directory() / "Broken.quorvellerecipe";
    {
        // The inner block closes the file, so its text is on disk when the library lists the
        // folder.
        QFile file(test::toQString(damaged));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a recipe");
    }
    reload();
    ASSERT_TRUE(manager->damagedFiles()->isVisibleTo(manager));
    const QList<QWidget*> rows =
        manager->damagedFiles()->findChildren<QWidget*>(QStringLiteral("damagedFile"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("damagedFileName"))->text(),
              QStringLiteral("Broken.quorvellerecipe"));
    // The reason is shown as the library words it, so the test repeats no text of its own.
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("damagedFileReason"))->text(),
              recipes().corruptFiles()[0].reason);
    EXPECT_EQ(manager->size(), ui::RecipeManagerView::sheetSize) << "the table gives up the room";

    rows[0]->findChild<QPushButton*>(QStringLiteral("reveal"))->click();
    ASSERT_EQ(services.fileManager.revealed.size(), 1u);
    EXPECT_EQ(services.fileManager.revealed[0], QStringList{test::toQString(damaged)});
    // No question is answered here: the button removes the file directly. The row is not touched
    // after this click, as the list it belongs to changes.
    rows[0]->findChild<QPushButton*>(QStringLiteral("remove"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->damagedFiles()->isVisibleTo(manager); }, 20000));
    EXPECT_FALSE(std::filesystem::exists(damaged));
}

TEST_F(RecipeManagerViewTest, LoadClosesTheSheetAndLeavesUnsavedStepsToTheQuestion) {
    ui::RecipeManagerView* manager = openManager();
    // One added step makes the working steps unsaved, which is what brings up the question later.
    steps().addStep(test::renameKind);
    manager->select(zebraID);
    manager->button(QStringLiteral("load"))->click();
    ASSERT_TRUE(waitForGone(sheetName));
    EXPECT_FALSE(state->isRecipeManagerPresented());
    // The sheet closes first, and the wanted Recipe is held as a pending destination. Nothing is
    // loaded until the question is answered, here by discarding the steps.
    EXPECT_EQ(state->pendingSwitchDestination(), RecipeSwitchDestination::recipe(zebraID));
    ASSERT_TRUE(waitForShown(QStringLiteral("recipeSwitchDialog")));
    shown(QStringLiteral("recipeSwitchDialog"))->findChild<QPushButton*>(QStringLiteral("discard"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isLoaded(zebraID); }, 20000));

    // A double click on a built-in row loads it at once: nothing is unsaved.
    manager = openManager();
    QTableView* table = manager->table();
    const std::vector<QUuid> ids = manager->shownIDs();
    const int row = static_cast<int>(std::find(ids.begin(), ids.end(), builtIn.id) - ids.begin());
    table->scrollTo(table->model()->index(row, 0));
    const QPoint point = table->visualRect(table->model()->index(row, 0)).center();
    // The sheet has to be on screen before the clicks, which are aimed at a position in it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager));
    // A single click comes first, as in a real double-click, so the row is already selected when
    // it is loaded.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(waitForGone(sheetName));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isLoaded(builtIn.id); }, 20000));
}

TEST_F(RecipeManagerViewTest, ErrorsShowInTheActionBarWhileTheSheetIsOpen) {
    ui::RecipeManagerView* manager = openManager();
    // Six repetitions make a message too long for the space, so the label has to limit its height
    // while the tooltip keeps the full text.
    const QString message = QStringLiteral("The Recipe file couldn't be read. ").repeated(6);
    recipes().setLastError(message);
    EXPECT_TRUE(manager->errorLabel()->isVisibleTo(manager));
    EXPECT_EQ(manager->errorLabel()->toolTip(), message);
    // The label may grow to two lines of its own font at most.
    EXPECT_LE(manager->errorLabel()->maximumHeight(), 2 * manager->errorLabel()->fontMetrics().lineSpacing());
    // Leaves time for the separate alert to appear, had the error gone there as well.
    QTest::qWait(50);
    EXPECT_EQ(shown(QStringLiteral("recipeErrorAlert")), nullptr);
    QTest::keyClick(manager, Qt::Key_Escape);
    ASSERT_TRUE(waitForGone(sheetName));
    // Closing the sheet drops the error. Left in place, it could come up as an alert now that no
    // sheet is there to show it.
    EXPECT_FALSE(recipes().lastError().has_value());
    QTest::qWait(50);
    EXPECT_EQ(shown(QStringLiteral("recipeErrorAlert")), nullptr);
    manager = openManager();
    EXPECT_FALSE(manager->errorLabel()->isVisibleTo(manager));
}

TEST_F(RecipeManagerViewTest, DuplicateAddsACopyAndKeepsTheSelection) {
    ui::RecipeManagerView* manager = openManager();
    manager->select(builtIn.id);
    manager->button(QStringLiteral("duplicate"))->click();
    const QString copyName = builtIn.name + QStringLiteral(" Copy");
    // The new listing is what shows that the copy has been written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryNamed(copyName).has_value(); }, 20000));
    // The copy of a built-in Recipe is a user Recipe, so it can be renamed and deleted.
    EXPECT_FALSE(summaryNamed(copyName)->isBuiltIn);
    // The original stays selected; the copy is not jumped to.
    EXPECT_EQ(manager->selection(), builtIn.id);
}

TEST_F(RecipeManagerViewTest, ViewDetailsOpensTheRecipeAgainFromItsFile) {
    ui::RecipeManagerView* manager = openManager();
    manager->select(zebraID);
    manager->button(QStringLiteral("viewDetails"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->detailSheet() != nullptr; }, 20000));
    ui::RecipeDetailView* detail = manager->detailSheet();
    EXPECT_EQ(detail->opened().recipe.id, zebraID);
    // Opening the document reports the step of an unknown kind, the one that the fixture put into
    // Zebra.
    EXPECT_EQ(detail->opened().unknownActionIDs.size(), 1u);
    QTest::keyClick(detail, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->detailSheet() == nullptr; }));
    EXPECT_TRUE(shown(sheetName) != nullptr) << "only the details closed";

    // Its file gone since the listing: nothing opens.
    removeFileOf(zebraID);
    manager->button(QStringLiteral("viewDetails"))->click();
    QTest::qWait(200);
    EXPECT_EQ(manager->detailSheet(), nullptr);
    // The failed opening stays silent: neither a sheet nor an error message results.
    EXPECT_FALSE(recipes().lastError().has_value());
}

} // namespace
} // namespace quorvelle
