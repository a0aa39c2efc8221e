#pragma once

#include "StateTesting.h"
#include "core/services/UserDefaults.h"
#include "recipes/RecipeLibrary.h"
#include "recipes/RecipeSamples.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/recipes/RecipeState.h"
#include "state/steps/PipelineState.h"

#include <QFile>
#include <QSignalSpy>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace quorvelle {

inline void PrintTo(const RecipeImportConflict& conflict, std::ostream* out) {
    static const char* const kinds[] = {"none", "sameIDIdenticalContent", "sameIDDifferentContent",
                                        "identicalContentDifferentID"};
    *out << kinds[static_cast<int>(conflict.kind)] << " \"" << conflict.existingName.toStdString() << '"';
}

} // namespace quorvelle

namespace quorvelle::test {

namespace fs = std::filesystem;

inline QByteArray fileBytes(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const fs::path& path, const QByteArray& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

inline std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// The Recipe state over a real library folder, real step list state, its own defaults and history.
class RecipeStateTest : public ::testing::Test {
protected:
    fs::path folder = makeTempFolder() / "Recipes";
    std::shared_ptr<UserDefaults> defaults = freshDefaults();
    PipelineState pipeline{defaults};
    DiagnosticsLog diagnostics{defaults};
    RecipeLibrary library{folder};
    std::atomic<bool> locked = false; // the run-or-install lock; the library's worker may set it
    std::unique_ptr<RecipeState> state = makeState();

    std::unique_ptr<RecipeState> makeState() {
        pipeline.setLockTest([this] { return locked.load(); });
        auto made = std::make_unique<RecipeState>(pipeline, library, defaults);
        made->setDiagnostics(&diagnostics);
        return made;
    }

    // Starts an operation that reports its end through `done` and runs the event loop until it has.
    template <typename Start> void await(Start start) {
        bool finished = false;
        start([&finished] { finished = true; });
        ASSERT_EVENTUALLY(finished);
    }

    // A Recipe file put into the library folder behind the state's back, as another copy of the
    // application or the user would.
    fs::path writeRecipe(const Recipe& recipe, const std::string& fileName) {
        const fs::path file = folder / (fileName + ".quorvellerecipe");
        writeBytes(file, encodeRecipeDocument(recipe));
        return file;
    }

    void reload() {
        await([&](auto done) { state->reloadLibrary(done); });
    }

    void load(const QUuid& id) {
        await([&](auto done) { state->loadRecipe(id, done); });
    }

    // Puts a Recipe into the library through the state and loads it.
    Recipe savedAndLoaded(const QString& name, std::size_t steps = 2) {
        Recipe recipe = sampleRecipe(name, steps);
        writeRecipe(recipe, name.toStdString());
        reload();
        load(recipe.id);
        return recipe;
    }

    qsizetype recipeErrorEvents() const {
        return std::ranges::count_if(diagnostics.events(), [](const DiagnosticEvent& event) {
            return event.subsystem == "Recipes" && event.category == "Error";
        });
    }
};

} // namespace quorvelle::test
