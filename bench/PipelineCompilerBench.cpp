/*
 * Measures how long it takes to turn a list of queued images and a resize-and-convert pipeline
 * into an execution plan. Each registered function passes a naming mode and an output folder state
 * to one shared body, which prepares its inputs before the timed loop and only compiles inside it.
 * The source folders are real, made once per process and shared by the benchmarks, so nothing
 * timed may change their contents. After the loop the plan's counts are compared with values
 * worked out from the inputs, and a mismatch turns the result into an error.
 */
#include "core/plan/PipelineCompiler.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/text/PathNames.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace quorvelle;

// The output folder next to the queued images, as a first preview finds it (absent), as it is once
// made (empty), or after a run (holding IMG_000000.webp … of the same files).
enum class OutputFolder { absent, empty, previousRun };

// A real source folder, so every file-exists check is a real system call. Removed at exit.
struct Folder {
    fs::path root;

    Folder(OutputFolder output, std::int64_t previousOutputs) {
        std::string pattern = (fs::temp_directory_path() / "quorvelle-compile-bench-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so the path may be read from the
        // string only after this call.
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        if (output == OutputFolder::absent)
            return;
        // The name comes from a default OutputPolicy, the same policy the benchmark gives its
        // compiler, so both mean the same folder.
        const fs::path folder = root / OutputPolicy{}.outputFolderName.toStdString();
        fs::create_directory(folder);
        for (std::int64_t i = 0; i < previousOutputs; ++i) {
            // The stem comes from imageName, as the queued files' names do; with another stem the
            // expected collisions would not occur.
            const fs::path path = folder / (imageName(i).toStdString() + ".webp");
            const int descriptor = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (descriptor < 0)
                std::abort();
            close(descriptor);
        }
    }
    ~Folder() { fs::remove_all(root); }

    static QString imageName(std::int64_t i) { return QStringLiteral("IMG_%1").arg(i, 6, 10, QChar('0')); }
};

const fs::path& sourceFolder(OutputFolder output) {
    // The first call builds all three folders, whichever was asked for, including the 10,000
    // files. They are built before the caller's timed loop, and their destructors delete them at
    // normal exit.
    static const Folder absent(OutputFolder::absent, 0), empty(OutputFolder::empty, 0),
        previousRun(OutputFolder::previousRun, 10'000);
    return output == OutputFolder::absent  ? absent.root
           : output == OutputFolder::empty ? empty.root
                                           : previousRun.root;
}

// Queued, probed camera images; made here, nothing is read from disk.
std::vector<InputFile> queuedImages(std::int64_t count, bool sameName, const fs::path& folder) {
    std::vector<InputFile> files;
    files.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        InputFile file;
        file.id = QUuid::createUuid();
        file.displayName =
            sameName ? QStringLiteral("photo.jpg") : Folder::imageName(i) + QStringLiteral(".jpg");
        // With sameName every file has the same path and key, and only the fresh id tells them
        // apart.
        file.sourceURL = folder / file.displayName.toStdString();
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

void compile(benchmark::State& state, bool sameName, OutputFolder output) {
    const std::int64_t count = state.range(0);
    const std::vector<InputFile> files = queuedImages(count, sameName, sourceFolder(output));
    const Pipeline pipeline = resizeAndConvert();
    const PipelineCompiler compiler{OutputPolicy{}};
    std::int64_t outputs = 0, adjusted = 0;
    for (auto _ : state) {
        // The plan is destroyed at the end of each pass, so its destruction is timed too.
        const ExecutionPlan plan = compiler.compile(files, pipeline);
        outputs = plan.outputFileCount();
        adjusted = plan.warningFileCount();
        benchmark::DoNotOptimize(outputs);
    }
    // One folder has 9,999 names for one stem: the natural one and -2 … -9999.
    const std::int64_t named = sameName ? std::min<std::int64_t>(count, 9999) : count;
    // The first of several equal names stays as it is and the rest count as adjusted: 10,000 equal
    // names give 9,999 here, including the one left without a name. After a previous run only the
    // first 10,000 names exist on disk, so a larger count would add no more collisions.
    const std::int64_t collided = sameName ? count - 1
                                  : output == OutputFolder::previousRun
                                      ? std::min<std::int64_t>(count, 10'000)
                                      : 0;
    if (outputs != named || adjusted != collided)
        state.SkipWithError("the plan did not name the files as expected");
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}

void distinctNamesFirstPreview(benchmark::State& state) {
    compile(state, false, OutputFolder::absent);
}
void distinctNames(benchmark::State& state) {
    compile(state, false, OutputFolder::empty);
}
void distinctNamesAfterARun(benchmark::State& state) {
    compile(state, false, OutputFolder::previousRun);
}
void allCollidingInOneFolder(benchmark::State& state) {
    compile(state, true, OutputFolder::empty);
}

} // namespace

BENCHMARK(distinctNamesFirstPreview)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(distinctNames)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(distinctNamesAfterARun)->Arg(10'000)->Unit(benchmark::kMillisecond);
// The largest argument is one more than the 9,999 names available, so it also covers running out
// of them.
BENCHMARK(allCollidingInOneFolder)
    ->Arg(1'000)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
