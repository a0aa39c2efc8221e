#pragma once

#include "core/probes/PDFProbe.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvelle {

QString pdfToTextErrorMessage(std::int32_t exitStatus, const QString& standardError);
QString qpdfErrorMessage(std::int32_t exitStatus, const QString& standardError);

// True when every byte is an ASCII space or one of tab, line feed, vertical tab, form feed and carriage
// return, and for no bytes at all.
bool isBlankText(const QByteArray& bytes);

// After a qpdf run that succeeded: a sentence when the result cannot be opened, holds no pages, or has
// another page count than the source; nothing when it is fine or locked.
std::optional<QString> qpdfDamageMessage(std::optional<std::int64_t> sourcePageCount,
                                         const std::optional<PDFProbeResult>& result);

} // namespace quorvelle
