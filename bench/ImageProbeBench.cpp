// Probing many small real images from six threads, as the file queue does, and one large one.
#include "core/probes/ImageProbe.h"
#include "core/probes/VipsRuntime.h"

#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <thread>
#include <vector>
#include <vips/vips.h>

namespace {

constexpr int fileCount = 2000;
constexpr int threadCount = 6;

// Half JPEG, half PNG, of slightly different sizes, written through libvips.
std::vector<std::filesystem::path> makeImages(const QString& folder) {
    // libvips has to be started before its first operation.
    quorvelle::ensureVipsStarted();
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < fileCount; ++i) {
        VipsImage* image = nullptr;
        // Widths run from 64 to 70 and heights from 48 to 52: image 10 is 67 by 48.
        if (vips_xyz(&image, 64 + i % 7, 48 + i % 5, nullptr) != 0)
            std::abort();
        const bool jpeg = i % 2 == 0;
        const std::filesystem::path path =
            (folder + QStringLiteral("/image-%1.%2").arg(i).arg(jpeg ? "jpg" : "png")).toStdString();
        VipsImage* eight = nullptr;
        if (vips_cast_uchar(image, &eight, nullptr) != 0)
            std::abort();
        const int saved =
            jpeg ? vips_jpegsave(eight, path.c_str(), nullptr) : vips_pngsave(eight, path.c_str(), nullptr);
        if (saved != 0)
            std::abort();
        // Each operation hands back a reference of its own, so both images are released here, once
        // the file is written.
        g_object_unref(eight);
        g_object_unref(image);
        paths.push_back(path);
    }
    return paths;
}

void probeImagesOnSixThreads(benchmark::State& state) {
    QTemporaryDir folder;
    const std::vector<std::filesystem::path> paths = makeImages(folder.path());
    for (auto _ : state) {
        // Shared by the workers as their queue, and made anew so that each iteration probes the
        // whole set.
        std::atomic<std::size_t> next = 0;
        std::atomic<int> failures = 0;
        {
            // The jthreads join as this block closes, so failures is final when it is read below.
            std::vector<std::jthread> workers;
            for (int t = 0; t < threadCount; ++t)
                workers.emplace_back([&] {
                    // The atomic increment gives each index to one thread. A worker stops at its
                    // first index past the end, so next finishes at 2006 for 2000 files and six
                    // threads.
                    for (std::size_t i = next++; i < paths.size(); i = next++)
                        if (!quorvelle::probeImage(paths[i]))
                            ++failures;
                });
        }
        if (failures > 0)
            state.SkipWithError("a probe failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * fileCount);
}

// The probing happens on the workers, so the main thread's CPU time would show little but waiting;
// elapsed time is used instead.
BENCHMARK(probeImagesOnSixThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// One camera-sized JPEG probed again and again on one thread: the CPU time of a single probe.
void probeLargeJPEG(benchmark::State& state) {
    QTemporaryDir folder;
    const std::filesystem::path path = (folder.path() + QStringLiteral("/photo.jpg")).toStdString();
    quorvelle::ensureVipsStarted();
    VipsImage* noise = nullptr;
    VipsImage* photo = nullptr;
    // The chain stops at the first failure, so a later step never gets an image that wasn't made.
    // Noise of about 12 megapixels is encoded here, outside the timed loop.
    if (vips_gaussnoise(&noise, 4032, 3024, nullptr) != 0 || vips_cast_uchar(noise, &photo, nullptr) != 0 ||
        vips_jpegsave(photo, path.c_str(), "Q", 90, nullptr) != 0)
        std::abort();
    g_object_unref(photo);
    g_object_unref(noise);
    for (auto _ : state)
        if (!quorvelle::probeImage(path))
            state.SkipWithError("the probe failed");
}

BENCHMARK(probeLargeJPEG)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
