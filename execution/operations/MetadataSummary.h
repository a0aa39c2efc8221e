#pragma once

#include "core/steps/MetadataCategory.h"

#include <QByteArray>
#include <QString>
#include <expected>
#include <optional>
#include <set>

namespace quorvelle {

// Which kinds of metadata an image holds, from ExifTool's "-json -G" output. Empty: none recognized.
struct MetadataSummary {
    std::set<MetadataCategory> categories;

    friend bool operator==(const MetadataSummary&, const MetadataSummary&) = default;

    struct NotJSON {
        QString description;
        friend bool operator==(const NotJSON&, const NotJSON&) = default;
    };

    // An error when the bytes are not JSON; nothing when the JSON is not a non-empty array of objects.
    // Only the first object's keys are read.
    static std::expected<std::optional<MetadataSummary>, NotJSON> fromExifToolJSON(const QByteArray& bytes);
};

std::size_t qHash(const MetadataSummary& summary, std::size_t seed = 0);

} // namespace quorvelle
