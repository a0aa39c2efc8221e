/*
 * Runs pdftotext as one link in a file's chain of tools. It reads the chain's current output, or
 * the source when there is none, and writes a .txt artifact. That artifact is then scanned for
 * readable text, and only if some is found does it become the chain's current output for later
 * operations.
 */
#include "execution/operations/PDFToTextOperation.h"

#include "core/steps/PDFToTextStep.h"
#include "execution/adapters/PDFToolAdapters.h"

#include <QFile>

namespace quorvelle {

namespace fs = std::filesystem;

QStringList pdfToTextArguments(PDFTextLayout layout, const QString& input, const QString& output) {
    QStringList arguments{"-enc", "UTF-8", "-nopgbrk"};
    if (layout == PDFTextLayout::keepLayout)
        arguments << "-layout";
    arguments << "--" << input << output;
    return arguments;
}

OperationOutcome runPDFToTextOperation(FileRun& run, const PlannedOperation::PDFToText& operation) {
    const auto pdftotext = run.executable(ToolID::poppler, PDFToTextStep::displayName);
    if (!pdftotext)
        return pdftotext.error();
    const auto nameable = run.currentOutputOrNameableSource();
    if (!nameable)
        return nameable.error();
    const fs::path input = *nameable;
    const fs::path artifact = run.nextArtifact("txt");

    ToolRun tool;
    tool.invocation = {*pdftotext,
                       pdfToTextArguments(operation.parameters.layout, FileRun::argument(input),
                                          FileRun::argument(artifact)),
                       ToolInvocation::defaultEnvironment(), std::nullopt};
    tool.toolName = "pdftotext";
    tool.tool = ToolID::poppler;
    tool.errorSentence = pdfToTextErrorMessage;
    // A state set here ends the operation early, so the artifact is opened only after a run that
    // reported none.
    if (ToolRunResult result = run.runTool(tool); result.state)
        return result.state;

    QFile text(FileRun::argument(artifact));
    if (!text.open(QIODevice::ReadOnly))
        return FileRun::noOutputProduced("After pdftotext step");
    const qint64 size = text.size();
    // Mapped, so a large text costs no copy; the scan stops at the first byte of text.
    bool blank = true;
    // A zero-byte file skips the scan and stays blank, so it is refused with "0 byte(s)" in the
    // detail.
    if (size > 0) {
        if (const uchar* mapped = text.map(0, size)) {
            // fromRawData makes a view of the mapping, not a copy, so the scan must finish before
            // unmap.
            blank = isBlankText(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size));
            text.unmap(const_cast<uchar*>(mapped));
        } else {
            blank = isBlankText(text.readAll());
        }
    }
    if (blank)
        return RunFileState::failed("This PDF has no text to extract. It may be scanned pages.",
                                    "pdftotext wrote " + QString::number(size) +
                                        " byte(s) with no readable text.");
    // Set last, so each failure above leaves the chain's previous output in place.
    run.currentOutput = artifact;
    return std::nullopt;
}

} // namespace quorvelle
