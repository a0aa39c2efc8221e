/*
 * Converts a compression effort to and from its stored string and its display label. All three
 * lookups read one table, so a new effort needs a row here as well as an enumerator.
 */
#include "core/steps/CompressionEffort.h"

#include "core/text/EnumTable.h"

namespace quorvelle {

namespace {
constexpr auto efforts = enumTable<CompressionEffort>({
    {CompressionEffort::fast, "fast", "Fast"},
    {CompressionEffort::balanced, "balanced", "Balanced"},
    {CompressionEffort::maximum, "maximum", "Smallest file"},
});
} // namespace

QString toRaw(CompressionEffort effort) {
    return rawOf(efforts, effort);
}

std::optional<CompressionEffort> compressionEffortFromRaw(const QString& raw) {
    return caseFromRaw(efforts, raw);
}

QString displayName(CompressionEffort effort) {
    return displayNameOf(efforts, effort);
}

} // namespace quorvelle
