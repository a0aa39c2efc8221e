/*
 * Tests how a probe's outcome is merged into a queued file and how a batch of probes is run on
 * several threads. The merge is driven by a table: each case starts from a file filled with old
 * facts, applies the changes it expects to a copy and compares that with the merged file. The
 * batch test uses a probe that blocks until released, so the test thread decides when a place
 * becomes free and can check starts, peak and reports.
 */
#include "state/files/FileProbes.h"

#include <QDateTime>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace quorvelle {
namespace {

// A file as it is queued, with facts from an earlier probe so a test can see what is cleared.
InputFile queued(FileKind kind) {
    InputFile file;
    file.id = QUuid::createUuid();
    file.fileKind = kind;
    file.status = FileStatus::probing();
    file.facts.pixelSize = PixelSize{10, 10};
    file.facts.frameCount = 9;
    file.facts.hasAlpha = true;
    file.facts.orientation = 6;
    file.facts.pageCount = 9;
    file.facts.isPasswordProtected = false;
    file.facts.duration = 9;
    file.facts.hasAudio = true;
    file.facts.videoSizeIsStored = true;
    file.facts.isLosslessJPEGXL = true;
    // No case expects a change to the dates, so the merge must leave them alone for every kind.
    file.facts.creationDate = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
    file.facts.modificationDate = QDateTime::fromSecsSinceEpoch(2, Qt::UTC);
    return file;
}

TEST(FileProbes, OutcomesMergeIntoTheFactsAndOnlyAnUnreadableImageFails) {
    ImageProbeResult image;
    image.pixelSize = PixelSize{64, 48};
    image.frameCount = 1;
    image.hasAlpha = false;
    image.format = ImageFormat::png;
    ImageProbeResult sizeless = image;
    sizeless.pixelSize.reset();
    VideoProbeResult video{PixelSize{320, 240}, 1.5, false, true};

    struct Case {
        const char* name;
        FileKind kind;
        ProbeOutcome outcome;
        std::function<void(FileFacts&)> expectedFacts; // applied to the queued facts
        FileStatus status;
    };
    const FileStatus unreadable =
        FileStatus::failed("Couldn't read this image. It may be damaged or incomplete.");
    // An outcome wraps an optional of one result type, so an empty one still says which kind of
    // probe failed. The second member, set in one case only, marks a lack of memory and selects
    // its own message.
    const std::vector<Case> cases = {
        {"an image",
         FileKind::image(ImageFormat::png),
         {std::optional(image)},
         [](FileFacts& f) {
             f.pixelSize = PixelSize{64, 48};
             f.frameCount = 1;
             f.hasAlpha = false;
             f.orientation.reset(); // absent in the result clears the fact
             f.isLosslessJPEGXL.reset();
         },
         FileStatus::ready()},
        {"an unreadable image",
         FileKind::image(ImageFormat::png),
         {std::optional<ImageProbeResult>()},
         [](FileFacts&) {},
         unreadable},
        {"an image whose probe ran out of memory",
         FileKind::image(ImageFormat::png),
         {std::optional<ImageProbeResult>(), true},
         [](FileFacts&) {},
         FileStatus::failed("There isn't enough memory to process this file.")},
        {"an image without a size",
         FileKind::image(ImageFormat::png),
         {std::optional(sizeless)},
         [](FileFacts&) {},
         unreadable},
        {"a PDF",
         FileKind::pdf(),
         {std::optional(PDFProbeResult{3, false})},
         [](FileFacts& f) {
             f.pageCount = 3;
             f.isPasswordProtected = false;
         },
         FileStatus::ready()},
        {"a locked PDF",
         FileKind::pdf(),
         {std::optional(PDFProbeResult{std::nullopt, true})},
         [](FileFacts& f) {
             f.pageCount.reset();
             f.isPasswordProtected = true;
         },
         FileStatus::ready()},
        {"an unreadable PDF",
         FileKind::pdf(),
         {std::optional<PDFProbeResult>()},
         [](FileFacts& f) {
             // Unlike an image, an unreadable PDF is still ready: its old facts are cleared,
             // whereas a failed image keeps them and takes the failed status.
             f.pageCount.reset();
             f.isPasswordProtected.reset();
         },
         FileStatus::ready()},
        {"a video",
         FileKind::video(),
         {std::optional(video)},
         [](FileFacts& f) {
             f.pixelSize = PixelSize{320, 240};
             f.duration = 1.5;
             f.hasAudio = false;
             f.videoSizeIsStored = true;
         },
         FileStatus::ready()},
        {"an unreadable video",
         FileKind::video(),
         {std::optional<VideoProbeResult>()},
         [](FileFacts& f) {
             f.pixelSize.reset();
             f.duration.reset();
             f.hasAudio.reset();
             f.videoSizeIsStored.reset();
         },
         FileStatus::ready()},
        {"audio",
         FileKind::audio(),
         {std::optional(AudioProbeResult{2.5})},
         [](FileFacts& f) { f.duration = 2.5; },
         FileStatus::ready()},
        {"unreadable audio",
         FileKind::audio(),
         {std::optional<AudioProbeResult>()},
         [](FileFacts& f) { f.duration.reset(); },
         FileStatus::ready()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InputFile before = queued(c.kind);
        InputFile expected = before;
        c.expectedFacts(expected.facts);
        expected.status = c.status;
        EXPECT_EQ(withProbeOutcome(before, c.outcome), expected);
    }
}

// A stand-in probe that holds every file until the test lets it go, to see how many run at once.
class HeldProbes {
public:
    // Runs on several threads at once. Waiting gives up the mutex, so other probes can enter while
    // this one is held; each takes exactly one release on its way out, and a release given early
    // is kept until a probe needs it.
    ProbeOutcome operator()(const ProbeItem&) {
        std::unique_lock lock(m_mutex);
        ++m_started;
        m_maxRunning = std::max(m_maxRunning, ++m_running);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released > 0; });
        --m_released;
        --m_running;
        return {std::optional<ImageProbeResult>()};
    }
    // Counts starts since construction, not probes running now: after one of six is released,
    // waiting for 7 proves that the free place was filled.
    void waitForStarted(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= count; });
    }
    void release(int count) {
        const std::lock_guard lock(m_mutex);
        m_released += count;
        // Probes and the test wait on the same condition variable, so waking only one could pick a
        // waiter whose condition is still false.
        m_changed.notify_all();
    }
    int started() {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    int maxRunning() {
        const std::lock_guard lock(m_mutex);
        return m_maxRunning;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    int m_running = 0;
    int m_maxRunning = 0;
    int m_released = 0;
};

// With ten files and a limit of six, six start at once and each of the rest when one ends; after a
// stop no further probe starts, and the running ones still report.
TEST(FileProbes, ABatchRunsAtMostItsLimitAndStartsNoMoreOnceStopped) {
    std::vector<ProbeItem> items(10);
    for (ProbeItem& item : items)
        item = {QUuid::createUuid(), "/nowhere.png", FileKind::image(ImageFormat::png)};
    {
        HeldProbes probes;
        std::atomic<int> reported = 0;
        // The batch needs its own thread: the call returns only after its probes have ended, and
        // they wait for releases that come from this thread.
        std::jthread batch([&] {
            // The probe is passed by reference because its mutex can't be copied and the test
            // reads the same counters. The empty token never asks for a stop.
            runProbeBatch(
                items, 6, {}, [&](const QUuid&, ProbeOutcome) { ++reported; }, std::ref(probes));
        });
        probes.waitForStarted(6);
        EXPECT_EQ(probes.started(), 6);
        probes.release(1);
        probes.waitForStarted(7);
        // With the one above this makes ten releases, one for each item; with fewer, the join
        // would wait forever.
        probes.release(9);
        batch.join();
        EXPECT_EQ(reported, 10);
        EXPECT_EQ(probes.maxRunning(), 6);
    }
    {
        HeldProbes probes;
        std::stop_source stop;
        std::atomic<int> reported = 0;
        std::jthread batch([&] {
            runProbeBatch(
                items, 3, stop.get_token(), [&](const QUuid&, ProbeOutcome) { ++reported; },
                std::ref(probes));
        });
        probes.waitForStarted(3);
        // The stop must come before the release, or a freed place could take a fourth item.
        stop.request_stop();
        probes.release(3);
        batch.join();
        EXPECT_EQ(probes.started(), 3);
        EXPECT_EQ(reported, 3);
    }
}

} // namespace
} // namespace quorvelle
