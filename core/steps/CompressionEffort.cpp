#include "core/steps/CompressionEffort.h"

#include "core/steps/RawValues.h"

namespace quorvelle {

namespace {
constexpr std::array<const char*, 3> raws = {"fast", "balanced", "maximum"};
constexpr std::array<const char*, 3> names = {"Fast", "Balanced", "Smallest file"};
} // namespace

QString toRaw(CompressionEffort effort) {
    return rawValue(raws, effort);
}

std::optional<CompressionEffort> compressionEffortFromRaw(const QString& raw) {
    return caseFromRaw<CompressionEffort>(raws, raw);
}

QString displayName(CompressionEffort effort) {
    return rawValue(names, effort);
}

} // namespace quorvelle
