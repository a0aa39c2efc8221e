/*
 * Drives the sheet that names and saves a Recipe, from its checks during typing to what becomes of
 * a Recipe switch waiting on the save. The sheet is raised through the state, and the tests wait
 * for it to appear and to go, because dialogs and library writes finish through the event loop. A
 * waiting switch is held in the state as the follow-up: it outlives a failed save, runs after a
 * successful one and is dropped by Cancel.
 */
#include "ui/recipes/RecipeSaveSheet.h"

#include "RecipeSheetsTesting.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace quorvelle {
namespace {

using test::hasTone;

class RecipeSaveSheetTest : public test::RecipeWindowTest {
protected:
    static inline const QString sheetName = QStringLiteral("recipeSaveSheet");

    // A function that returns a value cannot use ASSERT, so a sheet that fails to show is only
    // recorded here and the cast may give null. The pointer is for one showing: once the sheet has
    // gone, call this again, as the prefill test does.
    ui::RecipeSaveSheet* openSheet() {
        state->setRecipeSaveSheetPresented(true);
        EXPECT_TRUE(waitForShown(sheetName));
        return qobject_cast<ui::RecipeSaveSheet*>(shown(sheetName));
    }
};

TEST_F(RecipeSaveSheetTest, TheNameIsCheckedAsItIsTyped) {
    struct Row {
        const char* label;
        QString name;
        // No value means that the label must be hidden; the tone is then not compared.
        std::optional<QString> message;
        ui::Tone tone;
        // Separate from the message, because a duplicate name brings a warning and can still be
        // saved.
        bool canSave;
    };
    const QString duplicate =
        QStringLiteral("A Recipe with this name already exists. Saving will keep both.");
    const QString tooLong = QStringLiteral("Names are limited to 200 characters.");
    // The limit applies to the trimmed name and counts characters as a reader sees them. Two
    // spaces, 200 letters and one space make 203 typed characters and pass. An "e" with a
    // combining accent is two code points but one character, so 200 of them pass as well, while
    // 201 plain letters do not. The built-in name in lower case shows that duplicates are found
    // regardless of case.
    const Row rows[] = {
        {"empty", QString(), QStringLiteral("Enter a name for this Recipe."), ui::Tone::secondary, false},
        {"only spaces and newlines", QStringLiteral("  \n\t "),
         QStringLiteral("Enter a name for this Recipe."), ui::Tone::secondary, false},
        {"200 characters", QString(200, u'a'), std::nullopt, ui::Tone::secondary, true},
        {"200 characters with spaces around", QStringLiteral("  ") + QString(200, u'b') + QStringLiteral(" "),
         std::nullopt, ui::Tone::secondary, true},
        {"201 characters", QString(201, u'a'), tooLong, ui::Tone::warning, false},
        {"200 accented characters, 400 code points",
         QString(200, u'e').replace(u'e', QStringLiteral("e\u0301")), std::nullopt, ui::Tone::secondary,
         true},
        {"a built-in name in another case", QStringLiteral("web images"), duplicate, ui::Tone::warning, true},
        {"a new name", QStringLiteral("Holiday Photos"), std::nullopt, ui::Tone::secondary, true},
    };
    ui::RecipeSaveSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width(), ui::RecipeSaveSheet::sheetWidth);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        sheet->nameField()->setText(row.name);
        // Asks whether the label would show if the sheet does, so the answer does not depend on
        // the state of the window around it.
        EXPECT_EQ(sheet->validationLabel()->isVisibleTo(sheet), row.message.has_value());
        if (row.message) {
            EXPECT_EQ(sheet->validationLabel()->text(), *row.message);
            EXPECT_TRUE(hasTone(*sheet->validationLabel(), row.tone));
        }
        EXPECT_EQ(sheet->saveButton()->isEnabled(), row.canSave);
    }
    const QString placeholder = sheet->nameField()->placeholderText();
    EXPECT_FALSE(placeholder.isEmpty());
    for (const Recipe& builtIn : BuiltInRecipes::all())
        EXPECT_NE(placeholder.toLower(), builtIn.name.toLower()) << "not a Recipe to pick";
    EXPECT_EQ(sheet->nameField()->accessibleName(), QStringLiteral("Recipe name"));
    EXPECT_EQ(sheet->descriptionField()->accessibleName(), QStringLiteral("Recipe description"));
}

TEST_F(RecipeSaveSheetTest, ItIsPrefilledFromTheLoadedRecipe) {
    // Nothing loaded: empty fields and the hint.
    ui::RecipeSaveSheet* sheet = openSheet();
    EXPECT_TRUE(sheet->nameField()->text().isEmpty());
    EXPECT_EQ(sheet->validationLabel()->text(), QStringLiteral("Enter a name for this Recipe."));
    // Escape has to clear the flag in the state too, or the state would go on claiming that the
    // sheet is open.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitForGone(sheetName));
    EXPECT_FALSE(state->isRecipeSaveSheetPresented());

    // A built-in Recipe: a copy of it.
    const Recipe builtIn = BuiltInRecipes::all().at(0);
    loadRecipe(builtIn.id);
    sheet = openSheet();
    // As tall as its content: the rows are not pulled apart to fill a height the prefill once asked for.
    EXPECT_LE(sheet->descriptionField()->geometry().top() - sheet->nameField()->geometry().bottom(), 16);
    // The suffix makes the name a new one, so no duplicate warning is expected below.
    EXPECT_EQ(sheet->nameField()->text(), builtIn.name + QStringLiteral(" Copy"));
    EXPECT_EQ(sheet->descriptionField()->toPlainText(), builtIn.summary.value_or(QString()));
    EXPECT_FALSE(sheet->validationLabel()->isVisibleTo(sheet));
    sheet->cancelButton()->click();
    ASSERT_TRUE(waitForGone(sheetName));

    // A user Recipe: its own name, which exists already.
    steps().addStep(test::renameKind);
    saveOwnRecipe(QStringLiteral("Mine"));
    sheet = openSheet();
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Mine"));
    EXPECT_TRUE(sheet->descriptionField()->toPlainText().isEmpty());
    // The loaded Recipe's own name counts as taken, because saving here adds a second Recipe and
    // does not overwrite the first.
    EXPECT_EQ(sheet->validationLabel()->text(),
              QStringLiteral("A Recipe with this name already exists. Saving will keep both."));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
}

// Typed as a person types: the hint goes with the first letter, a taken name brings a longer warning,
// the description runs over four lines. The sheet keeps its height and its Save button its place, so a
// click aimed at it lands; Return in the name field saves.
TEST_F(RecipeSaveSheetTest, KeepsItsHeightWhileTypingAndReturnSaves) {
    steps().addStep(test::renameKind);
    ui::RecipeSaveSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Measured while the empty-name hint is showing; the later states are compared with this one.
    const int height = sheet->height();
    const QPoint save = sheet->saveButton()->mapToGlobal(QPoint(0, 0));
    const auto unmoved = [&](const char* after) {
        SCOPED_TRACE(after);
        // Lets pending layout work run, so the sizes compared are those the user would see after
        // the key press.
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->height(), height);
        EXPECT_EQ(sheet->saveButton()->mapToGlobal(QPoint(0, 0)), save);
        // Whatever the message, it shows whole in its room.
        const QLabel& message = *sheet->validationLabel();
        if (message.isVisibleTo(sheet)) {
            // A wrapped label needs more height the narrower it is; less than heightForWidth()
            // would cut off its last line.
            EXPECT_GE(message.height(), message.heightForWidth(message.width()));
        }
    };
    QTest::keyClicks(sheet->nameField(), QStringLiteral("W"));
    unmoved("the first letter");
    // Together with the "W" this spells the name of a built-in Recipe.
    QTest::keyClicks(sheet->nameField(), QStringLiteral("eb images"));
    EXPECT_EQ(sheet->validationLabel()->text(),
              QStringLiteral("A Recipe with this name already exists. Saving will keep both."));
    unmoved("a taken name");
    // 10 characters plus 200 make 210, past the limit of 200.
    QTest::keyClicks(sheet->nameField(), QString(200, u'x'));
    unmoved("a name too long");
    // Removes exactly the 200 added letters and leaves "Web images", on which the final name "Web
    // images for the shop" is built.
    for (int i = 0; i < 200; ++i)
        QTest::keyClick(sheet->nameField(), Qt::Key_Backspace);
    QTest::keyClicks(sheet->nameField(), QStringLiteral(" for the shop"));
    unmoved("a new name");
    // The viewport is the part of a scrolling text field that receives the mouse, so the click
    // goes there to move the focus.
    QTest::mouseClick(sheet->descriptionField()->viewport(), Qt::LeftButton);
    for (const char* line :
         {"Smaller pictures", "for the shop's pages,", "with their names kept", "and", "nothing else."}) {
        QTest::keyClicks(sheet->descriptionField(), QString::fromUtf8(line));
        QTest::keyClick(sheet->descriptionField(), Qt::Key_Return);
        unmoved(line);
    }

    // Focus has to return to the name field first: in the description Return starts a new line, as
    // the loop above relies on.
    QTest::mouseClick(sheet->nameField(), Qt::LeftButton);
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitForGone(sheetName));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return summaryNamed(QStringLiteral("Web images for the shop")).has_value(); }, 20000));
}

TEST_F(RecipeSaveSheetTest, SaveKeepsBothRecipesOfOneNameAndTrimsTheTexts) {
    steps().addStep(test::renameKind);
    const QUuid first = saveOwnRecipe(QStringLiteral("Mine"));
    steps().addStep(test::resizeKind);

    ui::RecipeSaveSheet* sheet = openSheet();
    // Trimmed, this is "mine". The other case keeps it apart from "Mine" in the lookups below, so
    // the test can show that both exist.
    sheet->nameField()->setText(QStringLiteral("  mine \n"));
    sheet->descriptionField()->setPlainText(QStringLiteral(" \n  "));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitForGone(sheetName));
    EXPECT_FALSE(state->isRecipeSaveSheetPresented());
    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryNamed(QStringLiteral("mine")).has_value(); }));
    const RecipeSummary saved = *summaryNamed(QStringLiteral("mine"));
    EXPECT_TRUE(isLoaded(saved.id));
    EXPECT_NE(saved.id, first);
    // The rename step from the first save and the resize step added after it.
    EXPECT_EQ(saved.actionCount, 2);
    EXPECT_EQ(recipes().loadedRecipe()->summary, std::nullopt) << "whitespace is no description";
    EXPECT_EQ(countNamed(QStringLiteral("Mine")), 1);
}

TEST_F(RecipeSaveSheetTest, TheSwitchThatWaitedFollowsOnlyASaveThatWorked) {
    const Recipe builtIn = BuiltInRecipes::all().at(1);
    steps().addStep(test::renameKind);
    // The unsaved step keeps this from switching at once. The answer on the next line opens the
    // sheet and leaves the built-in Recipe as the follow-up.
    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
    state->answerPendingSwitch(AppState::SwitchAnswer::saveAsRecipe);
    ASSERT_TRUE(waitForShown(sheetName));

    // The save fails: the sheet stays with its texts and says why; nothing switches and no alert repeats it.
    blockLibraryWrites();
    auto* sheet = qobject_cast<ui::RecipeSaveSheet*>(shown(sheetName));
    sheet->nameField()->setText(QStringLiteral("Kept"));
    sheet->descriptionField()->setPlainText(QStringLiteral("My words"));
    sheet->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->errorLabel()->isVisibleTo(sheet); }, 20000));
    EXPECT_FALSE(sheet->errorLabel()->text().isEmpty());
    // The very same sheet, not a new one opened in its place, which would have lost the typed
    // texts.
    EXPECT_EQ(shown(sheetName), sheet);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Kept"));
    EXPECT_EQ(sheet->descriptionField()->toPlainText(), QStringLiteral("My words"));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    // The sheet shows this failure itself; an error left here as well could bring up the alert
    // that is ruled out below.
    EXPECT_FALSE(recipes().lastError().has_value());
    EXPECT_EQ(state->saveSheetFollowUp(), RecipeSwitchDestination::recipe(builtIn.id));
    // That something does not happen cannot be waited for, so a wrong switch or alert gets 50 ms
    // of event handling in which to appear.
    QTest::qWait(50);
    EXPECT_FALSE(recipes().loadedRecipe().has_value());
    EXPECT_EQ(steps().pipeline().actions.size(), 1u);
    EXPECT_EQ(shown(QStringLiteral("recipeErrorAlert")), nullptr);

    // Once the folder can be written again, the same sheet saves and then switches.
    std::filesystem::remove(recipes().library().directory());
    sheet->saveButton()->click();
    ASSERT_TRUE(waitForGone(sheetName));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isLoaded(builtIn.id); }, 20000));
    ASSERT_TRUE(summaryNamed(QStringLiteral("Kept")).has_value());
    EXPECT_EQ(summaryNamed(QStringLiteral("Kept"))->summary, QStringLiteral("My words"));
    // The follow-up is used up by the switch, so a later save does not trigger it again.
    EXPECT_FALSE(state->saveSheetFollowUp().has_value());
}

TEST_F(RecipeSaveSheetTest, CancelDropsTheSwitchThatWaited) {
    steps().addStep(test::renameKind);
    // Going to an untitled Recipe would discard the step, so the one action still present at the
    // end shows that the switch did not run.
    state->requestRecipeSwitch(RecipeSwitchDestination::untitled(true));
    state->answerPendingSwitch(AppState::SwitchAnswer::saveAsRecipe);
    ASSERT_TRUE(waitForShown(sheetName));
    in(sheetName, QStringLiteral("cancel"))->click();
    ASSERT_TRUE(waitForGone(sheetName));
    EXPECT_FALSE(state->saveSheetFollowUp().has_value());
    QTest::qWait(50);
    EXPECT_EQ(steps().pipeline().actions.size(), 1u);
}

// Cancel pressed while the save runs: the Recipe is written (the save cannot be called back), but the
// other Recipe does not replace the steps once it is.
TEST_F(RecipeSaveSheetTest, CancelWhileTheSaveRunsDropsTheSwitchThatWaited) {
    const Recipe builtIn = BuiltInRecipes::all().at(1);
    steps().addStep(test::renameKind);
    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
    ASSERT_TRUE(waitForShown(QStringLiteral("recipeSwitchDialog")));
    QPushButton* saveAs = in(QStringLiteral("recipeSwitchDialog"), QStringLiteral("first"));
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->text(), QStringLiteral("Save as Recipe…"));
    QTest::mouseClick(saveAs, Qt::LeftButton);
    ASSERT_TRUE(waitForShown(sheetName));

    auto* sheet = qobject_cast<ui::RecipeSaveSheet*>(shown(sheetName));
    ASSERT_NE(sheet, nullptr);
    // No Recipe is loaded, so the field starts empty and the typed text is the whole name.
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Kept"));
    // No event is handled between the two clicks, so the library's answer is still to come.
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Cancel has to stay usable while the save runs, or the click below would do nothing.
    ASSERT_TRUE(sheet->cancelButton()->isEnabled());
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForGone(sheetName));
    EXPECT_FALSE(state->saveSheetFollowUp().has_value());

    ASSERT_TRUE(QTest::qWaitFor([&] { return summaryNamed(QStringLiteral("Kept")).has_value(); }, 20000));
    // A passing run spends the full 500 ms here, since the condition must stay false for the whole
    // wait.
    EXPECT_FALSE(QTest::qWaitFor([&] { return isLoaded(builtIn.id); }, 500)) << "the switch was dropped";
    ASSERT_TRUE(recipes().loadedRecipe().has_value());
    // The finished save still loads the new Recipe, and its single rename step remains, even
    // though the sheet was cancelled.
    EXPECT_EQ(recipes().loadedRecipe()->name, QStringLiteral("Kept"));
    EXPECT_EQ(steps().pipeline().actions.size(), 1u);
    EXPECT_EQ(steps().pipeline().actions.front().definitionID, test::renameKind);
}

} // namespace
} // namespace quorvelle
