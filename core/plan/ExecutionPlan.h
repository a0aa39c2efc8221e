#pragma once

#include "core/files/ImageFormat.h"
#include "core/plan/PlannedFile.h"
#include "core/steps/ToolID.h"

#include <set>
#include <vector>

namespace quorvelle {

// The compiled plan: one planned file per input, in input order. Every query is one pass over files.
struct ExecutionPlan {
    std::vector<PlannedFile> files;

    friend bool operator==(const ExecutionPlan&, const ExecutionPlan&) = default;

    // Files with an output name: nothing else runs.
    std::int64_t outputFileCount() const;
    // The tools the steps of the files with an output name need.
    std::set<ToolID> requiredTools() const;
    // Final image formats ImageMagick must write: files with an output, a step and a final format,
    // leaving out JPEG XL (written by its own encoder).
    std::set<ImageFormat> imageMagickOutputFormats() const;
    std::int64_t warningFileCount() const; // conflict or warning
    // Files copied under their own name: an output, no execution step, the input's display name.
    std::int64_t unchangedOutputCount() const;
    std::int64_t skippedFileCount() const;
    std::int64_t unsupportedFileCount() const;
    std::int64_t failedFileCount() const;
};

} // namespace quorvelle
