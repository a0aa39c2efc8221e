#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

#include <QStringList>

namespace quorvelle {

// pdftotext writes the PDF's text to a new artifact; a result without any readable text is refused.
OperationOutcome runPDFToTextOperation(FileRun& run, const PlannedOperation::PDFToText& operation);

// UTF-8, no page breaks, "-layout" when asked, and "--" so that no path reads as an option.
QStringList pdfToTextArguments(PDFTextLayout layout, const QString& input, const QString& output);

} // namespace quorvelle
