/*
 * Rebuilds the tool commands of a planned file's step as text, without starting a tool.
 * commandsForStep finds the step's group, plans its operations and walks them, giving each an
 * input and an output path; renderOperation picks the program name and has render build the
 * arguments, then strips the placeholder folders. Paths stay absolute under two made-up folders
 * until that last moment, so input and output names can be told apart. Quoting happens later
 * still, when a Command is asked for its shell words. sharesImageMagickCall plans the whole file
 * instead, to see whether a step's work is merged with others.
 */
#include "execution/adapters/CommandPreview.h"

#include "core/plan/Pipeline.h"
#include "core/plan/PlannedFile.h"
#include "core/text/PathNames.h"
#include "execution/adapters/ExifToolAdapter.h"
#include "execution/adapters/FFmpegJob.h"
#include "execution/adapters/GifskiAdapter.h"
#include "execution/adapters/ImageMagickAdapter.h"
#include "execution/adapters/OptimizerAdapters.h"
#include "execution/operations/JPEGXLOperation.h"
#include "execution/operations/MozJPEGOperation.h"
#include "execution/operations/OperationPlanner.h"
#include "execution/operations/OptimizeOperation.h"
#include "execution/operations/PDFToTextOperation.h"
#include "execution/operations/QPDFOperation.h"
#include "execution/process/ToolCatalog.h"

namespace quorvelle {

namespace {

const QString inFolder = QStringLiteral("/QuorvellePreview/in/");
const QString outFolder = QStringLiteral("/QuorvellePreview/out/");

// Whether the argument can stand unquoted. An empty one can't, as the shell would drop the word;
// outside the listed characters and the letters, marks and numbers of any script, everything is
// quoted.
bool isShellSafe(const QString& argument) {
    if (argument.isEmpty())
        return false;
    for (char32_t c : argument.toStdU32String()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            continue;
        default:
            // The range test guards the cast: U+202F, a space, would be cut down to 0x2F, a slash,
            // and pass as listed.
            if (c < 0x80 && QByteArrayView("-_.,:=+/%@").contains(static_cast<char>(c)))
                continue;
            return false;
        }
    }
    return true;
}

QString shellQuoted(const QString& argument) {
    if (isShellSafe(argument))
        return argument;
    QString escaped = argument;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The path with its last extension replaced (appended when it has none).
QString withExtension(const QString& path, const QString& extension) {
    // Split at the last slash first, so a dot in a folder name isn't taken for the extension.
    // Without a slash lastIndexOf gives -1 and the folder part is empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    return folder + deletingPathExtension(path.mid(slash + 1)) + QLatin1Char('.') + extension;
}

// The placeholder folders replaced: the input folder by nothing, the output folder by its name relative
// to the source's folder; a name left starting with "-" is written "./-name".
QString withoutPlaceholders(QString argument, const QString& outputFolder) {
    // The folder passed as an argument by itself has no trailing slash, so the replacements
    // further down would miss it.
    const QString outFolderItself = outFolder.chopped(1);
    if (argument == outFolderItself)
        return outputFolder.isEmpty() ? QStringLiteral(".") : outputFolder.chopped(1);
    for (const auto& [folder, replacement] :
         {std::pair(inFolder, QString()), std::pair(outFolder, outputFolder)}) {
        // A bare name such as "-a.png" would be read as an option. The check runs before the
        // general replacement, while the placeholder still marks where the name starts.
        if (replacement.isEmpty() && argument.startsWith(folder) &&
            argument.mid(folder.size()).startsWith(QLatin1Char('-')))
            argument.replace(0, folder.size(), QStringLiteral("./"));
    }
    // Replaces every occurrence, so a path inside a longer argument is reduced as well.
    argument.replace(inFolder, QString());
    argument.replace(outFolder, outputFolder);
    return argument;
}

const AppliedSteps* groupOf(const QUuid& stepID, const PlannedFile& file) {
    for (const AppliedSteps& group : file.stepGroups)
        if (group.actionID == stepID)
            return &group;
    return nullptr;
}

// The image format the file has when the group runs: the last conversion before it, else the source's.
std::optional<ImageFormat> formatBefore(const AppliedSteps* group, const PlannedFile& file) {
    std::optional<ImageFormat> format = file.input.fileKind.imageFormat();
    for (const AppliedSteps& earlier : file.stepGroups) {
        // Compared by address: the group has to come from this same file, as groupOf returns it. A
        // copy would never match, and all groups would be counted.
        if (&earlier == group)
            break;
        for (const ExecutionStep& step : earlier.steps)
            if (const auto* convert = step.as<ExecutionStep::Convert>())
                format = imageFormat(convert->parameters.format);
    }
    return format;
}

QString outputNameOf(const PlannedFile& file) {
    return file.resolvedFileName ? displayTextOfKey(*file.resolvedFileName) : file.input.displayName;
}

struct Rendered {
    ToolID tool;
    QStringList arguments;
    bool decoder = false; // djxl, the JPEG XL entry's second program
};

// Builds one operation's arguments on the paths given. Builders that return a whole invocation get
// an empty executable, since just their arguments are used. The tools that rewrite in place are
// handed `out` alone and never see `in`.
Rendered render(const PlannedOperation& operation, const PlannedFile& file, const QString& in,
                const QString& out, std::optional<ImageFormat> format) {
    using Op = PlannedOperation;
    if (const auto* magick = operation.as<Op::ImageMagick>()) {
        const std::optional<ImageFormat> finalFormat =
            file.finalState ? file.finalState->format : std::optional<ImageFormat>();
        return {ToolID::imageMagick, imageMagickInvocation(QString(), in, magick->steps, out,
                                                           file.input.facts.frameCount, finalFormat)
                                         .arguments};
    }
    // The run's own argument builders, so the preview shows exactly what the run passes.
    if (const auto* jpeg = operation.as<Op::MozJPEG>())
        return {ToolID::mozJPEG, cjpegArguments(jpeg->parameters, in, out)};
    if (const auto* jxl = operation.as<Op::EncodeJXL>())
        return {ToolID::jpegXL, cjxlArguments(jxl->encoding, in, out)};
    if (const auto* exif = operation.as<Op::ExifTool>())
        return {ToolID::exifTool,
                exifToolStripInvocation(QString(), out, exif->parameters, exif->preserveOrientation, format)
                    .arguments};
    if (const auto* optimize = operation.as<Op::JPEGOptim>())
        return {ToolID::jpegOptim, jpegOptimInvocation(QString(), out, optimize->parameters).arguments};
    if (const auto* png = operation.as<Op::OxiPNG>())
        return {ToolID::oxiPng, oxiPNGArguments(png->parameters, out)};
    if (const auto* rotate = operation.as<Op::QPDFRotate>())
        return {ToolID::qpdf, qpdfRotateArguments(rotate->parameters.rotation, in, out)};
    if (const auto* text = operation.as<Op::PDFToText>())
        return {ToolID::poppler, pdfToTextArguments(text->parameters.layout, in, out)};
    // A GIF's ffmpeg run writes the frames that gifski reads into the folder it is given.
    if (const auto* ffmpeg = operation.as<Op::FFmpeg>())
        return {ToolID::ffmpeg, ffmpeg->job.arguments(in, out)};
    if (const auto* gifski = operation.as<Op::Gifski>())
        return {ToolID::gifski, gifskiOptionArguments(out, gifski->encoding)
                                    << in + QLatin1Char('/') + QLatin1String(GIFFrames::shellPattern)};
    // djxl picks its output format by the extension, so the name is forced to end in .png.
    if (operation.is<Op::DecodeJXL>())
        return {ToolID::jpegXL, djxlArguments(in, withExtension(out, QStringLiteral("png"))), true};
    // Of the kinds planOperations makes, only QPDFCompress is left here; a new kind needs its own
    // branch above, or it is shown as a qpdf compression.
    return {ToolID::qpdf, qpdfCompressArguments(in, out)};
}

} // namespace

QStringList CommandPreview::Command::shellWords() const {
    static const QString framesSuffix = QLatin1Char('/') + QLatin1String(GIFFrames::shellPattern);
    QStringList words{shellQuoted(executable)};
    for (const QString& argument : arguments) {
        // For a folder "my out" the word becomes 'my out'/ followed by the bare pattern, which the
        // shell expands. An argument that is nothing but the suffix has no folder to quote and is
        // quoted whole.
        if (argument.endsWith(framesSuffix) && argument.size() > framesSuffix.size())
            words << shellQuoted(argument.chopped(framesSuffix.size())) + framesSuffix;
        else
            words << shellQuoted(argument);
    }
    return words;
}

QString CommandPreview::Command::shellLine() const {
    return shellWords().join(QLatin1Char(' '));
}

namespace {

// The tools that rewrite the file they are given in place.
bool rewritesInPlace(const PlannedOperation& operation) {
    using Op = PlannedOperation;
    // The same kinds for which render passes `out` alone; the two must agree, or a line would name
    // the wrong file.
    return operation.is<Op::ExifTool>() || operation.is<Op::JPEGOptim>() || operation.is<Op::OxiPNG>();
}

// The extension of what a tool that writes a new file writes.
QString writtenExtension(const PlannedOperation& operation, const QString& current) {
    using Op = PlannedOperation;
    if (const auto* magick = operation.as<Op::ImageMagick>())
        return magick->outputExtension.value_or(current);
    if (operation.is<Op::MozJPEG>())
        return QStringLiteral("jpg");
    if (operation.is<Op::EncodeJXL>())
        return QStringLiteral("jxl");
    if (operation.is<Op::DecodeJXL>())
        return QStringLiteral("png");
    if (const auto* ffmpeg = operation.as<Op::FFmpeg>())
        return ffmpeg->job.outputExtension();
    if (operation.is<Op::PDFToText>())
        return QStringLiteral("txt");
    return current;
}

bool writesGIFFrames(const PlannedOperation& operation) {
    const auto* ffmpeg = operation.as<PlannedOperation::FFmpeg>();
    const auto* video = ffmpeg ? std::get_if<ConvertVideoParameters>(&ffmpeg->job.parameters) : nullptr;
    return video && video->preset == VideoPreset::gif;
}

// The output folder as the lines name it, relative to the source's folder: the run places the result
// there, and a line pasted in the source's folder then never writes over its own input.
QString outputFolderOf(const PlannedFile& file) {
    const QString name = file.destinationFolder ? displayText(file.destinationFolder->filename()) : QString();
    // Without a destination folder, or with one whose path ends in no name, the default policy's
    // folder name is used.
    return (name.isEmpty() ? OutputPolicy().outputFolderName : name) + QLatin1Char('/');
}

} // namespace

CommandPreview::Command CommandPreview::renderOperation(const PlannedOperation& operation,
                                                        const PlannedFile& file, const QString& inputPath,
                                                        const QString& outputPath,
                                                        std::optional<ImageFormat> format,
                                                        const ProgramNames& names) {
    const Rendered rendered = render(operation, file, inputPath, outputPath, format);
    const qsizetype index = rendered.decoder ? 1 : 0;
    const auto found = names.find(rendered.tool);
    // The caller's names count only if they reach the program needed: a JPEG XL entry with just
    // the encoder has size 1, which is not above index 1, so the catalog's list names the decoder.
    const QStringList& programs = found != names.end() && found->second.size() > index
                                      ? found->second
                                      : definition(rendered.tool).executableNames;
    Command command;
    command.executable = programs.size() > index ? programs[index] : programs.value(0);
    const QString outputFolder = outputFolderOf(file);
    for (const QString& argument : rendered.arguments)
        command.arguments << withoutPlaceholders(argument, outputFolder);
    return command;
}

QList<CommandPreview::Command> CommandPreview::commandsForStep(const QUuid& stepID, const PlannedFile& file,
                                                               const ProgramNames& names) {
    const AppliedSteps* group = groupOf(stepID, file);
    if (!group)
        return {};
    const std::vector<PlannedOperation> operations = planOperations(group->steps);
    // Only the last tool that writes a new file writes the result's name; each tool before it writes a
    // prepared file that the next one reads, and a tool that rewrites in place works on the latest.
    std::optional<std::size_t> lastWriter;
    for (std::size_t i = 0; i < operations.size(); ++i)
        if (!rewritesInPlace(operations[i]))
            lastWriter = i;
    const QString stem = deletingPathExtension(file.input.displayName);
    const QString result = outFolder + outputNameOf(file);
    QString current = inFolder + file.input.displayName;
    QString extension = pathExtension(file.input.displayName);
    QList<Command> commands;
    const std::optional<ImageFormat> format = formatBefore(group, file);
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const PlannedOperation& operation = operations[i];
        QString output;
        if (rewritesInPlace(operation)) {
            // With nothing written before it, the tool is shown on the result's file rather than
            // on the source, which it would overwrite.
            output = i > 0 ? current : result;
        } else if (i == lastWriter) {
            output = result;
        } else if (writesGIFFrames(operation)) {
            // The frames go into a folder, which becomes the next operation's input; the slash is
            // cut because render adds its own.
            output = outFolder.chopped(1);
        } else {
            extension = writtenExtension(operation, extension);
            // For a photo.png converted to JPEG, ImageMagick writes photo-prepared.jpg and cjpeg
            // reads it. The extension is kept for the next round, where a tool that doesn't change
            // it reuses it.
            output = outFolder + stem + QStringLiteral("-prepared.") + extension;
        }
        commands << renderOperation(operation, file, current, output, format, names);
        current = output;
    }
    return commands;
}

bool CommandPreview::sharesImageMagickCall(const QUuid& stepID, const PlannedFile& file) {
    const AppliedSteps* group = groupOf(stepID, file);
    if (!group)
        return false;
    std::vector<ExecutionStep> own;
    for (const ExecutionStep& step : group->steps)
        if (step.is<ExecutionStep::Resize>() || step.is<ExecutionStep::Convert>())
            own.push_back(step);
    // all_of is true for an empty list, so without this exit a step with no image work would match
    // the first ImageMagick call.
    if (own.empty())
        return false;
    for (const PlannedOperation& operation : planOperations(file.steps)) {
        const auto* magick = operation.as<PlannedOperation::ImageMagick>();
        // A call no larger than the step's own work carries nothing else. With one resize of its
        // own and a call of two steps, 2 > 1 goes on to the check that the resize is among them.
        if (!magick || magick->steps.size() <= own.size())
            continue;
        const bool carriesAll = std::all_of(own.begin(), own.end(), [&](const ExecutionStep& step) {
            return std::find(magick->steps.begin(), magick->steps.end(), step) != magick->steps.end();
        });
        if (carriesAll)
            return true;
    }
    return false;
}

} // namespace quorvelle
