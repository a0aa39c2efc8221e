#pragma once

#include <QByteArray>
#include <expected>
#include <filesystem>

namespace quorvelle {

enum class LinkHandling { follow, refuse };

// Reads a file the program did not make itself and must not be held up by: only a regular file is
// read (a FIFO, a device or a folder is refused before any read, so nothing blocks or runs forever:
// EISDIR for a folder, EINVAL for the rest, ENXIO for a socket at open), and at most `limit` + 1
// bytes, so a file over the limit is recognised without reading it whole. With `refuse`, a link at
// the path itself is not followed (ELOOP). The error is the errno of the failing call.
std::expected<QByteArray, int> readRegularFile(const std::filesystem::path& path, qint64 limit,
                                               LinkHandling links);

} // namespace quorvelle
