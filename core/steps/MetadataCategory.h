/*
 * Declares the metadata categories, a constant array for walking through them, and their
 * conversion to and from text.
 */
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

// The kinds of embedded metadata a file may hold.
enum class MetadataCategory {
    location,
    camera,
    descriptive,
    copyright,
    dates,
    colorProfile,
    orientation,
    thumbnails,
    editingHistory
};

// The size is written by hand. Raised to 10 without a tenth entry, the array would end in a zero
// value, which is location.
inline constexpr std::array<MetadataCategory, 9> allMetadataCategories = {
    MetadataCategory::location,    MetadataCategory::camera,     MetadataCategory::descriptive,
    MetadataCategory::copyright,   MetadataCategory::dates,      MetadataCategory::colorProfile,
    MetadataCategory::orientation, MetadataCategory::thumbnails, MetadataCategory::editingHistory};

QString toRaw(MetadataCategory category);
std::optional<MetadataCategory> metadataCategoryFromRaw(const QString& raw);

} // namespace quorvelle
