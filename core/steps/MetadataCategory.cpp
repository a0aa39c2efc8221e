/*
 * Turns metadata categories into text and back through one shared table, so both directions use
 * the same spelling. Reading returns an optional, and callers must handle the case of no category.
 */
#include "core/steps/MetadataCategory.h"

#include "core/text/EnumTable.h"

namespace quorvelle {

namespace {
// Not derived from the enum: a new category needs its own row here.
constexpr auto categories = enumTable<MetadataCategory>({
    {MetadataCategory::location, "location"},
    {MetadataCategory::camera, "camera"},
    {MetadataCategory::descriptive, "descriptive"},
    {MetadataCategory::copyright, "copyright"},
    {MetadataCategory::dates, "dates"},
    {MetadataCategory::colorProfile, "colorProfile"},
    {MetadataCategory::orientation, "orientation"},
    {MetadataCategory::thumbnails, "thumbnails"},
    {MetadataCategory::editingHistory, "editingHistory"},
});
} // namespace

QString toRaw(MetadataCategory category) {
    return rawOf(categories, category);
}

std::optional<MetadataCategory> metadataCategoryFromRaw(const QString& raw) {
    return caseFromRaw(categories, raw);
}

} // namespace quorvelle
