#include "core/steps/ActionCategory.h"

#include "core/steps/RawValues.h"

namespace quorvelle {

namespace {
constexpr std::array<const char*, 6> raws = {"images", "metadata", "documents", "video", "audio", "naming"};
} // namespace

QString toRaw(ActionCategory category) {
    return rawValue(raws, category);
}

std::optional<ActionCategory> actionCategoryFromRaw(const QString& raw) {
    return caseFromRaw<ActionCategory>(raws, raw);
}

} // namespace quorvelle
