/*
 * Measures reading a folder of saved recipes back and working out suggestions for a queue of JPEG
 * files. Both benchmarks take their recipes from one helper, which gives each the same two default
 * steps under a new id and a numbered name. Saving recipes and building summaries happen before
 * the timed loops.
 */
#include "core/steps/ConvertParameters.h"
#include "core/steps/ResizeParameters.h"
#include "recipes/RecipeLibrary.h"
#include "recipes/RecipeSuggestions.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace quorvelle {
namespace {

Recipe makeRecipe(int index) {
    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = QStringLiteral("Recipe %1").arg(index);
    recipe.createdAt = recipe.updatedAt = QDateTime::currentDateTimeUtc();
    recipe.pipeline.actions = {
        {QUuid::createUuid(), "com.harvik.quorvelle.action.resize-image", true, 1,
         *ResizeParameters{}.encodedData()},
        {QUuid::createUuid(), "com.harvik.quorvelle.action.convert-image", true, 1,
         *ConvertParameters{}.encodedData()},
    };
    return recipe;
}

// Listing a library folder of N Recipe files: read, check and summarise every one.
void loadAll(benchmark::State& state) {
    QTemporaryDir folder;
    RecipeLibrary library(std::filesystem::path(folder.path().toStdString()));
    // Waits for each save, so all the files are written before the timing starts.
    for (int i = 0; i < state.range(0); ++i)
        library.save(makeRecipe(i)).waitForFinished();
    // Calling result() blocks until the load has finished, so the whole load is timed and not just
    // its launch.
    for (auto _ : state)
        benchmark::DoNotOptimize(library.loadAll().result());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(loadAll)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Suggestions for N queued JPEG photos and 50 own Recipes: one trial per Recipe and kind of file.
void suggestions(benchmark::State& state) {
    std::vector<InputFile> files(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].id = QUuid::createUuid();
        // No file is made at these paths; kind, pixel size and ready status are filled in by hand
        // instead of being probed.
        files[i].sourceURL = "/photos/IMG_" + std::to_string(i) + ".jpg";
        files[i].displayName = QString::fromStdString(files[i].sourceURL.filename().string());
        files[i].fileKind = FileKind::image(ImageFormat::jpeg);
        files[i].facts.pixelSize = PixelSize{4000, 3000};
        files[i].status = FileStatus::ready();
    }
    std::vector<RecipeSummary> summaries;
    for (int i = 0; i < 50; ++i)
        summaries.push_back(
            RecipeLibrary::makeSummary(OpenedRecipe{makeRecipe(i), {}, {}, {}, {}}, std::nullopt));
    for (auto _ : state)
        benchmark::DoNotOptimize(makeRecipeSuggestionSections(files, summaries, {}));
    // Items are files, not recipes: the 50 summaries stay the same while the queue grows from
    // 1,000 to 100,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(suggestions)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvelle

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
