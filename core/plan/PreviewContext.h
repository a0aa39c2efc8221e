#pragma once

#include "core/files/PixelSize.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvelle {

struct InputFile;

// The source file as queued; it never changes along the pipeline.
struct OriginalFileFacts {
    QString stem;
    QString fileExtension;
    std::optional<PixelSize> pixelSize;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> modificationDate;
    QString parentFolderName; // last component of the folder that holds the source

    friend bool operator==(const OriginalFileFacts&, const OriginalFileFacts&) = default;

    // Name split as for the first simulated state; sizes and dates from the facts; the folder's name
    // from the source path.
    static OriginalFileFacts fromInputFile(const InputFile& input);
};

// What every applier gets beside the state: the file's position among the simulated files and its
// source facts.
struct PreviewContext {
    std::int64_t eligibleIndex = 0;
    OriginalFileFacts original;

    friend bool operator==(const PreviewContext&, const PreviewContext&) = default;
};

std::size_t qHash(const OriginalFileFacts& facts, std::size_t seed = 0);
std::size_t qHash(const PreviewContext& context, std::size_t seed = 0);

} // namespace quorvelle
