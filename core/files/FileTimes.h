#pragma once

#include <QDateTime>
#include <optional>
#include <sys/stat.h>

namespace quorvelle {

// A file-system time as a UTC date. Some file systems (tmpfs) keep any 64-bit time a program sets; one
// that has no millisecond count is unknown rather than an overflow.
std::optional<QDateTime> dateFromFileTime(const struct statx_timestamp& time);

} // namespace quorvelle
