#include "execution/process/ToolRun.h"

#include "core/probes/ImageProbe.h"
#include "core/text/Graphemes.h"
#include "execution/adapters/ErrorPhrases.h"
#include "execution/process/MemoryLimits.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace quorvelle {
namespace {

// Of each stream of a tool run, its first and last 128 KiB: the details quote the first 1,200
// characters and the interpreters look for their phrases in what a failing tool writes first and last.
constexpr qsizetype keptToolOutputBytes = 256 * 1024;

QString errorText(const ToolRun& run, const ProcessResult& result) {
    if (!run.errorSentenceReadsStandardOutput)
        return result.stderrText();
    return result.stderrText() + QLatin1Char('\n') + result.stdoutText();
}

QString quotedError(const char* caseName, const QString& text) {
    return QString::fromLatin1(caseName) + "(\"" + text + "\")";
}

QString errorForm(const ProcessRunnerError& error) {
    switch (error.kind) {
    case ProcessRunnerError::Kind::executableNotFound:
        return quotedError("executableNotFound", error.text);
    case ProcessRunnerError::Kind::executableNotRunnable:
        return quotedError("executableNotRunnable", error.text);
    case ProcessRunnerError::Kind::launchFailed:
        return quotedError("launchFailed", error.text);
    case ProcessRunnerError::Kind::cancelled:
        break;
    }
    return quotedError("cancelled", error.text);
}

// The last component of a path, so that no folder names reach the details.
QString lastComponent(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const QString trimmed = path.first(end);
    return trimmed == "/" ? trimmed : trimmed.mid(trimmed.lastIndexOf('/') + 1);
}

QString signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? "SIG" + QString::fromLatin1(abbreviation) : QString();
}

bool isShortOfResources(const ProcessRunnerError& error) {
    return error.kind == ProcessRunnerError::Kind::launchFailed &&
           (error.code == EMFILE || error.code == ENFILE || error.code == EAGAIN);
}

QString launchFailureSentence(const ToolRun& run, const ProcessRunnerError& error) {
    if (error.code == EMFILE || error.code == ENFILE)
        return openFilesLimitSentence();
    if (error.code == ENOMEM)
        return notEnoughMemorySentence();
    return "The " + run.toolName + " process couldn't be started.";
}

// A tool ended by a signal nobody here sent, as the kernel ends one short of memory: an abort under an
// address-space limit (the allocation failed and the tool gave up), or a kill under a memory limit. Where
// the control group counts its out-of-memory kills and has none, its killer was not the one. Read only
// after such an end: a run short of descriptors has none to spare for it before every tool.
bool diedForWantOfMemory(int signal, const MemoryLimits& limits) {
    if (signal == SIGABRT)
        return limits.addressSpace;
    if (signal != SIGKILL)
        return false;
    if (limits.controlGroup && !limits.addressSpace && limits.outOfMemoryKills == std::uint64_t{0})
        return false;
    return limits.any();
}

} // namespace

ToolRunResult runTool(const ToolRun& run, const ExecutionEngine& engine, std::stop_token stopToken) {
    ToolRunResult outcome;
    if (!engine.runner) {
        outcome.state = RunFileState::failed("The " + run.toolName + " process couldn't be started.",
                                             "No process runner");
        return outcome;
    }
    ToolInvocation invocation = run.invocation;
    invocation.keptOutputBytes = keptToolOutputBytes;
    // Out of descriptors or processes, the tool is started again once another file of the run has
    // finished, which frees its own.
    auto result = ToolStartGate::retrying(
        engine.toolStarts.get(), stopToken,
        [&] { return engine.runner->run(invocation, stopToken, run.outputHandler); },
        [](const auto& ran) { return !ran && isShortOfResources(ran.error()); });
    if (!result) {
        const ProcessRunnerError& error = result.error();
        switch (error.kind) {
        case ProcessRunnerError::Kind::cancelled:
            outcome.state = RunFileState::cancelled();
            break;
        case ProcessRunnerError::Kind::executableNotFound:
        case ProcessRunnerError::Kind::executableNotRunnable:
            outcome.state = RunFileState::failed("The " + run.toolName + " executable could not be found.",
                                                 errorForm(error));
            break;
        case ProcessRunnerError::Kind::launchFailed:
            if (stopToken.stop_requested())
                outcome.state = RunFileState::cancelled();
            else
                outcome.state = RunFileState::failed(launchFailureSentence(run, error), errorForm(error));
            break;
        }
        return outcome;
    }

    outcome.exitStatus = result->terminationStatus;
    const bool exited = result->terminationReason == ProcessTermination::exited;
    if (stopToken.stop_requested()) {
        outcome.state = RunFileState::cancelled();
    } else if (exited && run.acceptedExitStatuses.contains(result->terminationStatus)) {
        // success
    } else if (!exited) {
        // Nobody asked to stop: a crash or the out-of-memory killer, which "retry failed" must see.
        // The limits are read only for the ends they can explain, not after every crash.
        const int endedBy = result->terminationStatus;
        const bool memory = (endedBy == SIGABRT || endedBy == SIGKILL) &&
                            diedForWantOfMemory(endedBy, MemoryLimits::current());
        outcome.state = RunFileState::failed(
            memory ? notEnoughMemorySentence() : "The " + run.toolName + " process stopped unexpectedly.",
            technicalDetails(*result, run.invocation, run.toolName, run.tool, engine, run.keptWhole));
    } else {
        const QString sentence = run.errorSentence
                                     ? run.errorSentence(result->terminationStatus, errorText(run, *result))
                                     : unexpectedExitSentence(run.toolName, result->terminationStatus);
        outcome.state = RunFileState::failed(sentence, technicalDetails(*result, run.invocation, run.toolName,
                                                                        run.tool, engine, run.keptWhole));
    }
    outcome.process = std::move(*result);
    return outcome;
}

QString leftKeepingWhole(const QString& text, qsizetype count, const QStringList& keptWhole) {
    qsizetype end = leftGraphemes(text, count).size();
    // Moving the end before one text may cut another that begins earlier: until none is cut.
    for (bool moved = true; moved && end > 0;) {
        moved = false;
        for (const QString& kept : keptWhole) {
            if (kept.isEmpty())
                continue;
            for (qsizetype at = text.indexOf(kept, std::max<qsizetype>(0, end - kept.size() + 1));
                 at >= 0 && at < end; at = text.indexOf(kept, at + 1)) {
                if (at + kept.size() > end) {
                    end = at;
                    moved = true;
                    break;
                }
            }
        }
    }
    return text.left(end);
}

QString technicalDetails(const ProcessResult& result, const ToolInvocation& invocation,
                         const QString& toolName, ToolID tool, const ExecutionEngine& engine,
                         const QStringList& keptWhole) {
    const auto version = engine.toolVersions.find(tool);
    QStringList arguments;
    for (const QString& argument : invocation.arguments)
        if (argument.startsWith('/'))
            arguments << lastComponent(argument);
        else if (argument.startsWith("file:/")) // FFmpeg's paths carry their protocol
            arguments << "file:" + lastComponent(argument.mid(5));
        else
            arguments << argument;
    QString status;
    if (result.terminationReason == ProcessTermination::exited) {
        status = "Exit status: " + QString::number(result.terminationStatus);
    } else {
        const QString name = signalName(result.terminationStatus);
        status = "Signal: " + QString::number(result.terminationStatus) +
                 (name.isEmpty() ? "" : " (" + name + ")");
    }
    // The executable that ran: ImageMagick 6 is "convert-im6.q16", not the label "magick".
    const QString executable = lastComponent(invocation.executableURL);
    return QStringList{
        "Tool: " + (executable.isEmpty() ? toolName : executable) + " " +
            (version != engine.toolVersions.end() ? version->second : "unknown version"),
        status,
        "Arguments: " + arguments.join(' '),
        "Duration: " + QString::asprintf("%.2f", result.duration.count()) + "s",
        "stdout: " + leftKeepingWhole(result.stdoutText(), 600, keptWhole),
        "stderr: " + leftKeepingWhole(result.stderrText(), 1200, keptWhole),
    }
        .join('\n');
}

std::filesystem::path nextArtifactURL(int& counter, const QString& extension,
                                      const std::filesystem::path& workFolder) {
    ++counter;
    QString name = "artifact-" + QString::number(counter);
    if (!extension.isEmpty())
        name += "." + extension;
    return workFolder / QFile::encodeName(name).toStdString();
}

void forwardFFmpegProgress(const QString& chunk, FFmpegProgressParser& parser, ProgressThrottle& throttle,
                           const ExecutionEventHandler& handler, double weight, const QUuid& fileID) {
    const auto fraction = parser.feed(chunk);
    if (!fraction)
        return;
    const double value = *fraction * weight;
    if (throttle.shouldEmit(value) && handler)
        handler(ExecutionEvent::fileProgress(fileID, value));
}

} // namespace quorvelle
