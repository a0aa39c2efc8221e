#pragma once

#include "core/files/InputFile.h"
#include "core/probes/ImageProbe.h"
#include "core/probes/MediaProbe.h"
#include "core/probes/PDFProbe.h"
#include "core/services/WorkThreads.h"

#include <QUuid>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace quorvelle {

// One queued file whose facts are still to be read.
struct ProbeItem {
    QUuid id;
    std::filesystem::path url;
    FileKind kind;

    friend bool operator==(const ProbeItem&, const ProbeItem&) = default;
};

// What the probe of a file's kind found; an absent result means it could not read the file.
struct ProbeOutcome {
    using Value = std::variant<std::optional<ImageProbeResult>, std::optional<PDFProbeResult>,
                               std::optional<VideoProbeResult>, std::optional<AudioProbeResult>>;
    Value value;
    // The image probe could not get the memory or threads it needed: the file fails for that, not
    // as damaged.
    bool outOfMemory = false;

    friend bool operator==(const ProbeOutcome&, const ProbeOutcome&) = default;
};

// Runs the probe of the item's kind; blocking, safe on any thread. Kinds without a probe (other,
// unsupported) never become items; they get an empty image outcome.
ProbeOutcome probeFile(const ProbeItem& item);

// The file with the outcome merged in: its facts and its status. Only an unreadable image fails; a
// PDF, video or audio file its probe cannot read is ready without those facts. The two dates are
// never touched.
InputFile withProbeOutcome(InputFile file, const ProbeOutcome& outcome);

using ProbeFunction = std::function<ProbeOutcome(const ProbeItem&)>;

// Probes the items with at most `limit` at once, in list order, a new probe starting as one ends,
// and hands each outcome to `onOutcome` (from the probing threads) as it completes. Once stop is
// requested no further probe starts beyond each worker's first; returns when every started probe
// has ended. Blocking; the probes run on the calling thread and threads of `pool`.
void runProbeBatch(const std::vector<ProbeItem>& items, int limit, std::stop_token stop,
                   const std::function<void(const QUuid&, ProbeOutcome)>& onOutcome,
                   const ProbeFunction& probe = probeFile, WorkThreads* pool = nullptr);

} // namespace quorvelle
