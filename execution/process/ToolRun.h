#pragma once

#include "execution/adapters/FFmpegProgressParser.h"
#include "execution/engine/ExecutionEngine.h"
#include "execution/engine/ProgressThrottle.h"

#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <filesystem>
#include <set>

namespace quorvelle {

// One tool operation of a file: what to start and how to judge the result.
struct ToolRun {
    ToolInvocation invocation;
    QString toolName; // in messages and technical details: "magick", "cjpeg", "FFmpeg", ...
    ToolID tool = ToolID::imageMagick;
    std::set<std::int32_t> acceptedExitStatuses = {0};
    OutputHandler outputHandler; // only FFmpeg's run has one
    // The adapter's sentence for a failed run: (exit status, standard error text).
    std::function<QString(std::int32_t, const QString&)> errorSentence;
    // The sentence is looked for in standard output too (jpegoptim writes its error lines there).
    bool errorSentenceReadsStandardOutput = false;
    // Texts (the names and paths of the files it handles) that the details' cut of the tool's output
    // never splits: a redaction replaces whole names, so the start of one would stay.
    QStringList keptWhole;
};

struct ToolRunResult {
    std::optional<RunFileState> state; // absent: success; else failed or cancelled
    std::int32_t exitStatus = -1;      // -1 when the process could not be run
    std::optional<ProcessResult> process;
};

// Runs the tool through the engine's runner. A tool ended by a signal counts as cancelled only when
// a stop was requested; otherwise it failed: for want of memory when it aborted under an address-space
// limit or was killed under a memory limit (see MemoryLimits), else "stopped unexpectedly", the signal
// in the details either way.
ToolRunResult runTool(const ToolRun& run, const ExecutionEngine& engine, std::stop_token stopToken);

// Six lines: the executable that ran with its tool's version, exit status (or signal), arguments
// without folder names, duration, and the start of both outputs.
QString technicalDetails(const ProcessResult& result, const ToolInvocation& invocation,
                         const QString& toolName, ToolID tool, const ExecutionEngine& engine,
                         const QStringList& keptWhole = {});

// The first `count` graphemes of the text, or fewer so that no occurrence of a kept text is cut.
QString leftKeepingWhole(const QString& text, qsizetype count, const QStringList& keptWhole);

// "artifact-N[.extension]" in the work folder; the counter starts at 0 for every file.
std::filesystem::path nextArtifactURL(int& counter, const QString& extension,
                                      const std::filesystem::path& workFolder);

// The FFmpeg run's output handler: parses the chunk and reports throttled, weighted progress.
void forwardFFmpegProgress(const QString& chunk, FFmpegProgressParser& parser, ProgressThrottle& throttle,
                           const ExecutionEventHandler& handler, double weight, const QUuid& fileID);

} // namespace quorvelle
