/*
 * Runs qpdf to rotate or compress a PDF as one link in a file's chain of tools. Both entry points
 * go through rewrite, which differs only in the argument builder and the compress flag. It runs
 * the tool, checks the artifact in stages and then makes it the chain's current output. A
 * compression that gained nothing goes to keepInput instead, which leaves the chain on what it had
 * before.
 */
#include "execution/operations/QPDFOperation.h"

#include "core/plan/PlannedFile.h"
#include "core/steps/CompressPDFStep.h"
#include "core/steps/RotatePagesStep.h"
#include "execution/adapters/PDFToolAdapters.h"
#include "execution/operations/FileOperations.h"
#include "execution/operations/OutputVerification.h"

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t finishedWithWarnings = 3;

// The rest of the chain goes on with the compression's input, which must be a staged file.
OperationOutcome keepInput(FileRun& run, const fs::path& input) {
    // When an earlier operation has produced an output, that output is already the input and stays
    // current. Only a chain still at its source needs the copy.
    if (!run.currentOutput) {
        const fs::path copy = run.nextArtifact("pdf");
        if (auto copied = copyFileExclusive(input, copy); !copied)
            return FileRun::preparationFailed(copied.error());
        run.currentOutput = copy;
    }
    run.stats.markFoundNothing();
    return std::nullopt;
}

OperationOutcome rewrite(FileRun& run, const QString& stepName, bool compress,
                         const std::function<QStringList(const QString&, const QString&)>& arguments) {
    const auto qpdf = run.executable(ToolID::qpdf, stepName);
    if (!qpdf)
        return qpdf.error();
    const auto nameable = run.currentOutputOrNameableSource();
    if (!nameable)
        return nameable.error();
    const fs::path input = *nameable;
    const fs::path artifact = run.nextArtifact("pdf");

    ToolRun tool;
    tool.invocation = {*qpdf, arguments(FileRun::argument(input), FileRun::argument(artifact)),
                       ToolInvocation::defaultEnvironment(), std::nullopt};
    tool.toolName = "qpdf";
    tool.tool = ToolID::qpdf;
    tool.acceptedExitStatuses = {0, finishedWithWarnings};
    tool.errorSentence = qpdfErrorMessage;
    const ToolRunResult result = run.runTool(tool);
    if (result.state)
        return result.state;

    // With no expected format or size, this checks only that the artifact exists and is not empty;
    // the probe below judges it as a PDF.
    const auto verified = verifyOutput(artifact, std::nullopt, std::nullopt, false);
    if (!verified)
        return RunFileState::failed(FileRun::outputFailureSentence(verified.error(), artifact),
                                    "After qpdf step");
    // The count comes from the facts of the file's original input, not from the previous artifact,
    // and may be unknown.
    const std::optional<std::int64_t> sourcePages = run.file.input.facts.pageCount;
    const auto probe = probePDF(artifact);
    if (const auto damage = qpdfDamageMessage(sourcePages, probe))
        return RunFileState::failed(
            *damage, "qpdf exited " + QString::number(result.exitStatus) + ". Pages: source " +
                         (sourcePages ? QString::number(*sourcePages) : "unknown") + ", result " +
                         (probe && probe->pageCount ? QString::number(*probe->pageCount) : "unreadable") +
                         ".");

    // Warnings skip the size comparison, so a rewrite with exit status 3 is kept even when it is
    // larger than its input.
    if (result.exitStatus == finishedWithWarnings) {
        run.stats.addNote(QStringLiteral("Damaged PDF, check the output"));
    } else if (compress) {
        const auto before = regularFileSize(input);
        const auto after = regularFileSize(artifact);
        // A size that cannot be read counts as no saving, and so does a tie: 1000 bytes rewritten
        // to 1000 keeps the input, to 999 takes the artifact.
        if (!before || !after || *after >= *before)
            return keepInput(run, input);
        run.stats.optimizeReducedBytes = true;
    }
    run.currentOutput = artifact;
    return std::nullopt;
}

} // namespace

QStringList qpdfRotateArguments(PageRotation rotation, const QString& input, const QString& output) {
    QString angle;
    switch (rotation) {
    case PageRotation::right:
        angle = "+90";
        break;
    case PageRotation::left:
        angle = "-90";
        break;
    case PageRotation::upsideDown:
        angle = "+180";
        break;
    }
    // The sign makes the turn relative to each page's present rotation: "+90" on a page already at
    // 90 gives 180. Without a page range it applies to the whole document.
    return {"--rotate=" + angle, input, output};
}

QStringList qpdfCompressArguments(const QString& input, const QString& output) {
    // qpdf leaves streams that are already Flate-compressed alone unless told to recompress them,
    // so the level would not reach them without that option.
    return {"--object-streams=generate", "--recompress-flate", "--compression-level=9", input, output};
}

OperationOutcome runQPDFRotateOperation(FileRun& run, const PlannedOperation::QPDFRotate& operation) {
    return rewrite(run, RotatePagesStep::displayName, false,
                   [&](const QString& input, const QString& output) {
                       return qpdfRotateArguments(operation.parameters.rotation, input, output);
                   });
}

OperationOutcome runQPDFCompressOperation(FileRun& run, const PlannedOperation::QPDFCompress&) {
    return rewrite(run, CompressPDFStep::displayName, true, qpdfCompressArguments);
}

} // namespace quorvelle
