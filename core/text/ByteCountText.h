#pragma once

#include <QString>
#include <cstdint>

namespace quorvelle {

// A byte count as file sizes are written: decimal units (1 KB = 1000 bytes), whole kilobytes, one
// decimal for megabytes and two from gigabytes on, no trailing zeros, "Zero bytes" for nothing and
// "1 byte" / "<n> bytes" below a kilobyte. Every size the views show goes through it, so one file's
// size reads the same everywhere.
QString byteCountText(std::int64_t bytes);

} // namespace quorvelle
