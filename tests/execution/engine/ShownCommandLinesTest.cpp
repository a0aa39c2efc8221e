/*
 * Runs each step twice on copies of the same source, once through the engine and once through the
 * command lines the preview shows, and compares the two results. Both sides start from one
 * compiled plan: the engine runs it in one folder, while the preview's lines go to runLines in
 * another. The outcome function then reduces each result to a short text, so the comparison looks
 * at kind, size, pages, duration or text and not at the bytes of media files. The external tools
 * must be installed, since both sides start the real programs.
 */
#include "core/plan/ExecutionPlan.h"
#include "core/plan/PipelineCompiler.h"
#include "core/probes/ImageProbe.h"
#include "core/probes/MediaProbe.h"
#include "core/probes/PDFProbe.h"
#include "core/steps/CompressPDFStep.h"
#include "core/steps/ConvertAudioStep.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertVideoStep.h"
#include "core/steps/OptimizeImageStep.h"
#include "core/steps/PDFToTextStep.h"
#include "core/steps/ResizeStep.h"
#include "core/steps/RotatePagesStep.h"
#include "core/steps/StripMetadataStep.h"
#include "execution/adapters/CommandPreview.h"
#include "execution/adapters/GifskiAdapter.h"
#include "execution/engine/ExecutionEngine.h"
#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using test::toQString;

// The facts the file queue probes when a file is added.
InputFile queued(const fs::path& path) {
    InputFile input = InputFile::initFromURL(path);
    FileFacts& facts = input.facts;
    if (input.fileKind.is<FileKind::Image>()) {
        // A failed probe leaves its facts unset, and the file is still marked ready below.
        if (const auto probe = probeImage(path)) {
            facts.pixelSize = probe->pixelSize;
            facts.frameCount = probe->frameCount;
            facts.hasAlpha = probe->hasAlpha;
            facts.orientation = probe->orientation;
            facts.isLosslessJPEGXL = probe->isLosslessJPEGXL;
        }
    } else if (input.fileKind.is<FileKind::PDF>()) {
        if (const auto probe = probePDF(path)) {
            facts.pageCount = probe->pageCount;
            facts.isPasswordProtected = probe->isLocked;
        }
    } else if (input.fileKind.is<FileKind::Video>()) {
        if (const auto probe = probeVideo(path)) {
            facts.pixelSize = probe->pixelSize;
            facts.duration = probe->duration;
            facts.hasAudio = probe->hasAudio;
            facts.videoSizeIsStored = probe->sizeIsStored;
        }
    } else if (input.fileKind.is<FileKind::Audio>()) {
        if (const auto probe = probeAudio(path))
            facts.duration = probe->duration;
    }
    input.status = FileStatus::ready();
    return input;
}

// Packs typed parameters into the general form a pipeline holds. The compiler cannot check that
// definitionID belongs to the same step as the parameters, so callers have to pair them correctly.
template <typename Parameters> ActionInstance action(const char* definitionID, const Parameters& parameters) {
    return {QUuid::createUuid(), definitionID, true, 1, *parameters.encodedData()};
}

// What a comparison of two results looks at: the kind of file and what the step changes in it.
QString outcome(const fs::path& path) {
    // The file name is the first fact, so two results with different names never compare equal.
    QStringList facts{toQString(path.filename())};
    // The probes are tried in turn and the first that accepts the file describes it. A value the
    // probe could not find is written as -1, so a missing size or count on one side differs from a
    // real one on the other.
    if (const auto image = probeImage(path)) {
        facts << QString("image %1 %2x%3 frames %4")
                     .arg(image->format ? toRaw(*image->format) : "?")
                     .arg(image->pixelSize ? image->pixelSize->width : -1)
                     .arg(image->pixelSize ? image->pixelSize->height : -1)
                     .arg(image->frameCount.value_or(-1));
    } else if (const auto pdf = probePDF(path)) {
        facts << QString("pdf pages %1").arg(pdf->pageCount.value_or(-1));
    } else if (const auto video = probeVideo(path)) {
        // One decimal for the duration absorbs small differences between encodes: 1.04 s and 1.0 s
        // both read as 1.0.
        facts << QString("video %1x%2 %3 s audio %4")
                     .arg(video->pixelSize ? video->pixelSize->width : -1)
                     .arg(video->pixelSize ? video->pixelSize->height : -1)
                     .arg(video->duration.value_or(-1), 0, 'f', 1)
                     .arg(video->hasAudio);
    } else if (const auto audio = probeAudio(path)) {
        facts << QString("audio %1 s").arg(audio->duration.value_or(-1), 0, 'f', 1);
    } else {
        // What no probe recognises, such as extracted text, is compared by its whole content.
        QFile file(toQString(path));
        facts << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "unreadable");
    }
    return facts.join(" · ");
}

// Runs the lines as given, each as its argument array in `folder`, and checks that they chain: each
// after the first names a file the one before it wrote, and none before the last writes the result.
// The output of the first that fails, or what broke the chain.
QString runLines(const QList<CommandPreview::Command>& commands, const fs::path& folder,
                 const fs::path& result) {
    const QDir outputs(toQString(folder / "Quorvelle Output"));
    // True when the caller has put a copy of the source at the result's place for a tool that
    // rewrites it. The check below for a result written too early is then skipped, as the file
    // exists from the start.
    const bool resultWasThere = fs::exists(result);
    QStringList written;
    for (qsizetype index = 0; index < commands.size(); ++index) {
        const CommandPreview::Command& command = commands[index];
        // The frames pattern is the one word a shell expands, in name order.
        QStringList arguments;
        // QProcess starts the program without a shell, so the pattern would reach the tool
        // unexpanded. Only the pattern is cut off, keeping the slash before it, and each matching
        // name is appended to that folder. Sorting by name keeps the frames in playing order.
        for (const QString& argument : command.arguments) {
            const QString pattern = QLatin1String(GIFFrames::shellPattern);
            if (!argument.endsWith("/" + pattern)) {
                arguments << argument;
                continue;
            }
            const QString frames = argument.chopped(pattern.size());
            for (const QString& name :
                 QDir(toQString(folder) + "/" + frames).entryList({pattern}, QDir::Files, QDir::Name))
                arguments << frames + name;
        }
        // The comparison is by ending, so a prefix such as "file:" before the path does not hide a
        // match. The list holds only what the line just before wrote, so every link is checked,
        // not merely that some earlier output is used.
        if (index > 0 && std::ranges::none_of(written, [&](const QString& name) {
                return std::ranges::any_of(arguments, [&](const QString& a) { return a.endsWith(name); });
            }))
            return command.shellLine() + "\nreads nothing the line before wrote: " + written.join(", ");
        // Taken before the program starts, so that only new names count as written. A file that is
        // merely rewritten is not in the list afterwards, nor is one in a subfolder.
        const QStringList before = outputs.entryList(QDir::Files);
        QProcess process;
        process.setWorkingDirectory(toQString(folder));
        // Error output is merged in, so a tool's own message is part of the text returned on
        // failure.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.executable, arguments);
        // The wait also fails when the program could not start or is still running after 120
        // seconds. The exit status is tested before the exit code, which has no meaning after a
        // crash.
        if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return command.shellLine() + "\n" + QString::fromUtf8(process.readAll());
        if (!resultWasThere && index + 1 < commands.size() && fs::exists(result))
            return command.shellLine() + "\nwrites the result before the last line";
        written.clear();
        for (const QString& name : outputs.entryList(QDir::Files))
            if (!before.contains(name))
                written << "Quorvelle Output/" + name;
    }
    // An empty string means that all lines ran and chained; the caller tests for exactly that.
    return {};
}

// The lines a step shows, run in a copy of the source's folder, make what the step's run makes: the
// lines of a two-tool step chain, and none writes over its source.
TEST(ShownCommandLines, RunInTheSourcesFolderTheyMakeTheStepsResult) {
    for (const char* tool : {"magick", "cjpeg", "cjxl", "djxl", "exiftool", "jpegoptim", "oxipng", "qpdf",
                             "pdftotext", "ffmpeg", "gifski"})
        QUORVELLE_REQUIRE_TOOL(tool);
    const fs::path root = test::makeTempFolder();
    const fs::path sources = root / "sources";
    fs::create_directories(sources);
    test::makeImage(sources / "IMG_0001.jpg", 64, 48);
    test::makeImage(sources / "photo.png", 40, 30);
    // Made from photo.png, so the image has to exist first. The decoding case below uses it as its
    // source.
    ASSERT_EQ(
        test::runTool("cjxl", {toQString(sources / "photo.png"), toQString(sources / "still.jxl"), "--quiet"})
            .exitCode,
        0);
    test::writeTextPDF(sources / "report.pdf", {"one", "two"});
    test::makeClip(sources / "longvideo.mp4", 1.0, true, true);
    test::makeClip(sources / "song.wav", 1.0, false, true);

    ResizeParameters fit;
    fit.width = 32;
    fit.height = 32;
    const auto convert = [](OutputImageFormat format) {
        ConvertParameters parameters;
        parameters.format = format;
        return action(ConvertImageStep::id, parameters);
    };
    const auto video = [](VideoPreset preset) {
        ConvertVideoParameters parameters;
        parameters.preset = preset;
        return action(ConvertVideoStep::id, parameters);
    };
    OptimizeParameters smaller;
    smaller.mode = OptimizeMode::smallerFile;
    RotatePagesParameters rotate;
    // Each source must be one of the files made above, and the label names the case when a check
    // fails. Source and step together decide which tools take part.
    const struct {
        const char* label;
        const char* source;
        ActionInstance step;
    } cases[] = {
        {"resize", "IMG_0001.jpg", action(ResizeStep::id, fit)},
        {"JPEG with MozJPEG", "IMG_0001.jpg", convert(OutputImageFormat::jpeg)},
        {"PNG to JPEG", "photo.png", convert(OutputImageFormat::jpeg)},
        {"JPEG XL", "photo.png", convert(OutputImageFormat::jxl)},
        {"from JPEG XL", "still.jxl", convert(OutputImageFormat::png)},
        {"WebP", "IMG_0001.jpg", convert(OutputImageFormat::webp)},
        {"strip metadata", "IMG_0001.jpg", action(StripMetadataStep::id, StripMetadataParameters{})},
        {"optimize JPEG", "IMG_0001.jpg", action(OptimizeImageStep::id, smaller)},
        {"optimize PNG", "photo.png", action(OptimizeImageStep::id, OptimizeParameters{})},
        {"compress PDF", "report.pdf", action(CompressPDFStep::id, CompressPDFParameters{})},
        {"rotate pages", "report.pdf", action(RotatePagesStep::id, rotate)},
        {"PDF to text", "report.pdf", action(PDFToTextStep::id, PDFToTextParameters{})},
        {"MP4 for Web", "longvideo.mp4", video(VideoPreset::webMP4)},
        {"Smaller MP4", "longvideo.mp4", video(VideoPreset::smallerMP4)},
        {"audio only", "longvideo.mp4", video(VideoPreset::audioOnly)},
        {"animated GIF", "longvideo.mp4", video(VideoPreset::gif)},
        {"audio", "song.wav", action(ConvertAudioStep::id, ConvertAudioParameters{})},
    };

    ExecutionEngine engine;
    engine.runner = std::make_shared<ProcessRunner>();
    const std::pair<ToolID, const char*> tools[] = {
        {ToolID::imageMagick, "magick"}, {ToolID::mozJPEG, "cjpeg"},       {ToolID::jpegXL, "cjxl"},
        {ToolID::exifTool, "exiftool"},  {ToolID::jpegOptim, "jpegoptim"}, {ToolID::oxiPng, "oxipng"},
        {ToolID::qpdf, "qpdf"},          {ToolID::poppler, "pdftotext"},   {ToolID::ffmpeg, "ffmpeg"},
        {ToolID::gifski, "gifski"}};
    CommandPreview::ProgramNames names;
    for (const auto& [id, name] : tools) {
        // The engine and the preview get the same executable paths, so a difference between
        // results cannot come from two installed versions of a tool.
        engine.toolExecutables[id] = test::toolPath(name);
        names[id] = {test::toolPath(name)};
    }
    // JPEG XL has one tool ID but two programs, so the preview's list for it holds the decoder
    // after the encoder.
    names[ToolID::jpegXL] << test::toolPath("djxl");

    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case in its own folders, so no output name is numbered for an earlier one's.
        const fs::path folder = root / std::to_string(index++);
        // A failed ASSERT returns from the enclosing function. Inside this lambda it ends only the
        // current case, and the loop goes on to the next.
        [&] {
            const fs::path ran = folder / "ran";
            const fs::path pasted = folder / "pasted";
            fs::create_directories(ran);
            // The shown lines are started directly, with no engine to prepare folders for them,
            // and runLines lists this folder before the first one runs.
            fs::create_directories(pasted / "Quorvelle Output");
            fs::copy_file(sources / c.source, ran / c.source);
            fs::copy_file(sources / c.source, pasted / c.source);

            Pipeline pipeline;
            pipeline.actions = {c.step};
            const ExecutionPlan plan =
                PipelineCompiler(OutputPolicy{}).compile({queued(ran / c.source)}, pipeline);
            ASSERT_EQ(plan.outputFileCount(), 1);
            const PlannedFile& file = plan.files.front();
            const QList<CommandPreview::Command> commands =
                CommandPreview::commandsForStep(c.step.id, file, names);
            ASSERT_FALSE(commands.isEmpty());
            // No line names its source twice, as its input and as its output.
            for (const CommandPreview::Command& command : commands)
                EXPECT_LE(command.arguments.count(c.source) +
                              command.arguments.count("file:" + QString(c.source)),
                          1)
                    << command.shellLine().toStdString();

            std::mutex lock;
            std::optional<RunFileState> final;
            engine.run(plan, std::nullopt,
                       [&](const ExecutionEvent& event) {
                           // The lock keeps the state intact if events arrive on different
                           // threads. Each file state replaces the one before, so after the run
                           // the variable holds the last one reported.
                           std::lock_guard guard(lock);
                           if (event.kind == ExecutionEvent::Kind::fileState)
                               final = event.state;
                       },
                       {});
            ASSERT_TRUE(final && final->kind == RunFileState::Kind::completed)
                << (final ? final->message.toStdString() : "");
            const fs::path result = *file.destinationPath();

            // A tool that rewrites a file in place is given the run's copy of the source, as the run gives
            // it.
            const QStringList& first = commands.front().arguments;
            // The first line decides: if it names the source neither plainly nor with the "file:"
            // prefix, the tool works on a file already at the result's place. The copy has to be
            // there before runLines starts, which looks for it on entry.
            if (!first.contains(c.source) && !first.contains("file:" + QString(c.source)))
                fs::copy_file(pasted / c.source, pasted / "Quorvelle Output" / result.filename());
            const fs::path shown = pasted / "Quorvelle Output" / result.filename();
            const QString failed = runLines(commands, pasted, shown);
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

            ASSERT_TRUE(fs::exists(shown)) << shown;
            // Both paths end in the same file name by construction, so a difference here lies in
            // the content facts.
            EXPECT_EQ(outcome(shown), outcome(result));
            // The source is left as it was.
            EXPECT_EQ(fs::file_size(pasted / c.source), fs::file_size(sources / c.source));
        }();
    }
}

} // namespace
} // namespace quorvelle
