/*
 * Runs the two JPEG XL command line tools: one operation encodes a prepared image to JPEG XL, the
 * other decodes JPEG XL to PNG. Both look up ToolID::jpegXL, which yields the path of cjxl; the
 * path of djxl is derived from it. Each fills a ToolRun, returns the run's state if one is set,
 * and otherwise lets acceptArtifact decide the outcome.
 */
#include "execution/operations/JPEGXLOperation.h"

#include "core/probes/ImageProbe.h"
#include "core/text/ProgressPercent.h"
#include "execution/adapters/EncoderAdapters.h"
#include "execution/operations/OutputVerification.h"

#include <QFileInfo>
#include <algorithm>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

// cjxl 0.7 rejects qualities below 5.
constexpr int lowestCJXLQuality = 5;

QString effortLevel(CompressionEffort effort) {
    switch (effort) {
    case CompressionEffort::fast:
        return "3";
    case CompressionEffort::balanced:
        return "7";
    case CompressionEffort::maximum:
        return "9";
    }
    // Reached only by a value outside the enumerators; it then counts as balanced.
    return "7";
}

} // namespace

QStringList cjxlArguments(const JPEGXLEncoding& encoding, const QString& input, const QString& output) {
    QStringList arguments;
    // A lossless encode asks for distance 0 and ignores the quality. Otherwise the percentage is
    // raised to the floor: 3 becomes "-q 5", 80 stays "-q 80".
    if (encoding.lossless)
        arguments << "-d"
                  << "0";
    else
        arguments << "-q" << QString::number(std::max(progressPercent(encoding.quality), lowestCJXLQuality));
    arguments << "-e" << effortLevel(encoding.effort) << "--quiet" << input << output;
    return arguments;
}

QStringList djxlArguments(const QString& input, const QString& output) {
    return {"--quiet", input, output};
}

OperationOutcome runEncodeJXLOperation(FileRun& run, const PlannedOperation::EncodeJXL& operation) {
    const auto cjxl = run.executable(ToolID::jpegXL, "Writing JPEG XL");
    if (!cjxl)
        return cjxl.error();
    const auto prepared = run.preparedInput("JPEG XL encode had no prepared image.");
    if (!prepared)
        return prepared.error();

    // Measures the prepared image so that the encoded one can be held to the same pixel size. A
    // failed probe does not stop the encode; it only leaves the size out of what is expected.
    const auto probe = probeImage(*prepared);
    const fs::path artifact = run.nextArtifact(fileExtension(ImageFormat::jxl));
    ToolRun tool;
    tool.invocation = {
        *cjxl, cjxlArguments(operation.encoding, FileRun::argument(*prepared), FileRun::argument(artifact)),
        ToolInvocation::defaultEnvironment(), std::nullopt};
    tool.toolName = "cjxl";
    tool.tool = ToolID::jpegXL;
    tool.errorSentence = jpegXLErrorMessage;
    if (ToolRunResult result = run.runTool(tool); result.state)
        return result.state;
    return run.acceptArtifact(artifact, ImageFormat::jxl, probe ? probe->pixelSize : std::nullopt,
                              "After JPEG XL encode");
}

OperationOutcome runDecodeJXLOperation(FileRun& run, const PlannedOperation::DecodeJXL&) {
    const auto cjxl = run.executable(ToolID::jpegXL, "Reading JPEG XL");
    if (!cjxl)
        return cjxl.error();
    const QString djxl = jpegXLDecoderURL(*cjxl);
    const QFileInfo decoder(djxl);
    // Finding cjxl proves nothing about djxl, so it is checked before it is run. isFile is needed
    // too, because a folder can also count as executable.
    if (!decoder.isFile() || !decoder.isExecutable())
        return RunFileState::failed("JPEG XL is not installed completely.",
                                    "djxl is missing beside " + *cjxl + ".");

    const auto input = run.currentOutputOrNameableSource();
    if (!input)
        return input.error();
    const fs::path artifact = run.nextArtifact(fileExtension(ImageFormat::png));
    ToolRun tool;
    tool.invocation = {djxl, djxlArguments(FileRun::argument(*input), FileRun::argument(artifact)),
                       ToolInvocation::defaultEnvironment(), std::nullopt};
    tool.toolName = "djxl";
    tool.tool = ToolID::jpegXL;
    tool.errorSentence = jpegXLErrorMessage;
    if (ToolRunResult result = run.runTool(tool); result.state)
        return result.state;
    return run.acceptArtifact(artifact, ImageFormat::png, std::nullopt, "After JPEG XL decode");
}

} // namespace quorvelle
