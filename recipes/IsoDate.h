#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quorvelle {

// Dates in Recipe files: "YYYY-MM-DDTHH:MM:SSZ" in UTC, whole seconds only.

// Writes the date with its fraction of a second dropped (rounded down, also before 1970).
QString isoDateText(const QDateTime& date);

// Reads only the exact form above with a real calendar date and time; anything else gives nothing.
std::optional<QDateTime> isoDateFromText(const QString& text);

} // namespace quorvelle
