#pragma once

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "recipes/BuiltInRecipes.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/Style.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace quorvelle::test {

inline const QString renameKind = QStringLiteral("com.harvik.quorvelle.action.rename");
inline const QString resizeKind = QStringLiteral("com.harvik.quorvelle.action.resize-image");

// A Recipe of the given steps with fixed dates.
inline Recipe makeRecipe(const QString& name, std::vector<ActionInstance> steps,
                         std::optional<QString> description = std::nullopt) {
    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = name;
    recipe.summary = std::move(description);
    recipe.createdAt = QDateTime(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);
    recipe.updatedAt = QDateTime(QDate(2026, 2, 3), QTime(10, 30), Qt::UTC);
    recipe.pipeline.actions = std::move(steps);
    return recipe;
}

inline QString writeRecipe(const std::filesystem::path& path, const Recipe& recipe) {
    QFile file(toQString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeRecipeDocument(recipe));
    return toQString(path);
}

// A step of a kind this version does not know.
inline ActionInstance unknownStep() {
    ActionInstance step;
    step.id = QUuid::createUuid();
    step.definitionID = QStringLiteral("com.example.sharpen");
    step.parameterData = QByteArrayLiteral("{}");
    return step;
}

// The main window over a real AppState and its real Recipe folder, with the welcome sheet done and the
// launch listing in.
class RecipeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A Recipe folder of its own: the tests of one program share their home folder.
        AppStateEnvironment environment;
        environment.defaults = freshDefaults();
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.recipeFolder = makeTempFolder() / "Recipes";
        // No Homebrew unless a test says where it is.
        environment.homebrewCandidates = {toQString(makeTempFolder() / "bin" / "brew")};
        adjust(environment);
        state = std::make_unique<AppState>(std::move(environment));
        state->onboarding().setPresented(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recipes().summaries().empty(); }, 20000));
        window = std::make_unique<ui::MainWindowView>(*state, services.services(), windows, mainWindows);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Changes what the state is made over, before it is made.
    virtual void adjust(AppStateEnvironment&) {}

    RecipeState& recipes() { return state->recipeState(); }
    PipelineState& steps() { return state->pipelineState(); }
    QDialog* shown(const QString& name) { return shownDialog(*window, name); }
    bool waitForShown(const QString& name) {
        return QTest::qWaitFor([&] { return shown(name) != nullptr; }, 10000);
    }
    bool waitForGone(const QString& name) {
        return QTest::qWaitFor([&] { return shown(name) == nullptr; }, 10000);
    }
    template <typename T = QPushButton> T* in(const QString& dialog, const QString& child) {
        QDialog* shownDialog = shown(dialog);
        return shownDialog ? shownDialog->findChild<T*>(child) : nullptr;
    }

    // Saves the working steps as a new user Recipe, which becomes the loaded one.
    QUuid saveOwnRecipe(const QString& name) {
        bool saved = false;
        recipes().saveAsNewRecipe(name, std::nullopt, [&] { saved = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return saved; }, 20000));
        return recipes().loadedRecipe() ? recipes().loadedRecipe()->id : QUuid();
    }
    void loadRecipe(const QUuid& id) {
        bool loaded = false;
        recipes().loadRecipe(id, [&] { loaded = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
    }
    std::optional<RecipeSummary> summaryNamed(const QString& name) {
        for (const RecipeSummary& summary : recipes().summaries())
            if (summary.name == name)
                return summary;
        return std::nullopt;
    }
    qsizetype countNamed(const QString& name) {
        return std::count_if(recipes().summaries().begin(), recipes().summaries().end(),
                             [&](const RecipeSummary& summary) { return summary.name == name; });
    }
    bool isLoaded(const QUuid& id) { return recipes().loadedRecipe() && recipes().loadedRecipe()->id == id; }
    // A Recipe file written straight into the library folder, then the listing read again.
    QUuid writeLibraryRecipe(const QString& name, std::vector<ActionInstance> steps, const char* fileName,
                             std::optional<QString> description = std::nullopt) {
        return writeLibraryRecipe(makeRecipe(name, std::move(steps), std::move(description)), fileName);
    }
    QUuid writeLibraryRecipe(const Recipe& recipe, const char* fileName) {
        const std::filesystem::path folder = recipes().library().directory();
        std::filesystem::create_directories(folder);
        writeRecipe(folder / fileName, recipe);
        reload();
        return recipe.id;
    }

    void reload() {
        bool reloaded = false;
        recipes().reloadLibrary([&] { reloaded = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return reloaded; }, 20000));
    }

    // The library folder turned into a file: nothing can be written into it.
    void blockLibraryWrites() {
        const std::filesystem::path folder = recipes().library().directory();
        std::filesystem::remove_all(folder);
        QFile blocker(toQString(folder));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ui::MainWindowView> window;
};

inline bool hasTone(const QWidget& widget, ui::Tone tone) {
    return widget.palette().color(QPalette::WindowText) == ui::toneColour(tone, QApplication::palette());
}

} // namespace quorvelle::test
