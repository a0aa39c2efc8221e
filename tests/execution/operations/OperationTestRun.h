/*
 * Runs one planned file through processFile and gathers what the run reported, so that tests can
 * compare its states, progress, statistics and delivered file. SetUp makes fresh source and output
 * folders and gives the engine the tools it can find. A test then writes a source, describes it
 * with plan(), hands that to run() and finds the result through delivered(). A derived fixture
 * with its own SetUp must call this one first, because the paths and the engine's tools are not
 * set before it.
 */
#pragma once

#include "core/plan/PlannedFile.h"
#include "core/probes/ImageProbe.h"
#include "core/probes/MediaProbe.h"
#include "core/probes/PDFProbe.h"
#include "execution/engine/PerFileRun.h"
#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

namespace quorvelle::test {

// One file's run of tool operations with the real tools of the test prefix. Every run checks what
// all runs promise: the source is unchanged and no work folder is left behind.
class OperationTestRun : public ::testing::Test {
public:
    // The final state is what processFile returned, while the two lists hold what the events
    // reported, in order of arrival.
    struct Outcome {
        RunFileState state;
        ExecutionEngine::FileStats stats;
        std::vector<RunFileState::Kind> states;
        std::vector<double> progress;
        int count(RunFileState::Kind kind) const {
            return static_cast<int>(std::ranges::count(states, kind));
        }
    };

    // A file that can't be opened gives an empty array, which never equals a SHA-256 digest of 32
    // bytes. A source that vanishes during a run therefore fails the comparison too.
    static QByteArray checksum(const std::filesystem::path& path) {
        QFile file(toQString(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
    // the calling test. Permissions are set after the content is written and closed, so a file can
    // be made unreadable or read-only; an empty value leaves them as they were created.
    static void writeFile(const std::filesystem::path& path, const QByteArray& bytes,
                          QFile::Permissions permissions = {}) {
        QFile file(toQString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (permissions)
            file.setPermissions(permissions);
    }

    // The runs' work folders still in the temporary folder.
    static QStringList workFolders() {
        // Without the Hidden and System flags, entryList would leave out hidden entries and broken
        // links that match the pattern.
        return QDir(QDir::tempPath())
            .entryList({"Quorvelle-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

protected:
    void SetUp() override {
        root = makeTempFolder();
        sources = root / "in";
        output = root / "out";
        std::filesystem::create_directories(sources);
        std::filesystem::create_directories(output);
        engine.runner = std::make_shared<ProcessRunner>(std::chrono::milliseconds(500));
        // The name is the program looked up for each tool: poppler is found by pdftotext and JPEG
        // XL by cjxl.
        const std::vector<std::pair<ToolID, QString>> tools = {
            {ToolID::imageMagick, "magick"}, {ToolID::exifTool, "exiftool"}, {ToolID::jpegOptim, "jpegoptim"},
            {ToolID::oxiPng, "oxipng"},      {ToolID::mozJPEG, "cjpeg"},     {ToolID::qpdf, "qpdf"},
            {ToolID::poppler, "pdftotext"},  {ToolID::ffmpeg, "ffmpeg"},     {ToolID::gifski, "gifski"},
            {ToolID::jpegXL, "cjxl"}};
        // A tool that isn't found gets no entry, so a test must ask for the tools it needs itself.
        for (const auto& [tool, name] : tools)
            if (const QString path = toolPath(name); !path.isEmpty())
                engine.toolExecutables[tool] = path;
    }

    // Probes the source as the file queue does when it is added.
    PlannedFile plan(const std::filesystem::path& source, const QString& outputName,
                     std::vector<ExecutionStep> steps, std::optional<ImageFormat> format = std::nullopt,
                     std::optional<PixelSize> pixelSize = std::nullopt) {
        PlannedFile file;
        file.input = InputFile::initFromURL(source);
        if (const auto image = probeImage(source))
            file.input.facts.frameCount = image->frameCount;
        if (const auto pdf = probePDF(source))
            file.input.facts.pageCount = pdf->pageCount;
        // Audio is probed only when no video was found, so the duration comes from one probe.
        // Without either, the fact keeps its default.
        if (const auto video = probeVideo(source))
            file.input.facts.duration = video->duration;
        else if (const auto audio = probeAudio(source))
            file.input.facts.duration = audio->duration;
        file.steps = std::move(steps);
        file.resolvedFileName = outputName;
        file.destinationFolder = output;
        VirtualFileState state;
        state.format = format;
        state.pixelSize = pixelSize;
        file.finalState = state;
        return file;
    }

    // `observer` sees every event as it comes, after the run has recorded it.
    Outcome run(const PlannedFile& file, std::stop_token stopToken = {},
                std::function<void(const ExecutionEvent&)> observer = {}) {
        const QByteArray before = checksum(file.input.sourceURL);
        // Guards the lists in the outcome, in case events arrive on more than one thread. The
        // handler refers to this mutex and other locals, so it must not be called once this
        // function has returned.
        std::mutex mutex;
        Outcome outcome;
        ExecutionEventHandler handler = [&](const ExecutionEvent& event) {
            {
                std::lock_guard lock(mutex);
                EXPECT_EQ(event.fileID, file.input.id);
                if (event.kind == ExecutionEvent::Kind::fileState)
                    outcome.states.push_back(event.state.kind);
                else if (event.kind == ExecutionEvent::Kind::fileProgress)
                    outcome.progress.push_back(event.fraction);
            }
            // Called after the lock is released: an observer that sets off another event on the
            // same thread would otherwise wait for a mutex it already holds.
            if (observer)
                observer(event);
        };
        // The checks below hold for every ending, including a failed or a stopped run, so tests
        // don't repeat them.
        outcome.state = processFile(file, outcome.stats, handler, engine, stopToken);
        EXPECT_TRUE(outcome.state.isTerminal());
        EXPECT_EQ(checksum(file.input.sourceURL), before) << "the source changed";
        EXPECT_EQ(workFolders(), QStringList()) << "a work folder was left behind";
        return outcome;
    }

    std::filesystem::path delivered(const QString& name) const { return output / name.toStdString(); }

    std::filesystem::path root, sources, output;
    ExecutionEngine engine;
};

// Meant for failure messages: joins the message shown to the user and the tool's details, so a
// failed assertion tells why the run ended as it did.
inline std::string describe(const RunFileState& state) {
    return (state.message + "\n" + state.technicalDetails).toStdString();
}

} // namespace quorvelle::test
