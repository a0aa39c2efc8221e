#include "execution/operations/ExifToolOperation.h"

#include "core/probes/ImageProbe.h"
#include "core/steps/StripMetadataStep.h"
#include "execution/adapters/ExifToolAdapter.h"

#include <QFile>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

std::optional<ImageFormat> formatOf(const fs::path& file) {
    if (const auto probe = probeImage(file); probe && probe->format)
        return probe->format;
    if (QFile::decodeName(file.extension().c_str()).compare(".jxl", Qt::CaseInsensitive) == 0)
        return ImageFormat::jxl;
    return std::nullopt;
}

// ExifTool's leftovers beside the file it rewrote: "<name>_original" and "<name>._original".
void removeLeftovers(const fs::path& workingFile) {
    std::error_code ignored;
    fs::path dotted = workingFile;
    dotted += "._original";
    fs::remove(dotted, ignored);
    fs::path plain = workingFile;
    plain += "_original";
    fs::remove(plain, ignored);
}

} // namespace

ToolInvocation exifToolStripInvocationFor(const QString& exifTool, const fs::path& workingFile,
                                          const PlannedOperation::ExifTool& operation) {
    const std::optional<ImageFormat> format = formatOf(workingFile);
    ToolInvocation invocation =
        exifToolStripInvocation(exifTool, FileRun::argument(workingFile), operation.parameters,
                                operation.preserveOrientation, format);
    if (format == ImageFormat::jxl)
        invocation.arguments.prepend("-m");
    return invocation;
}

OperationOutcome runExifToolOperation(FileRun& run, const PlannedOperation::ExifTool& operation) {
    const auto exifTool = run.executable(ToolID::exifTool, StripMetadataStep::displayName);
    if (!exifTool)
        return exifTool.error();
    const auto working = run.workingFile();
    if (!working)
        return working.error();

    ToolRun tool;
    tool.invocation = exifToolStripInvocationFor(*exifTool, *working, operation);
    tool.toolName = "exiftool";
    tool.tool = ToolID::exifTool;
    tool.errorSentence = [](std::int32_t status, const QString& standardError) {
        return exifToolErrorMessage(status, standardError);
    };
    if (ToolRunResult result = run.runTool(tool); result.state)
        return result.state;

    removeLeftovers(*working);
    if (OperationOutcome failed =
            run.acceptArtifact(*working, std::nullopt, std::nullopt, "After ExifTool step"))
        return failed;
    run.stats.strippedMetadata = true;
    return std::nullopt;
}

} // namespace quorvelle
