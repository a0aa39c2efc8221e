/*
 * Plays whole conversations between the main window and AppState: a test changes the state, lets
 * the event loop run until the matching dialog is up, answers it by button, key or close, and
 * checks what the state became. Dialogs are found by object name, so those names and the button
 * names are part of what is tested. State that an answer changes directly is checked at once,
 * while loads, saves, plans and runs are waited for. Where nothing should follow an answer, a
 * short wait comes first, so that a late dialog or switch would still be caught.
 */
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "recipes/BuiltInRecipes.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "support/QtPrinters.h"
#include "ui/kit/PresentationQueue.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvelle {
namespace {

// Added wherever a test needs steps to lose or a plan to run; to a loaded Recipe it is also the
// unsaved change.
const QString renameStep = QStringLiteral("com.harvik.quorvelle.action.rename");

// The main window over a real AppState, with the welcome sheet done and the launch's Recipe listing in.
class MainWindowFlowsTest : public ::testing::Test {
protected:
    // The order counts: the window is built on the finished state, and the welcome sheet is put
    // away before the window is shown, so it can't come up in front of the dialogs under test.
    void SetUp() override {
        state = test::makeAppState();
        state->onboarding().setPresented(false);
        window = std::make_unique<ui::MainWindowView>(*state, services.services(), windows, mainWindows);
        window->show();
        // One turn of the event loop, for what was queued while the state and the window were
        // made.
        QTest::qWait(0);
    }
    // Looked up afresh on each call, since a dialog may be gone after its answer; null means that
    // none of this name is shown.
    QDialog* shown(const char* name) { return test::shownDialog(*window, QString::fromLatin1(name)); }
    bool waitForShown(const char* name) {
        return QTest::qWaitFor([&] { return shown(name) != nullptr; });
    }
    // Neither lookup is checked for null, so wait for the dialog with waitForShown first and pass
    // a button name that it has.
    void clickIn(const char* dialog, const char* button) {
        shown(dialog)->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    // Saves the steps as a new Recipe of the library, which becomes the loaded one.
    void loadOwnRecipe(const QString& name) {
        // The save reports back later through the callback, so the flag is waited for. A failed
        // ASSERT here leaves this helper but not the test that called it.
        bool saved = false;
        state->recipeState().saveAsNewRecipe(name, std::nullopt, [&] { saved = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }));
        ASSERT_TRUE(state->recipeState().loadedRecipe().has_value());
    }

    // Members are destroyed in reverse order: the window goes first, then the state, and last the
    // registries and services that the window was built with. Keep new members in line with this.
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ui::MainWindowView> window;
};

TEST_F(MainWindowFlowsTest, ARecipeErrorDuringTheRecipeManagerIsShownByItAloneAndTheAlertOtherwise) {
    state->setRecipeManagerPresented(true);
    ASSERT_TRUE(waitForShown("recipeManager"));
    // Set while the manager is open, which is what decides who reports the error; the same text
    // set again below, with no manager, must bring up the alert.
    state->recipeState().setLastError(QStringLiteral("The Recipe file couldn't be read."));
    EXPECT_EQ(shown("recipeErrorAlert"), nullptr);
    // The manager showed it in its action bar; closing it clears it, so it is not reported twice.
    shown("recipeManager")->reject();
    // Time for an alert that was put off until the manager closed to appear, as the next check
    // would otherwise pass too early.
    QTest::qWait(20);
    EXPECT_EQ(shown("recipeErrorAlert"), nullptr);
    EXPECT_FALSE(state->recipeState().lastError().has_value());

    state->recipeState().setLastError(QStringLiteral("The Recipe file couldn't be read."));
    ASSERT_TRUE(waitForShown("recipeErrorAlert"));
    auto* alert = qobject_cast<QMessageBox*>(shown("recipeErrorAlert"));
    EXPECT_EQ(alert->text(), QStringLiteral("The Recipe operation didn't finish"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("The Recipe file couldn't be read."));
    alert->buttons().constFirst()->click();
    // Answering the alert clears the error directly, with no turn of the event loop needed.
    EXPECT_FALSE(state->recipeState().lastError().has_value());
}

TEST_F(MainWindowFlowsTest, ClosingTheImportReviewTakesTheNextRecipeFile) {
    const std::filesystem::path folder = test::makeTempFolder();
    // One import is pending at a time: First is taken for review while Second waits in the
    // external open queue.
    state->openURLs({test::writeRecipeFile(folder / "First.quorvellerecipe", QStringLiteral("First")),
                     test::writeRecipeFile(folder / "Second.quorvellerecipe", QStringLiteral("Second"))});
    ASSERT_TRUE(waitForShown("importReview"));
    EXPECT_EQ(state->pendingImport()->opened.recipe.name, QStringLiteral("First"));
    QTest::keyClick(shown("importReview"), Qt::Key_Escape);
    // Waits for the name and not just for a pending import, since between the two reviews there
    // may be none, or still First.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return state->pendingImport() &&
               state->pendingImport()->opened.recipe.name == QStringLiteral("Second");
    }));
    EXPECT_TRUE(waitForShown("importReview"));
    // Second has left the queue by becoming the pending import, so nothing is left to open after
    // it.
    EXPECT_TRUE(state->externalOpenQueue().isEmpty());
}

// Opened together, Recipe files that cannot be read are each named with their reason, in the order
// they came, among the reviews of the readable ones; none is dropped for another.
TEST_F(MainWindowFlowsTest, EveryRejectedRecipeFileOfManyOpenedAtOnceIsNamedWithItsReason) {
    const std::filesystem::path folder = test::makeTempFolder();
    // The file is closed when the lambda returns, so its bytes are on disk before the path is
    // handed to the state.
    const auto write = [&](const std::string& name, const QByteArray& bytes) {
        QFile file(test::toQString(folder / name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return test::toQString(folder / name);
    };
    // A document of the right format whose Recipe does not decode.
    const QByteArray undecodable =
        R"({"format":"com.harvik.quorvelle.recipe","schemaVersion":1,"recipe":{"name":5}})";
    // One way for a path to be unreadable: `make` puts the entry on disk under the given name, or
    // nothing at all, and returns its path; `reason` is the exact text the alert must give.
    struct Bad {
        std::function<QString(const std::string&)> make;
        QString reason;
    };
    // Five kinds, used in turn: wrong content, a named pipe, a folder, a Recipe that doesn't
    // decode, and a path with nothing there.
    const std::vector<Bad> kinds = {
        {[&](const std::string& name) { return write(name, "hello"); }, "This is not a Quorvelle Recipe."},
        {[&](const std::string& name) {
             // A pipe with no writer: an ordinary blocking open for reading would hang on it, so
             // the answer has to come from what the entry is, not from its content.
             EXPECT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
             return test::toQString(folder / name);
         },
         "This isn't a file."},
        {[&](const std::string& name) {
             std::filesystem::create_directory(folder / name);
             return test::toQString(folder / name);
         },
         "This isn't a file."},
        {[&](const std::string& name) { return write(name, undecodable); },
         "This Recipe is damaged or incomplete."},
        {[&](const std::string& name) { return test::toQString(folder / name); },
         "The file could not be read. (No such file or directory)"},
    };
    QStringList paths;
    std::vector<std::pair<QString, QString>> expected; // name, reason
    int reviews = 0;
    for (int i = 0; i < 31; ++i) {
        const std::string name = "R" + std::to_string(i) + ".quorvellerecipe";
        // Mixes bad files between good ones and ends on a bad one, R30, so that a rejection also
        // comes after the last review. The other 18 are readable.
        if (i % 5 == 1 || i % 5 == 3 || i == 30) { // 13 of the 31
            // The count of bad files so far picks the kind, so it is read before this one is
            // added: R1 takes kind 0, R3 kind 1, R11 kind 4, R13 kind 0 again, and R30, the
            // thirteenth, 12 % 5 = 2, the folder.
            const Bad& bad = kinds[expected.size() % kinds.size()];
            paths << bad.make(name);
            expected.emplace_back(QString::fromStdString(name), bad.reason);
        } else {
            paths << test::writeRecipeFile(folder / name, QString::fromStdString(name));
            ++reviews;
        }
    }
    state->openURLs(paths);

    // As a person does: each review is closed with Escape, each alert with its button.
    std::vector<std::pair<QString, QString>> named;
    int reviewed = 0;
    // Counts alone don't show the end, since a dialog may still be up or a file still waiting;
    // this asks for empty queues and a clear screen as well.
    const auto settled = [&] {
        return !state->pendingImport() && state->externalOpenQueue().isEmpty() &&
               state->recipeState().rejectedFiles().empty() && !shown("importReview") &&
               !shown("recipeRejectionAlert");
    };
    // The condition also does the work: each poll answers at most one dialog, and the event loop
    // runs between polls to bring up the next.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (QDialog* review = shown("importReview")) {
                QTest::keyClick(review, Qt::Key_Escape);
                ++reviewed;
            } else if (auto* alert = qobject_cast<QMessageBox*>(shown("recipeRejectionAlert"))) {
                const QString title = alert->text();
                // A single rejection has its file in the title and its reason in the text below;
                // several have their count in the title and a line for each file. How many share
                // an alert depends on timing, so both forms are read into the same list.
                const QString single = QStringLiteral("“(.+)” couldn't be opened");
                if (const auto match = QRegularExpression("^" + single + "$").match(title);
                    match.hasMatch()) {
                    named.emplace_back(match.captured(1), alert->informativeText());
                } else {
                    const QStringList lines = alert->informativeText().split('\n');
                    // The number in the title must equal the lines listed, so a file can't be
                    // counted without being named.
                    EXPECT_EQ(title, QStringLiteral("%1 Recipe files couldn't be opened").arg(lines.size()));
                    for (const QString& line : lines) {
                        // Splits a line such as “R3.quorvellerecipe”: This isn't a file. into name
                        // and reason. A line of another form gives empty strings, which also fail
                        // the comparison at the end.
                        const auto entry = QRegularExpression("^“(.+)”: (.+)$").match(line);
                        EXPECT_TRUE(entry.hasMatch()) << line.toStdString();
                        named.emplace_back(entry.captured(1), entry.captured(2));
                    }
                }
                alert->findChild<QPushButton*>(QStringLiteral("ok"))->click();
            }
            // Too many rejections still end the wait, so the comparison below can show the
            // difference; a review too many never equals the count and runs into the timeout.
            return reviewed == reviews && named.size() >= expected.size() && settled();
        },
        30000));
    // Compares order as well as content, so a file that is reported twice, left out or out of turn
    // fails here.
    EXPECT_EQ(named, expected);
    EXPECT_FALSE(state->recipeState().lastError().has_value());
}

// Files rejected while an alert is shown wait for the next one, which lists each with its reason.
TEST_F(MainWindowFlowsTest, RejectionsThatComeWhileAnAlertIsShownAreListedTogetherInTheNext) {
    const std::filesystem::path folder = test::makeTempFolder();
    QStringList paths;
    for (const char* name : {"a.quorvellerecipe", "b.quorvellerecipe", "c.quorvellerecipe"})
        paths << test::toQString(folder / name);
    // Just b exists, as a folder; a and c are missing, so the next alert has two different reasons
    // to list.
    std::filesystem::create_directory(folder / "b.quorvellerecipe");
    state->openURLs(paths);
    ASSERT_TRUE(waitForShown("recipeRejectionAlert"));
    // The count includes a, whose alert is still open: a rejected file stays in the list until its
    // alert is answered. Waiting for all three makes sure that b and c came while it was up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->recipeState().rejectedFiles().size() == 3; }));
    auto* first = qobject_cast<QMessageBox*>(shown("recipeRejectionAlert"));
    EXPECT_EQ(first->text(), "“a.quorvellerecipe” couldn't be opened");
    EXPECT_EQ(first->informativeText(), "The file could not be read. (No such file or directory)");
    // Both alerts have the same object name, so the name can't tell them apart. This pointer turns
    // null when the first one is deleted, which shows that the next alert found is a new one.
    const QPointer<QMessageBox> firstAlert(first);
    QTest::keyClick(first, Qt::Key_Return);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !firstAlert && shown("recipeRejectionAlert"); }));
    auto* next = qobject_cast<QMessageBox*>(shown("recipeRejectionAlert"));
    EXPECT_EQ(next->text(), "2 Recipe files couldn't be opened");
    EXPECT_EQ(next->informativeText(),
              "“b.quorvellerecipe”: This isn't a file.\n"
              "“c.quorvellerecipe”: The file could not be read. (No such file or directory)");
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->recipeState().rejectedFiles().empty(); }));
    EXPECT_EQ(shown("recipeRejectionAlert"), nullptr);
}

TEST_F(MainWindowFlowsTest, TheInstallAndRunSheetFollowsTheRequest) {
    state->installFlow().setRequest(
        ToolInstallRequest{{ToolID::gifski}, {QStringLiteral("Convert Video")}, 0});
    ASSERT_TRUE(waitForShown("installAndRun"));
    // Closed without an answer, the sheet must withdraw the request, or the state would go on
    // asking for a sheet that is gone.
    shown("installAndRun")->close();
    EXPECT_FALSE(state->installFlow().request().has_value());
}

TEST_F(MainWindowFlowsTest, TheSwitchQuestionForUnsavedUntitledSteps) {
    // What an answer leaves behind: whether there are still steps, and whether the save sheet was
    // asked for.
    struct Case {
        const char* button;
        bool stepsKept;
        bool saveSheetAsked;
    };
    for (const Case& c :
         {Case{"cancel", true, false}, Case{"discard", false, false}, Case{"first", true, true}}) {
        SCOPED_TRACE(c.button);
        // The rounds share one state, so what the last one asked of the save sheet is taken back
        // first.
        state->setRecipeSaveSheetPresented(false);
        state->setSaveSheetFollowUp(std::nullopt);
        // Steps kept by one round are still there in the next: Cancel leaves one, the discard
        // round starts with two and ends with none, and the last starts with one. That is why the
        // checks ask whether there are steps, not how many.
        state->pipelineState().addStep(renameStep);
        state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(true));
        ASSERT_TRUE(waitForShown("recipeSwitchDialog"));
        auto* dialog = qobject_cast<QMessageBox*>(shown("recipeSwitchDialog"));
        EXPECT_EQ(dialog->text(), QStringLiteral("Save these steps as a Recipe?"));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("first"))->text(),
                  QStringLiteral("Save as Recipe…"));
        clickIn("recipeSwitchDialog", c.button);
        EXPECT_FALSE(state->pendingSwitchDestination().has_value());
        QTest::qWait(20);
        EXPECT_EQ(!state->pipelineState().pipeline().actions.empty(), c.stepsKept);
        EXPECT_EQ(state->isRecipeSaveSheetPresented(), c.saveSheetAsked);
        if (c.saveSheetAsked) {
            // The destination has moved from the pending switch to the sheet's follow-up, so that
            // the switch can wait for the save.
            EXPECT_EQ(state->saveSheetFollowUp(), RecipeSwitchDestination::untitled(true));
            ASSERT_TRUE(waitForShown("recipeSaveSheet"));
            QTest::keyClick(shown("recipeSaveSheet"), Qt::Key_Escape); // cancelled: no switch follows
            EXPECT_FALSE(state->saveSheetFollowUp().has_value());
            EXPECT_FALSE(state->pipelineState().pipeline().actions.empty());
        }
    }
}

// An edited built-in Recipe: the question names it and offers a new Recipe, since a built-in one is
// never saved over; Discard Changes loads the destination, Cancel and closing keep everything.
TEST_F(MainWindowFlowsTest, TheSwitchQuestionForAnEditedBuiltInRecipe) {
    const Recipe& from = BuiltInRecipes::all()[0];
    const Recipe& to = BuiltInRecipes::all()[1];
    for (const char* way : {"cancel", "closed", "first", "discard"}) {
        SCOPED_TRACE(way);
        state->setRecipeSaveSheetPresented(false);
        state->setSaveSheetFollowUp(std::nullopt);
        bool loaded = false;
        // The load replaces the steps, so it must be finished before the edit is made; this also
        // gives each round the same start, whatever the last one left.
        state->recipeState().loadRecipe(from.id, [&] { loaded = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }));
        state->pipelineState().addStep(renameStep);
        ASSERT_TRUE(state->recipeState().hasUnsavedChanges());
        // A copy, to compare with after the answer; a reference would follow the very changes it
        // should reveal.
        const Pipeline edited = state->pipelineState().pipeline();

        state->requestRecipeSwitch(RecipeSwitchDestination::recipe(to.id));
        ASSERT_TRUE(waitForShown("recipeSwitchDialog"));
        auto* dialog = qobject_cast<QMessageBox*>(shown("recipeSwitchDialog"));
        EXPECT_EQ(dialog->text(), QStringLiteral("Save changes to \u201C%1\u201D?").arg(from.name));
        EXPECT_EQ(dialog->informativeText(),
                  QStringLiteral("Your steps have changed since this Recipe was last saved."));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("first"))->text(),
                  QStringLiteral("Save as Recipe…"));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("discard"))->text(),
                  QStringLiteral("Discard Changes"));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->text(),
                  QStringLiteral("Cancel"));
        // Compared as string views, since == on two char pointers would compare addresses and not
        // text.
        if (std::string_view(way) == "closed")
            dialog->close();
        else
            clickIn("recipeSwitchDialog", way);
        EXPECT_FALSE(state->pendingSwitchDestination().has_value());
        EXPECT_EQ(shown("recipeSwitchDialog"), nullptr);

        if (std::string_view(way) == "discard") {
            // Discarding starts a load that finishes later, so the new Recipe's id is the sign
            // that the switch is done.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return state->recipeState().loadedRecipe() &&
                       state->recipeState().loadedRecipe()->id == to.id;
            }));
            EXPECT_EQ(state->pipelineState().pipeline(), to.pipeline);
            continue;
        }
        QTest::qWait(20);
        ASSERT_TRUE(state->recipeState().loadedRecipe().has_value());
        EXPECT_EQ(state->recipeState().loadedRecipe()->id, from.id);
        EXPECT_EQ(state->pipelineState().pipeline(), edited);
        const bool saveSheetAsked = std::string_view(way) == "first";
        EXPECT_EQ(state->isRecipeSaveSheetPresented(), saveSheetAsked);
        if (saveSheetAsked) {
            EXPECT_EQ(state->saveSheetFollowUp(), RecipeSwitchDestination::recipe(to.id));
            ASSERT_TRUE(waitForShown("recipeSaveSheet"));
            // Takes the sheet away so that the next round's question doesn't have to come up
            // behind it.
            shown("recipeSaveSheet")->reject();
        }
    }
}

TEST_F(MainWindowFlowsTest, SaveAndContinueSwitchesOnlyAfterTheSaveSucceeded) {
    // This step is saved with the Recipe and the one added after it is not, which gives the two
    // steps that must survive the failed save.
    state->pipelineState().addStep(renameStep);
    loadOwnRecipe(QStringLiteral("Mine"));
    state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.resize-image"));
    ASSERT_TRUE(state->recipeState().hasUnsavedChanges());

    // A save that cannot replace the file: the Recipe's file is now a folder with something in it.
    std::optional<std::filesystem::path> file;
    bool found = false;
    // The answer comes later and may be empty, so `found` tells that it came and `file` what it
    // was.
    state->recipeState().fileURLForRecipe(state->recipeState().loadedRecipe()->id, [&](auto path) {
        file = path;
        found = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found; }));
    ASSERT_TRUE(file.has_value());
    // The file has to go first, since a folder can't be made where a file stands.
    std::filesystem::remove(*file);
    std::filesystem::create_directories(*file / "inside");

    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(true));
    ASSERT_TRUE(waitForShown("recipeSwitchDialog"));
    auto* dialog = qobject_cast<QMessageBox*>(shown("recipeSwitchDialog"));
    EXPECT_EQ(dialog->text(), QStringLiteral("Save changes to \u201CMine\u201D?"));
    // A Recipe of one's own can be saved over, so the first button saves and goes on, where for a
    // built-in or untitled one it leads to the save sheet.
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("first"))->text(),
              QStringLiteral("Save and Continue"));
    clickIn("recipeSwitchDialog", "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->recipeState().lastError().has_value(); }));
    QTest::qWait(20);
    EXPECT_EQ(state->pipelineState().pipeline().actions.size(), 2u) << "the unsaved steps stay";
    EXPECT_TRUE(state->recipeState().loadedRecipe().has_value());
    ASSERT_TRUE(waitForShown("recipeErrorAlert"));
    // Clears the error of the failed save, so that the last check of this test speaks for the
    // second save alone.
    qobject_cast<QMessageBox*>(shown("recipeErrorAlert"))->buttons().constFirst()->click();

    // With the file back in order the same answer saves and then switches.
    std::filesystem::remove_all(*file);
    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(true));
    ASSERT_TRUE(waitForShown("recipeSwitchDialog"));
    clickIn("recipeSwitchDialog", "first");
    // The destination is untitled steps, so having no loaded Recipe is the sign that the switch
    // followed the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->recipeState().loadedRecipe().has_value(); }));
    EXPECT_TRUE(state->pipelineState().pipeline().actions.empty());
    EXPECT_FALSE(state->recipeState().lastError().has_value());
}

// Two images under the rename step's default settings; one's output name is taken on disk already, so
// its plan has a warning and Run asks first.
TEST_F(MainWindowFlowsTest, ARunWithWarningsIsConfirmedFirst) {
    const std::filesystem::path folder = test::makeTempFolder();
    // The taken name is on disk before the files are added, so the plan finds the clash from the
    // start.
    std::filesystem::create_directories(folder / "Quorvelle Output");
    test::makeImage(folder / "Quorvelle Output" / "taken.png", 8, 8);
    state->addFiles({test::toQString(test::makeImage(folder / "taken.png", 8, 8)),
                     test::toQString(test::makeImage(folder / "free.png", 8, 8))});
    state->pipelineState().addStep(renameStep);
    // A reference, so that each poll reads the plan as it is by then; a copy would stay as it was
    // before planning finished.
    const ExecutionPlan& plan = state->previewState().plan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plan.outputFileCount() == 2 && plan.warningFileCount() == 1; }));
    const QString tail = QStringLiteral(
        " · Originals are kept. Outputs go to a Quorvelle Output folder next to the originals.");

    // Run comes last because it writes outputs, and the names it takes would change the warnings
    // that the other rounds expect.
    for (const char* way : {"cancel", "Escape", "run"}) {
        SCOPED_TRACE(way);
        state->requestRun();
        ASSERT_TRUE(state->isRunConfirmationPresented());
        ASSERT_TRUE(waitForShown("runConfirmation"));
        auto* box = qobject_cast<QMessageBox*>(shown("runConfirmation"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Run with warnings?"));
        EXPECT_EQ(box->informativeText(),
                  QStringLiteral("2 files will be processed · 1 with warnings") + tail +
                      QStringLiteral("\n\n1 output gets a number because its name is taken."));
        if (std::string_view(way) == "Escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            clickIn("runConfirmation", way);
        EXPECT_FALSE(state->isRunConfirmationPresented());
        EXPECT_EQ(shown("runConfirmation"), nullptr);
        if (std::string_view(way) != "run") {
            EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::idle));
            continue;
        }
        // Given 20 seconds, more than the usual wait, since both images are really processed and
        // written.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state->runState().phase().is(RunState::Phase::Kind::finished); }, 20000));
        EXPECT_EQ(state->runState().phase().summary.completed, 2);
        // The existing taken.png is left alone and the new output becomes taken-2.png, while
        // free.png had no clash and keeps its name.
        EXPECT_TRUE(QFileInfo::exists(test::toQString(folder / "Quorvelle Output" / "taken-2.png")));
        EXPECT_TRUE(QFileInfo::exists(test::toQString(folder / "Quorvelle Output" / "free.png")));
    }
}

TEST_F(MainWindowFlowsTest, TheRunQuestionFollowsThePlanWhileItIsOpen) {
    const std::filesystem::path folder = test::makeTempFolder();
    std::filesystem::create_directories(folder / "Quorvelle Output");
    test::makeImage(folder / "Quorvelle Output" / "taken.png", 8, 8);
    state->addFiles({test::toQString(test::makeImage(folder / "taken.png", 8, 8))});
    state->pipelineState().addStep(renameStep);
    const ExecutionPlan& plan = state->previewState().plan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plan.warningFileCount() == 1; }));
    state->requestRun();
    ASSERT_TRUE(waitForShown("runConfirmation"));
    // The same box is read again after the plan changes, so the open question has to update its
    // text in place and not be replaced.
    auto* box = qobject_cast<QMessageBox*>(shown("runConfirmation"));
    // Ends at the O of “Originals”, enough to show that the counts are followed directly by the
    // fixed sentence.
    EXPECT_TRUE(
        box->informativeText().startsWith(QStringLiteral("1 file will be processed · 1 with warnings · O")));

    // Its output name is free, so the file count goes from 1 to 2 while the warnings stay at 1.
    state->fileQueue().ingest({test::makeImage(folder / "more.png", 8, 8)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return plan.outputFileCount() == 2; }));
    EXPECT_TRUE(
        box->informativeText().startsWith(QStringLiteral("2 files will be processed · 1 with warnings · O")));

    // Nothing left to run by the time Run is pressed: nothing starts.
    state->fileQueue().clear();
    // The plan follows the queue with a delay; without this wait Run could be pressed on the old
    // plan, which still has files.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plan.files.empty(); }));
    clickIn("runConfirmation", "run");
    EXPECT_FALSE(state->isRunConfirmationPresented());
    EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::idle));
}

} // namespace
} // namespace quorvelle
