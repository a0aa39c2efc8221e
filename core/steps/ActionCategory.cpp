/*
 * Turns categories into text and back through one table, so both directions use the same names.
 */
#include "core/steps/ActionCategory.h"

#include "core/text/EnumTable.h"

namespace quorvelle {

namespace {
// A new category needs a row here as well as an entry in allActionCategories.
constexpr auto categories = enumTable<ActionCategory>({
    {ActionCategory::images, "images"},
    {ActionCategory::metadata, "metadata"},
    {ActionCategory::documents, "documents"},
    {ActionCategory::video, "video"},
    {ActionCategory::audio, "audio"},
    {ActionCategory::naming, "naming"},
});
} // namespace

QString toRaw(ActionCategory category) {
    return rawOf(categories, category);
}

std::optional<ActionCategory> actionCategoryFromRaw(const QString& raw) {
    return caseFromRaw(categories, raw);
}

} // namespace quorvelle
