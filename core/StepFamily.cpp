/*
 * Converts step families to and from their raw strings through one table, listed in the same order
 * as the enum's cases.
 */
#include "core/StepFamily.h"

#include "core/RawValues.h"

namespace quorvelle {
namespace {

constexpr std::array<const char*, 5> raws = {"images", "pdf", "video", "audio", "anyFile"};

} // namespace

QString toRaw(StepFamily family) {
    return rawValue(raws, family);
}

std::optional<StepFamily> stepFamilyFromRaw(const QString& raw) {
    return caseFromRaw<StepFamily>(raws, raw);
}

} // namespace quorvelle
