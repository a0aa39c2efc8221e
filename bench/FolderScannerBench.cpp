/*
 * Times a scan of a large folder tree, from the root path to the last batch handed to the
 * callback. The tree is a static made on first use and shared by later runs of the benchmark,
 * which count the files they receive and report an error when the total is off.
 */
#include "core/files/FolderScanner.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// 100,000 empty files: 10 folders of 10 subfolders of 1,000 files, named so that numeric sorting
// matters ("photo 1.jpg" … "photo 1000.jpg"). Made once, removed when the program ends.
struct Tree {
    fs::path root;

    Tree() {
        std::string pattern = (fs::temp_directory_path() / "quorvelle-scan-bench-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in pattern, which is why root is taken
        // from it afterwards.
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        for (int top = 1; top <= 10; ++top) {
            for (int sub = 1; sub <= 10; ++sub) {
                const fs::path folder =
                    root / ("Album " + std::to_string(top)) / ("Day " + std::to_string(sub));
                fs::create_directories(folder);
                for (int file = 1; file <= 1000; ++file) {
                    const fs::path path = folder / ("photo " + std::to_string(file) + ".jpg");
                    const int descriptor = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                    if (descriptor < 0)
                        std::abort();
                    close(descriptor);
                }
            }
        }
    }
    ~Tree() { fs::remove_all(root); }
};

const Tree& tree() {
    static const Tree instance;
    return instance;
}

void scanHundredThousandFiles(benchmark::State& state) {
    // Fetched ahead of the timed loop, so making the files is not measured.
    const fs::path& root = tree().root;
    std::size_t files = 0;
    for (auto _ : state) {
        // Reset for each iteration, so the check after the loop sees one scan's count and not a
        // sum.
        files = 0;
        quorvelle::scanDroppedURLs(root, false, {}, 64, {},
                                   [&](quorvelle::FileBatch batch) { files += batch.size(); });
        benchmark::DoNotOptimize(files);
    }
    if (files != 100000)
        state.SkipWithError("the scan did not yield every file");
    state.counters["files"] = static_cast<double>(files);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files));
}

// Judged by elapsed time, so waiting on the disk counts as well.
BENCHMARK(scanHundredThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
