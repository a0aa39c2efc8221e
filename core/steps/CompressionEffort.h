#pragma once

#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

// How hard an encoder or optimizer works.
enum class CompressionEffort { fast, balanced, maximum };

inline constexpr std::array<CompressionEffort, 3> allCompressionEfforts = {
    CompressionEffort::fast, CompressionEffort::balanced, CompressionEffort::maximum};

QString toRaw(CompressionEffort effort);
std::optional<CompressionEffort> compressionEffortFromRaw(const QString& raw);

// "Fast", "Balanced", "Smallest file".
QString displayName(CompressionEffort effort);

} // namespace quorvelle
