/*
 * Runs Recipe export and import against scripted file dialogs and real files in a temporary
 * folder. A test queues the panel's answer first, then starts the export or import, then waits for
 * the signal, callback or state change that ends it. Exported files are read back through the same
 * function that opens Recipe documents, so a test compares Recipes rather than bytes. The
 * fixture's app state, dialogs and exporter are shared by these steps, and earlier requests stay
 * recorded, which is why some counts cover several exports.
 */
#include "ui/recipes/RecipeFilePanels.h"

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/OpenedRecipe.h"
#include "recipes/RecipeFileName.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "steps/PlanFixtures.h"
#include "ui/kit/RecipeDocumentType.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using test::makeStep;

class RecipeFilePanelsTest : public ::testing::Test {
protected:
    RecipeFilePanelsTest() {
        state->onboarding().setPresented(false);
        // The launch listing has to finish before Recipes are saved and compared.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state->recipeState().summaries().empty(); }, 20000));
    }

    RecipeState& recipes() { return state->recipeState(); }

    // Runs an export and waits for its write; the panel is answered with `destination`.
    void exportTo(const QString& destination) {
        // The answer is queued before the export starts, because the panel takes it as soon as it
        // is asked.
        services.fileDialogs.answerSave(destination);
        // The spy has to exist before the export. Its wait() counts a signal that arrives during
        // the wait, so the helper relies on exportFinished being sent from the event loop, not
        // from inside exportRecipe.
        QSignalSpy finished(&exporter, &ui::RecipeExporter::exportFinished);
        exporter.exportRecipe(nullptr);
        // A null string stands for a cancelled panel, after which there is no write to wait for.
        if (!destination.isNull()) {
            ASSERT_TRUE(finished.wait(20000));
        }
    }
    // Reads an exported file back as a Recipe. When it does not open, the failure is recorded and
    // an empty Recipe returned, so the caller's comparisons can still run.
    Recipe exported(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto opened = openRecipeDocument(file.readAll());
        EXPECT_TRUE(opened.has_value());
        return opened ? opened->recipe : Recipe{};
    }
    QString destination(const char* name) { return test::toQString(folder / name); }
    // Saves the current steps under a new name and waits for the callback. A loaded Recipe is
    // required afterwards, as the callers go on to read it.
    void saveAsNew(const QString& name) {
        bool done = false;
        recipes().saveAsNewRecipe(name, std::nullopt, [&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
        ASSERT_TRUE(recipes().loadedRecipe());
    }

    fs::path folder = test::makeTempFolder();
    std::unique_ptr<AppState> state = test::makeAppState();
    test::ScriptedServices services;
    // Declared after the state and the services because it is built from both: members are
    // constructed in order of declaration and destroyed in reverse.
    ui::RecipeExporter exporter{*state, services.fileDialogs};
};

TEST_F(RecipeFilePanelsTest, TheImportPanelChoosesOneRecipeFileForTheImport) {
    // No answer has been queued, which counts as cancelling.
    ui::presentRecipeImportPanel(*state, services.fileDialogs, nullptr);
    ASSERT_EQ(services.fileDialogs.openRequests.size(), 1u);
    const ui::OpenPanelRequest& request = services.fileDialogs.openRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("Import Recipe"));
    EXPECT_EQ(request.prompt, QStringLiteral("Import"));
    EXPECT_FALSE(request.choosesFolders);
    EXPECT_FALSE(request.allowsMultiple);
    EXPECT_EQ(request.nameFilters, ui::recipeDocumentNameFilters());
    EXPECT_EQ(state->pendingImport(), std::nullopt) << "cancelled: no import";

    // A real Recipe file, written by an export, comes back for review.
    state->pipelineState().setPipeline(Pipeline{{makeStep("resize-image")}});
    exportTo(destination("Shared.quorvellerecipe"));
    services.fileDialogs.answerOpen({destination("Shared.quorvellerecipe")});
    ui::presentRecipeImportPanel(*state, services.fileDialogs, nullptr);
    // The file is read in the background, so the import appears some time after the panel has been
    // answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->pendingImport().has_value(); }, 20000));
    EXPECT_EQ(state->pendingImport()->opened.recipe.name, QStringLiteral("Untitled Recipe"));

    // Chosen while that review is open: queued behind it.
    services.fileDialogs.answerOpen({destination("Other.quorvellerecipe")});
    ui::presentRecipeImportPanel(*state, services.fileDialogs, nullptr);
    // Other.quorvellerecipe is never written, so a path is queued here without its file having
    // been read.
    EXPECT_EQ(state->externalOpenQueue(), QStringList{destination("Other.quorvellerecipe")});
}

TEST_F(RecipeFilePanelsTest, UntitledStepsExportAsAFreshUntitledRecipe) {
    const std::vector<ActionInstance> steps{makeStep("resize-image"),
                                            makeStep("rename", std::nullopt, false)};
    // Set directly, with nothing saved or loaded: the export has no stored Recipe to take a name
    // or an id from.
    state->pipelineState().setPipeline(Pipeline{steps});
    exportTo(destination("first.quorvellerecipe"));
    ASSERT_EQ(services.fileDialogs.saveRequests.size(), 1u);
    // Read before the second export, as another request added to the list could move the one
    // referred to.
    const ui::SavePanelRequest& request = services.fileDialogs.saveRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("Export Recipe"));
    EXPECT_EQ(request.suggestedName, QStringLiteral("Untitled Recipe"));
    EXPECT_EQ(request.defaultSuffix, ui::recipeDocumentSuffix());
    EXPECT_EQ(request.nameFilters, ui::recipeDocumentNameFilters());
    const Recipe first = exported(destination("first.quorvellerecipe"));
    EXPECT_EQ(first.name, QStringLiteral("Untitled Recipe"));
    EXPECT_EQ(first.pipeline.actions, steps) << "steps that are off are exported too";
    EXPECT_EQ(first.summary, std::nullopt);

    exportTo(destination("second.quorvellerecipe"));
    // The steps are unchanged between the two exports, so a differing id comes from the export
    // itself.
    EXPECT_NE(exported(destination("second.quorvellerecipe")).id, first.id) << "every export has a new id";
    EXPECT_EQ(recipes().lastError(), std::nullopt);
}

TEST_F(RecipeFilePanelsTest, ALoadedRecipeExportsAsStoredUnderItsFileName) {
    state->pipelineState().setPipeline(Pipeline{{makeStep("resize-image")}});
    // The name holds both a slash and a colon, the two characters the proposed file name must not
    // contain.
    saveAsNew(QStringLiteral("Web/Mail: small"));
    // Copied before the edit below, so it can stand for what is stored in the library.
    const Recipe saved = *recipes().loadedRecipe();
    // Unsaved edits are not exported.
    state->pipelineState().addStep(test::kindID("rename"));
    // Without a real difference between the steps and the stored Recipe, the comparison below
    // would prove nothing.
    ASSERT_TRUE(recipes().hasUnsavedChanges());
    exportTo(destination("web.quorvellerecipe"));
    ASSERT_EQ(services.fileDialogs.saveRequests.size(), 1u);
    const QString proposed = services.fileDialogs.saveRequests[0].suggestedName;
    EXPECT_EQ(proposed, sanitizeRecipeName(saved.name));
    EXPECT_FALSE(proposed.contains(QLatin1Char('/')) || proposed.contains(QLatin1Char(':')))
        << proposed.toStdString();
    const Recipe written = exported(destination("web.quorvellerecipe"));
    // Unlike untitled steps, a stored Recipe keeps its id in the exported file.
    EXPECT_EQ(written.id, saved.id);
    EXPECT_EQ(written.pipeline, saved.pipeline);

    // A built-in Recipe keeps its own id.
    const Recipe& builtIn = BuiltInRecipes::all().front();
    bool loaded = false;
    recipes().loadRecipe(builtIn.id, [&] { loaded = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
    exportTo(destination("builtin.quorvellerecipe"));
    EXPECT_EQ(exported(destination("builtin.quorvellerecipe")).id, builtIn.id);
}

TEST_F(RecipeFilePanelsTest, FailuresGoToTheRecipeErrorAndCancellingWritesNothing) {
    state->pipelineState().setPipeline(Pipeline{{makeStep("resize-image")}});
    // Cancelled: nothing written, no error.
    exportTo(QString());
    // The panel did open; it is the null answer that ended the export.
    EXPECT_EQ(services.fileDialogs.saveRequests.size(), 1u);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(recipes().lastError(), std::nullopt);

    // A destination that cannot be written.
    exportTo(test::toQString(folder / "missing" / "x.quorvellerecipe"));
    // The folder "missing" does not exist, so the write fails. exportTo waited for exportFinished
    // here as well: the signal also has to follow a failure.
    ASSERT_TRUE(recipes().lastError());
    EXPECT_TRUE(recipes().lastError()->startsWith(QStringLiteral("The Recipe could not be exported. ")))
        << recipes().lastError()->toStdString();
    EXPECT_GT(recipes().lastError()->size(), QStringLiteral("The Recipe could not be exported. ").size())
        << "followed by the system's description";
    // Cleared so that the later wait for an error cannot be satisfied by this one.
    recipes().setLastError(std::nullopt);

    // The loaded Recipe's file has gone: no panel, the library's sentence.
    saveAsNew(QStringLiteral("Gone"));
    std::optional<fs::path> file;
    bool found = false;
    // Asks the library where the saved file lies, so it can be deleted while the Recipe is still
    // loaded.
    recipes().fileURLForRecipe(recipes().loadedRecipe()->id, [&](std::optional<fs::path> url) {
        file = url;
        found = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found; }, 20000));
    ASSERT_TRUE(file);
    fs::remove(*file);
    // Called directly, since this case ends in an error before a panel opens, and the error is
    // what is waited for.
    exporter.exportRecipe(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recipes().lastError().has_value(); }, 20000));
    // The two requests are those of the cancelled export and of the unwritable destination.
    EXPECT_EQ(services.fileDialogs.saveRequests.size(), 2u) << "no panel for a Recipe that cannot be read";
}

TEST_F(RecipeFilePanelsTest, AnExportReplacesAnExistingFileWhole) {
    const QString path = destination("old.quorvellerecipe");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 65,536 bytes, far more than a Recipe with one step needs. Were the new text written over
        // the start alone, the remaining x's would keep the document from opening.
        old.write(QByteArray(64 * 1024, 'x'));
    }
    state->pipelineState().setPipeline(Pipeline{{makeStep("resize-image")}});
    exportTo(path);
    EXPECT_EQ(exported(path).pipeline.actions.size(), 1u);
    // The folder is new for each test, so one entry means the exported file and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no temporary file left beside it";
}

} // namespace
} // namespace quorvelle
