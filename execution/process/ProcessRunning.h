#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>

namespace quorvelle {

// One process to run. The environment is the child's whole environment.
struct ToolInvocation {
    QString executableURL; // absolute path; never looked up through PATH
    QStringList arguments; // a path in keyText form reaches the process with its bytes
    std::map<QString, QString> environment;
    std::optional<QString> currentDirectoryURL;
    // Per output stream, the most bytes the result keeps: the first and the last half of this many,
    // with a line "…" between them when more came. All of it when absent. A handler sees every chunk.
    std::optional<qsizetype> keptOutputBytes = std::nullopt;
    // The run ends when the process itself exits: what it wrote by then is its output, and whatever is
    // left of its process group (a child still holding the output open) is killed rather than waited for.
    bool endsWithProcess = false;

    friend bool operator==(const ToolInvocation&, const ToolInvocation&) = default;

    // PATH, HOME, TMPDIR (the program's temporary folder, ending in "/") and LANG: the environment of
    // every tool process. A file run's tools get a TMPDIR inside the file's work folder instead.
    static std::map<QString, QString> defaultEnvironment();
};

enum class ProcessTermination { exited, uncaughtSignal };

struct ProcessResult {
    std::int32_t terminationStatus = 0; // the exit status, or the signal number
    ProcessTermination terminationReason = ProcessTermination::exited;
    QByteArray stdoutBytes;
    QByteArray stderrBytes;
    std::chrono::duration<double> duration{0};

    friend bool operator==(const ProcessResult&, const ProcessResult&) = default;

    // UTF-8 with every invalid sequence replaced by U+FFFD.
    QString stdoutText() const;
    QString stderrText() const;
};

struct ProcessRunnerError {
    enum class Kind {
        executableNotFound,    // text: the executable's file name
        executableNotRunnable, // text: the executable's file name
        launchFailed,          // text: the platform's description
        cancelled,             // the run was cancelled before the process started
    };
    Kind kind = Kind::launchFailed;
    QString text;
    int code = 0; // launchFailed: the errno of what failed, when one did

    friend bool operator==(const ProcessRunnerError&, const ProcessRunnerError&) = default;
};

enum class OutputStream { standardOutput, standardError };

// Receives output chunks as they arrive, from the runner's reading thread. A chunk never ends inside a
// UTF-8 sequence; a sequence cut off by the end of the output arrives as U+FFFD.
using OutputHandler = std::function<void(OutputStream stream, const QString& chunk)>;

// Everything that starts programs holds this, so tests can substitute what real tools cannot do.
class ProcessRunning {
public:
    virtual ~ProcessRunning() = default;
    // Blocks until the process has ended. A stop request terminates the process (its whole process
    // group, killed after a grace period); it yields a result, or `cancelled` when nothing started.
    virtual std::expected<ProcessResult, ProcessRunnerError>
    run(const ToolInvocation& invocation, std::stop_token stopToken, OutputHandler outputHandler = {}) = 0;
};

} // namespace quorvelle
