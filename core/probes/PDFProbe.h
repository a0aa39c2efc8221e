#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvelle {

struct PDFProbeResult {
    std::optional<std::int64_t> pageCount; // absent exactly when locked
    bool isLocked = false;                 // needs a password to open

    friend bool operator==(const PDFProbeResult&, const PDFProbeResult&) = default;
};

std::size_t qHash(const PDFProbeResult& result, std::size_t seed = 0);

// Nothing when the file cannot be opened as a PDF. A document encrypted with only an owner password
// opens, so it is not locked. Never logs.
std::optional<PDFProbeResult> probePDF(const std::filesystem::path& path);

} // namespace quorvelle
