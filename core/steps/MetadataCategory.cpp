#include "core/steps/MetadataCategory.h"

#include "core/steps/RawValues.h"

namespace quorvelle {

namespace {
constexpr std::array<const char*, 9> raws = {"location",    "camera",     "descriptive",
                                             "copyright",   "dates",      "colorProfile",
                                             "orientation", "thumbnails", "editingHistory"};
} // namespace

QString toRaw(MetadataCategory category) {
    return rawValue(raws, category);
}

std::optional<MetadataCategory> metadataCategoryFromRaw(const QString& raw) {
    return caseFromRaw<MetadataCategory>(raws, raw);
}

} // namespace quorvelle
