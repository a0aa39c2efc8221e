/*
 * Runs cjpeg on the image an earlier operation prepared and offers the result as the next JPEG
 * artifact. A missing tool, missing input or failed run returns early; otherwise acceptArtifact
 * decides the outcome.
 */
#include "execution/operations/MozJPEGOperation.h"

#include "core/probes/ImageProbe.h"
#include "core/text/ProgressPercent.h"
#include "execution/adapters/EncoderAdapters.h"
#include "execution/operations/OutputVerification.h"

namespace quorvelle {

namespace fs = std::filesystem;

QStringList cjpegArguments(const ConvertParameters& parameters, const QString& input, const QString& output) {
    QStringList arguments{"-quality", QString::number(progressPercent(parameters.jpegQuality))};
    // 1x1 sampling keeps colour at full resolution; without it cjpeg chooses the sampling itself.
    if (parameters.jpegFullColor)
        arguments << "-sample"
                  << "1x1";
    // The output must directly follow "-outfile". Progressive full colour at 80 percent gives
    // "-quality 80 -sample 1x1 -progressive -outfile", then output and input.
    arguments << (parameters.jpegProgressive ? "-progressive" : "-baseline") << "-outfile" << output << input;
    return arguments;
}

OperationOutcome runMozJPEGOperation(FileRun& run, const PlannedOperation::MozJPEG& operation) {
    const auto cjpeg = run.executable(ToolID::mozJPEG, "Convert to JPEG");
    if (!cjpeg)
        return cjpeg.error();
    const auto prepared = run.preparedInput("JPEG encode had no prepared image.");
    if (!prepared)
        return prepared.error();

    // The prepared image sets the size the JPEG must have. If it cannot be probed, the encode
    // still runs and only the format is expected.
    const auto probe = probeImage(*prepared);
    const fs::path artifact = run.nextArtifact(fileExtension(ImageFormat::jpeg));
    ToolRun tool;
    tool.invocation = {
        *cjpeg,
        cjpegArguments(operation.parameters, FileRun::argument(*prepared), FileRun::argument(artifact)),
        ToolInvocation::defaultEnvironment(), std::nullopt};
    tool.toolName = "cjpeg";
    tool.tool = ToolID::mozJPEG;
    tool.errorSentence = mozJPEGErrorMessage;
    if (ToolRunResult result = run.runTool(tool); result.state)
        return result.state;
    return run.acceptArtifact(artifact, ImageFormat::jpeg, probe ? probe->pixelSize : std::nullopt,
                              "After MozJPEG step");
}

} // namespace quorvelle
