#include "execution/operations/ImageMagickOperation.h"

#include "core/plan/PlannedFile.h"
#include "core/probes/ImageDamage.h"
#include "core/probes/ImageProbe.h"
#include "execution/adapters/ErrorPhrases.h"
#include "execution/adapters/ImageMagickAdapter.h"
#include "execution/operations/OutputVerification.h"

#include <QFile>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

bool hasImageMagickSyntax(QStringView text) {
    for (const QChar character : text)
        if (QStringView(u"[]*?{}").contains(character))
            return true;
    return false;
}

// ImageMagick expands "%d" and the like anywhere in an output path, and the temporary folder's path
// may hold them: it runs in the work folder and is given the names of files there relative to it.
QString workFolderName(const FileRun& run, const fs::path& path) {
    return isInsideWorkFolder(path, run.workFolder)
               ? FileRun::argument(path.lexically_relative(run.workFolder))
               : FileRun::argument(path);
}

// Asks the installed ImageMagick for its width and height limits; only after a run read nothing
// without saying why, so a run that works costs no more.
bool isPastImageMagickLimits(const FileRun& run, const QString& magick, const fs::path& input) {
    const auto probe = probeImage(input);
    if (!probe || !probe->pixelSize || !run.engine.runner)
        return false;
    const auto listed = run.engine.runner->run(
        run.withToolTemporaryFolder(imageMagickResourceListInvocation(magick), ToolID::imageMagick),
        run.stopToken, {});
    if (!listed || listed->terminationStatus != 0)
        return false;
    return !parseImageMagickPixelLimits(listed->stdoutText()).admit(*probe->pixelSize);
}

} // namespace

bool needsImageMagickSafeCopy(const fs::path& source) {
    // ImageMagick globs the whole path, not only the file name.
    return !FileRun::isNameable(source) || hasImageMagickSyntax(FileRun::argument(source));
}

fs::path imageMagickSafeCopyName(const QString& extension) {
    if (extension.isEmpty() || hasImageMagickSyntax(extension) ||
        extension.contains(QChar::ReplacementCharacter))
        return "input";
    return QFile::encodeName("input." + extension).toStdString();
}

OperationOutcome runImageMagickOperation(FileRun& run, const PlannedOperation::ImageMagick& operation) {
    const auto magick = run.executable(ToolID::imageMagick, "Resize and Convert");
    if (!magick)
        return magick.error();

    fs::path input = run.currentOutputOrSource();
    if (!run.currentOutput && needsImageMagickSafeCopy(input)) {
        const auto copy = run.copyOfSource(imageMagickSafeCopyName(run.currentExtension));
        if (!copy)
            return copy.error();
        input = *copy;
    }

    const fs::path artifact = run.nextArtifact(operation.outputExtension.value_or(run.currentExtension));
    const PlannedFile& file = run.file;
    ToolRun tool;
    tool.invocation = imageMagickInvocation(*magick, workFolderName(run, input), operation.steps,
                                            workFolderName(run, artifact), file.input.facts.frameCount,
                                            file.finalState ? file.finalState->format : std::nullopt);
    tool.invocation.currentDirectoryURL = FileRun::argument(run.workFolder);
    tool.toolName = "magick";
    tool.tool = ToolID::imageMagick;
    // Some of ImageMagick's readers (PNG, HEIF) read nothing of an image past its limits or of a
    // damaged one and only say that nothing was read: the input itself tells which.
    tool.errorSentence = [&](std::int32_t status, const QString& standardError) {
        if (imageMagickReadNothingUnexplained(standardError)) {
            if (isPastImageMagickLimits(run, *magick, input))
                return imageTooLargeForImageMagickSentence();
            if (imageDecodesCompletely(input) == false)
                return damagedImageSentence();
        }
        return imageMagickErrorMessage(status, standardError);
    };
    ToolRunResult result = run.runTool(tool);
    if (result.state)
        return result.state;
    if (OperationOutcome failed =
            run.acceptArtifact(artifact, std::nullopt, std::nullopt, "After ImageMagick step"))
        return failed;
    if (result.process && imageMagickWarnsOfDamage(result.process->stderrText()))
        run.stats.markSourceDamaged();

    // Some ImageMagick builds write AVIF and HEIC opaque and without a colour profile, exit 0 and
    // say nothing; whatever is installed, the result is checked against its input.
    const ImageContentLoss loss = imageContentLoss(input, artifact);
    if (loss.transparency)
        return RunFileState::failed(
            "The installed ImageMagick dropped this image's transparency. Choose another format to keep it.",
            "After ImageMagick step: the input has transparent pixels, the output has no alpha channel");
    if (loss.colorProfile)
        run.stats.addNote(QStringLiteral("ImageMagick dropped the color profile"));
    return std::nullopt;
}

} // namespace quorvelle
