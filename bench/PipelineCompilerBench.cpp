#include "core/ConvertParameters.h"
#include "core/PathNames.h"
#include "core/PipelineCompiler.h"
#include "core/ResizeParameters.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace quorvelle;

// A real source folder with an empty output folder, so every file-exists check is a real lstat that
// looks into a directory. The inputs are made here: nothing is read from disk but that check.
struct Folder {
    fs::path root;

    Folder() {
        std::string pattern = (fs::temp_directory_path() / "quorvelle-compile-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        fs::create_directory(root / OutputPolicy{}.outputFolderName.toStdString());
    }
    ~Folder() { fs::remove_all(root); }
};

const fs::path& sourceFolder() {
    static const Folder folder;
    return folder.root;
}

std::vector<InputFile> queuedImages(std::int64_t count, bool sameName) {
    std::vector<InputFile> files;
    files.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        InputFile file;
        file.id = QUuid::createUuid();
        file.displayName =
            sameName ? QStringLiteral("photo.jpg") : QStringLiteral("IMG_%1.jpg").arg(i, 6, 10, QChar('0'));
        file.sourceURL = sourceFolder() / file.displayName.toStdString();
        file.identityKey = keyText(file.sourceURL);
        file.fileKind = FileKind::image(ImageFormat::jpeg);
        file.byteCount = 2'400'000;
        file.facts.pixelSize = PixelSize{4032, 3024};
        file.facts.orientation = 6;
        file.facts.hasAlpha = false;
        file.facts.frameCount = 1;
        file.status = FileStatus::ready();
        files.push_back(std::move(file));
    }
    return files;
}

Pipeline resizeAndConvert() {
    return Pipeline{{
        {QUuid::createUuid(), "com.harvik.quorvelle.action.resize-image", true, 1,
         *ResizeParameters{}.encodedData()},
        {QUuid::createUuid(), "com.harvik.quorvelle.action.convert-image", true, 1,
         *ConvertParameters{}.encodedData()},
    }};
}

void compile(benchmark::State& state, bool sameName) {
    const std::vector<InputFile> files = queuedImages(state.range(0), sameName);
    const Pipeline pipeline = resizeAndConvert();
    const PipelineCompiler compiler{OutputPolicy{}};
    std::int64_t outputs = 0;
    for (auto _ : state) {
        const ExecutionPlan plan = compiler.compile(files, pipeline);
        outputs = plan.outputFileCount();
        benchmark::DoNotOptimize(outputs);
    }
    // All-colliding: the natural name and -2 … -9999 are the only candidates.
    const std::int64_t expected = sameName ? std::min<std::int64_t>(state.range(0), 9999) : state.range(0);
    if (outputs != expected)
        state.SkipWithError("the plan did not name every file");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void compileDistinctNames(benchmark::State& state) {
    compile(state, false);
}
void compileAllColliding(benchmark::State& state) {
    compile(state, true);
}

} // namespace

BENCHMARK(compileDistinctNames)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(compileAllColliding)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
