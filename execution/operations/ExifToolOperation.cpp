#include "execution/operations/ExifToolOperation.h"

#include "core/plan/PlannedFile.h"
#include "core/probes/ImageDamage.h"
#include "core/probes/ImageProbe.h"
#include "core/steps/StripMetadataStep.h"
#include "execution/adapters/ExifToolAdapter.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether the file lacks the marker its format ends with (JPEG's EOI, PNG's IEND chunk): a cut file
// does, and ExifTool copies its picture data without reading it. A few bytes, so every file is asked;
// only one that lacks it is decoded to its end.
bool lacksItsEnd(const fs::path& file, std::optional<ImageFormat> format) {
    QByteArray end;
    if (format == ImageFormat::jpeg)
        end = QByteArrayLiteral("\xff\xd9");
    else if (format == ImageFormat::png)
        end = QByteArrayLiteral("IEND\xae\x42\x60\x82");
    else
        return false;
    // By its path's bytes, which need not be UTF-8.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat info {};
    QByteArray tail(end.size(), '\0');
    const bool read = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                      info.st_size >= end.size() &&
                      ::pread(descriptor, tail.data(), tail.size(), info.st_size - end.size()) == end.size();
    ::close(descriptor);
    return read && tail != end;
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
    // The other image steps decode the source and hear of its damage; this one only rewrites tags.
    if (lacksItsEnd(run.source(), run.file.input.fileKind.imageFormat()) &&
        imageDecodesCompletely(run.source()) == false)
        run.stats.markSourceDamaged();
    return std::nullopt;
}

} // namespace quorvelle
