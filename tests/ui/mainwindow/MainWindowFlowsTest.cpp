#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "ui/kit/PresentationQueue.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

const QString renameStep = QStringLiteral("com.harvik.quorvelle.action.rename");

// The main window over a real AppState, with the welcome sheet done and the launch's Recipe listing in.
class MainWindowFlowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = test::makeAppState();
        state->onboarding().setPresented(false);
        window = std::make_unique<ui::MainWindowView>(*state, services.services(), windows, mainWindows);
        window->show();
        QTest::qWait(0);
    }
    QDialog* shown(const char* name) { return test::shownDialog(*window, QString::fromLatin1(name)); }
    bool waitForShown(const char* name) {
        return QTest::qWaitFor([&] { return shown(name) != nullptr; });
    }
    void clickIn(const char* dialog, const char* button) {
        shown(dialog)->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    // Saves the steps as a new Recipe of the library, which becomes the loaded one.
    void loadOwnRecipe(const QString& name) {
        bool saved = false;
        state->recipeState().saveAsNewRecipe(name, std::nullopt, [&] { saved = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }));
        ASSERT_TRUE(state->recipeState().loadedRecipe().has_value());
    }

    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ui::MainWindowView> window;
};

TEST_F(MainWindowFlowsTest, ARecipeErrorWaitsWhileTheRecipeManagerShowsIt) {
    state->setRecipeManagerPresented(true);
    ASSERT_TRUE(waitForShown("recipeManager"));
    state->recipeState().setLastError(QStringLiteral("The Recipe file couldn't be read."));
    EXPECT_EQ(shown("recipeErrorAlert"), nullptr);
    shown("recipeManager")->reject();
    ASSERT_TRUE(waitForShown("recipeErrorAlert"));
    auto* alert = qobject_cast<QMessageBox*>(shown("recipeErrorAlert"));
    EXPECT_EQ(alert->text(), QStringLiteral("The Recipe operation didn't finish"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("The Recipe file couldn't be read."));
    alert->buttons().constFirst()->click();
    EXPECT_FALSE(state->recipeState().lastError().has_value());
}

TEST_F(MainWindowFlowsTest, ClosingTheImportReviewTakesTheNextRecipeFile) {
    const std::filesystem::path folder = test::makeTempFolder();
    state->openURLs({test::writeRecipeFile(folder / "First.quorvellerecipe", QStringLiteral("First")),
                     test::writeRecipeFile(folder / "Second.quorvellerecipe", QStringLiteral("Second"))});
    ASSERT_TRUE(waitForShown("importReview"));
    EXPECT_EQ(state->pendingImport()->opened.recipe.name, QStringLiteral("First"));
    QTest::keyClick(shown("importReview"), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return state->pendingImport() &&
               state->pendingImport()->opened.recipe.name == QStringLiteral("Second");
    }));
    EXPECT_TRUE(waitForShown("importReview"));
    EXPECT_TRUE(state->externalOpenQueue().isEmpty());
}

TEST_F(MainWindowFlowsTest, TheInstallAndRunSheetFollowsTheRequest) {
    state->installFlow().setRequest(
        ToolInstallRequest{{ToolID::gifski}, {QStringLiteral("Convert Video")}, 0});
    ASSERT_TRUE(waitForShown("installAndRun"));
    shown("installAndRun")->close();
    EXPECT_FALSE(state->installFlow().request().has_value());
}

TEST_F(MainWindowFlowsTest, TheSwitchQuestionForUnsavedUntitledSteps) {
    struct Case {
        const char* button;
        bool stepsKept;
        bool saveSheetAsked;
    };
    for (const Case& c :
         {Case{"cancel", true, false}, Case{"discard", false, false}, Case{"first", true, true}}) {
        SCOPED_TRACE(c.button);
        state->setRecipeSaveSheetPresented(false);
        state->setSaveSheetFollowUp(std::nullopt);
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
            EXPECT_EQ(state->saveSheetFollowUp(), RecipeSwitchDestination::untitled(true));
            ASSERT_TRUE(waitForShown("recipeSaveSheet"));
            QTest::keyClick(shown("recipeSaveSheet"), Qt::Key_Escape); // cancelled: no switch follows
            EXPECT_FALSE(state->saveSheetFollowUp().has_value());
            EXPECT_FALSE(state->pipelineState().pipeline().actions.empty());
        }
    }
}

TEST_F(MainWindowFlowsTest, SaveAndContinueSwitchesOnlyAfterTheSaveSucceeded) {
    state->pipelineState().addStep(renameStep);
    loadOwnRecipe(QStringLiteral("Mine"));
    state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.resize-image"));
    ASSERT_TRUE(state->recipeState().hasUnsavedChanges());

    // A save that cannot replace the file: the Recipe's file is now a folder with something in it.
    std::optional<std::filesystem::path> file;
    bool found = false;
    state->recipeState().fileURLForRecipe(state->recipeState().loadedRecipe()->id, [&](auto path) {
        file = path;
        found = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found; }));
    ASSERT_TRUE(file.has_value());
    std::filesystem::remove(*file);
    std::filesystem::create_directories(*file / "inside");

    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(true));
    ASSERT_TRUE(waitForShown("recipeSwitchDialog"));
    auto* dialog = qobject_cast<QMessageBox*>(shown("recipeSwitchDialog"));
    EXPECT_EQ(dialog->text(), QStringLiteral("Save changes to \u201CMine\u201D?"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("first"))->text(),
              QStringLiteral("Save and Continue"));
    clickIn("recipeSwitchDialog", "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->recipeState().lastError().has_value(); }));
    QTest::qWait(20);
    EXPECT_EQ(state->pipelineState().pipeline().actions.size(), 2u) << "the unsaved steps stay";
    EXPECT_TRUE(state->recipeState().loadedRecipe().has_value());
    ASSERT_TRUE(waitForShown("recipeErrorAlert"));
    qobject_cast<QMessageBox*>(shown("recipeErrorAlert"))->buttons().constFirst()->click();

    // With the file back in order the same answer saves and then switches.
    std::filesystem::remove_all(*file);
    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(true));
    ASSERT_TRUE(waitForShown("recipeSwitchDialog"));
    clickIn("recipeSwitchDialog", "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->recipeState().loadedRecipe().has_value(); }));
    EXPECT_TRUE(state->pipelineState().pipeline().actions.empty());
    EXPECT_FALSE(state->recipeState().lastError().has_value());
}

} // namespace
} // namespace quorvelle
