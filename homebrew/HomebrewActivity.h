#pragma once

#include <QString>
#include <optional>

namespace quorvelle {

// A short progress text ("downloading ffmpeg", "installing lame") read from one line of brew output.
std::optional<QString> parseHomebrewActivityLine(const QString& line);

// The last activity found in a piece of brew output, which may hold several lines.
std::optional<QString> latestHomebrewActivity(const QString& output);

} // namespace quorvelle
