/*
 * Reads the facts of queued files and merges them into their records. runProbeBatch shares the
 * items among workers, which call the probe through guardedProbe and pass each outcome on;
 * withProbeOutcome turns an outcome into facts and a status. The alternative held by the outcome's
 * variant decides which facts are set, even when the probe found nothing.
 */
#include "state/files/FileProbes.h"

#include "core/services/AppLog.h"
#include "state/jobs/WorkerGroup.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace quorvelle {

namespace {

// Joins lambdas into one visitor, so std::visit calls the one whose parameter matches the held
// alternative.
template <typename... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

} // namespace

ProbeOutcome probeFile(const ProbeItem& item) {
    if (item.kind.is<FileKind::PDF>())
        return {probePDF(item.url)};
    if (item.kind.is<FileKind::Video>())
        return {probeVideo(item.url)};
    if (item.kind.is<FileKind::Audio>())
        return {probeAudio(item.url)};
    if (item.kind.is<FileKind::Image>()) {
        auto image = probeImageFile(item.url);
        if (image)
            return {std::optional(std::move(*image))};
        // An empty optional cannot say why the read failed, so lack of memory travels in the flag,
        // which later selects the failure sentence.
        return {std::optional<ImageProbeResult>(), image.error() == ImageReadFailure::outOfMemory};
    }
    return {std::optional<ImageProbeResult>()};
}

InputFile withProbeOutcome(InputFile file, const ProbeOutcome& outcome) {
    FileFacts& facts = file.facts;
    file.status = FileStatus::ready();
    const QString unreadable =
        outcome.outOfMemory ? notEnoughMemorySentence()
                            : QStringLiteral("Couldn't read this image. It may be damaged or incomplete.");
    std::visit(Overloaded{
                   [&](const std::optional<ImageProbeResult>& image) {
                       // An image without a pixel size fails like an absent one, and its facts
                       // stay as they were.
                       if (!image || !image->pixelSize) {
                           file.status = FileStatus::failed(unreadable);
                           return;
                       }
                       facts.pixelSize = image->pixelSize;
                       facts.frameCount = image->frameCount;
                       facts.hasAlpha = image->hasAlpha;
                       facts.orientation = image->orientation;
                       facts.isLosslessJPEGXL = image->isLosslessJPEGXL;
                   },
                   [&](const std::optional<PDFProbeResult>& pdf) {
                       // An absent result clears these facts: nullopt means unknown, whereas false
                       // means the probe found no lock. The video branch treats its audio flag the
                       // same way.
                       facts.pageCount = pdf ? pdf->pageCount : std::nullopt;
                       facts.isPasswordProtected = pdf ? std::optional(pdf->isLocked) : std::nullopt;
                   },
                   [&](const std::optional<VideoProbeResult>& video) {
                       facts.pixelSize = video ? video->pixelSize : std::nullopt;
                       facts.duration = video ? video->duration : std::nullopt;
                       facts.hasAudio = video ? std::optional(video->hasAudio) : std::nullopt;
                       facts.videoSizeIsStored = video ? std::optional(video->sizeIsStored) : std::nullopt;
                   },
                   [&](const std::optional<AudioProbeResult>& audio) {
                       facts.duration = audio ? audio->duration : std::nullopt;
                   },
               },
               outcome.value);
    return file;
}

namespace {

// A probe that could not get the memory it needed fails its file for that; it never ends the batch.
ProbeOutcome guardedProbe(const ProbeFunction& probe, const ProbeItem& item) {
    try {
        return probe(item);
    } catch (const std::bad_alloc&) {
        // A default outcome holds the variant's first alternative, an empty image, so
        // withProbeOutcome fails the file whatever its kind.
        ProbeOutcome outcome;
        outcome.outOfMemory = true;
        return outcome;
    }
}

} // namespace

void runProbeBatch(const std::vector<ProbeItem>& items, int limit, std::stop_token stop,
                   const std::function<void(const QUuid&, ProbeOutcome)>& onOutcome,
                   const ProbeFunction& probe, WorkThreads* pool) {
    if (items.empty())
        return;
    const auto interval = AppSignposts::probe().interval("ProbeBatch");
    std::atomic<std::size_t> next = 0;
    const auto worker = [&] {
        // Each worker's first probe starts whatever happens; later ones only while not stopped.
        for (bool first = true; first || !stop.stop_requested(); first = false) {
            // The shared counter gives each index to exactly one worker, in list order; a worker
            // that draws an index past the end stops.
            const std::size_t index = next.fetch_add(1);
            if (index >= items.size())
                return;
            // Several workers can call this at once and in any order, so the callback must match
            // by id and guard its own state.
            onOutcome(items[index].id, guardedProbe(probe, items[index]));
        }
    };
    // A limit below 1 counts as 1, and there are never more workers than items: limit 8 with 3
    // items gives 3. A stop requested beforehand still lets each worker's first probe run.
    runOnThreads(pool, std::min<std::size_t>(std::max(limit, 1), items.size()), worker);
}

} // namespace quorvelle
