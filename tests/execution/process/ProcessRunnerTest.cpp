/*
 * Runs real programs, mostly small shell scripts, through ProcessRunner and checks what comes
 * back. A run that launched returns a result with its exit status or signal and both output
 * streams, while a bad executable or a stop before the launch returns an error instead. Output
 * also reaches an optional handler while the program runs, and several tests use that handler to
 * request a stop at a known moment. The later tests cover process groups, orphaned tools, late
 * output, split characters and parallel runs. The /proc helpers tie the orphan test to Linux.
 */
#include "execution/process/ProcessRunner.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorvelle {
namespace {

using namespace std::chrono_literals;

// Test programs only: the product itself never runs a shell.
ToolInvocation shell(const QString& script) {
    // The last field is the working folder, left unset here. The script is a single argument of
    // sh, so its quoting is read by that shell alone.
    return {"/bin/sh", {"-c", script}, ToolInvocation::defaultEnvironment(), std::nullopt};
}

// Collects handler chunks per stream; the handler may be called from another thread.
struct Chunks {
    // Guards both strings while chunks arrive. The tests read them without it, after run() has
    // returned.
    std::mutex lock;
    QString out;
    QString err;
    // The handler captures this object by address, so the object must outlive the run and stay in
    // place.
    OutputHandler handler() {
        return [this](OutputStream stream, const QString& chunk) {
            std::lock_guard guard(lock);
            (stream == OutputStream::standardOutput ? out : err) += chunk;
        };
    }
};

// Builds the bytes that "seq 1 count" prints: numbers(3) is "1\n2\n3\n".
QByteArray numbers(int count) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += QByteArray::number(i) + '\n';
    return bytes;
}

// The first process whose parent is `parent`, or 0.
pid_t childOf(pid_t parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // /proc also holds entries that are not processes, such as "meminfo"; those of processes
        // are all digits.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The process may end between the listing and this open. The line then stays empty, no
        // parenthesis is found and the entry is skipped.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // Reading starts after the last parenthesis, so a command with spaces can't shift the
        // fields: from "812 (a b) S 700 1" it reads state S and parent 700.
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t parentID = 0;
        if (rest >> state >> parentID && parentID == parent)
            return static_cast<pid_t>(std::stoi(name));
    }
    return 0;
}

// Still running: neither gone nor a zombie waiting for its new parent to reap it.
bool isRunning(pid_t pid) {
    // A process that is gone has no stat file, so the first read fails and the answer is false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return false;
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    // Z is a zombie and X a dead process. Both still have an entry, though their program has
    // ended.
    return rest >> state && state != 'Z' && state != 'X';
}

TEST(ProcessRunner, ExecutableChecksComeBeforeAnyLaunch) {
    const auto folder = QString::fromStdString(test::makeTempFolder().string());
    const QString plain = folder + "/cjpeg";
    // Creates an empty file without execute permission, so it exists but can't be run.
    QFile(plain).open(QIODevice::WriteOnly);
    const QString garbage = folder + "/oxipng";
    {
        // The inner scope closes the file before the launch. Linux refuses to execute a file that
        // is open for writing, which would give "Text file busy" instead of the expected error.
        QFile file(garbage);
        file.open(QIODevice::WriteOnly);
        file.write("\x7f"
                   "not a program\n");
    }
    ::chmod(QFile::encodeName(garbage).constData(), 0755);

    struct Case {
        QString path;
        ProcessRunnerError::Kind kind;
        // For a path that is missing or not runnable this is the last path component; for a
        // refused launch it is the system's message.
        QString text;
    };
    const std::vector<Case> cases = {
        {folder + "/missing/cjxl", ProcessRunnerError::Kind::executableNotFound, "cjxl"},
        {plain, ProcessRunnerError::Kind::executableNotRunnable, "cjpeg"},
        {folder, ProcessRunnerError::Kind::executableNotRunnable, QFileInfo(folder).fileName()},
        {garbage, ProcessRunnerError::Kind::launchFailed, "Exec format error"},
    };
    for (const Case& c : cases) {
        const auto result = ProcessRunner().run({c.path, {}, {}, std::nullopt}, {});
        ASSERT_FALSE(result.has_value()) << c.path.toStdString();
        EXPECT_EQ(result.error().kind, c.kind) << c.path.toStdString();
        EXPECT_EQ(result.error().text, c.text) << c.path.toStdString();
    }
}

TEST(ProcessRunner, ExitStatusAndStandardErrorComeBackAsAResult) {
    const auto result = ProcessRunner().run(shell("printf 'unable to open image' >&2; exit 2"), {});
    // A status other than 0 is not a runner error. Whether 2 means failure is left to the caller,
    // so the result must hold a value.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->terminationReason, ProcessTermination::exited);
    EXPECT_EQ(result->terminationStatus, 2);
    EXPECT_TRUE(result->stdoutBytes.isEmpty());
    EXPECT_EQ(result->stderrText(), "unable to open image");
    EXPECT_GT(result->duration.count(), 0.0);
}

TEST(ProcessRunner, KeepsEveryByteOfLargeOutputOnBothStreamsInOrder) {
    // All of standard output is written before any standard error: a reader that waits on one pipe
    // while the other is full deadlocks here.
    Chunks chunks;
    const auto result =
        ProcessRunner().run(shell("/usr/bin/seq 1 400000; /usr/bin/seq 1 300000 >&2"), {}, chunks.handler());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->terminationStatus, 0);
    const QByteArray expectedOut = numbers(400000);
    // Guards the premise of the test. The numbers up to 400000 take 2,688,895 bytes, far more than
    // a pipe holds by default, so the child blocks unless it is read while it runs.
    ASSERT_GT(expectedOut.size(), 2'000'000);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print megabytes of both operands.
    EXPECT_TRUE(result->stdoutBytes == expectedOut);
    EXPECT_TRUE(result->stderrBytes == numbers(300000));
    // The handler's chunks, joined in the order they came, must give the same bytes as the result,
    // so none may be lost, doubled or swapped.
    EXPECT_TRUE(chunks.out.toUtf8() == expectedOut);
    EXPECT_TRUE(chunks.err.toUtf8() == numbers(300000));
}

TEST(ProcessRunner, ABoundKeepsTheHeadAndTailOfAFloodAndTheHandlerSeesItAll) {
    // 200 MB of whole lines on standard error between a first and a last line; the result keeps 64 KiB.
    ToolInvocation flood =
        shell("echo 'first line' >&2; /usr/bin/yes 0123456789abcdef | /usr/bin/head -c 199999985 >&2; "
              "echo 'last line' >&2; echo 'out'; exit 1");
    // The bound holds for each stream on its own: standard error is cut to a head and a tail,
    // while the four bytes on standard output stay whole.
    flood.keptOutputBytes = 64 * 1024;
    std::int64_t handed = 0;
    const auto result = ProcessRunner().run(flood, {}, [&](OutputStream stream, const QString& chunk) {
        // The flood is plain ASCII, so the number of characters in a chunk equals its number of
        // bytes.
        if (stream == OutputStream::standardError)
            handed += chunk.size();
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->terminationStatus, 1);
    // The extra 8 bytes leave room for the mark between head and tail: "\n…\n" takes 5 bytes in
    // UTF-8.
    EXPECT_LE(result->stderrBytes.size(), 64 * 1024 + 8);
    EXPECT_TRUE(result->stderrBytes.startsWith("first line\n0123456789abcdef\n"));
    EXPECT_TRUE(result->stderrBytes.endsWith("0123456789abcdef\nlast line\n"));
    EXPECT_TRUE(result->stderrText().contains("\n…\n"));
    EXPECT_EQ(result->stdoutBytes, "out\n"); // a stream within the bound is kept whole
    // Each repeated line is 17 bytes and 199,999,985 is 17 times 11,764,705, so the flood ends on
    // a whole line. "first line\n" adds 11 bytes and "last line\n" 10, which makes the 21.
    EXPECT_EQ(handed, 199'999'985 + 21);
}

// With an inherited or open standard input, read or cat would wait for data and the run would
// hang. At the end of input read fails, so "none" is printed and cat returns at once.
TEST(ProcessRunner, StandardInputIsAtItsEndAtOnce) {
    const auto result =
        ProcessRunner().run(shell("if read line; then echo got; else echo none; fi; /bin/cat"), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->stdoutText(), "none\n");
}

TEST(ProcessRunner, ChildGetsExactlyTheGivenEnvironmentAndFolder) {
    const auto folder = QString::fromStdString(test::makeTempFolder().string());
    const auto environment = ToolInvocation::defaultEnvironment();
    ASSERT_EQ(environment.size(), 4u);
    EXPECT_EQ(environment.at("PATH"), "/usr/bin:/bin");
    EXPECT_EQ(environment.at("LANG"), "C.UTF-8");
    EXPECT_EQ(environment.at("HOME"), QDir::homePath());
    EXPECT_TRUE(environment.at("TMPDIR").endsWith('/'));
    // Set in this process alone. If the child inherited the parent's environment, env would print
    // it as an additional line.
    qputenv("QUORVELLE_LEAK_CHECK", "leaked");

    const auto result = ProcessRunner().run({"/usr/bin/env", {}, environment, std::nullopt}, {});
    ASSERT_TRUE(result.has_value());
    QStringList lines = result->stdoutText().split('\n', Qt::SkipEmptyParts);
    // The order in which env prints is not relied on. The expected list is left in the map's
    // order, so the two match because that order is by name: HOME, LANG, PATH, TMPDIR.
    lines.sort();
    QStringList expected;
    for (const auto& [name, value] : environment)
        expected << name + '=' + value;
    EXPECT_EQ(lines, expected);

    const auto inFolder = ProcessRunner().run({"/bin/pwd", {}, environment, folder}, {});
    ASSERT_TRUE(inFolder.has_value());
    // pwd prints the path with symbolic links resolved, and the temporary folder may lie behind
    // one, so the expected path is resolved as well.
    EXPECT_EQ(inFolder->stdoutText().trimmed(), QFileInfo(folder).canonicalFilePath());
    qunsetenv("QUORVELLE_LEAK_CHECK");
}

TEST(ProcessRunner, ArgumentsArriveExactlyWithoutAShell) {
    // Each entry would change if a shell or a joined command line came in between: expansion,
    // splitting on spaces, globbing, quote removal, a second command, and an empty argument that
    // gets dropped. In the call below the extra "sh" fills $0, so that "$@" starts with "$HOME".
    const QStringList arguments = {"$HOME", "a b", "*", "'quoted'", "é;rm -rf x", ""};
    const auto result = ProcessRunner().run(
        {"/bin/sh", QStringList{"-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh"} + arguments,
         ToolInvocation::defaultEnvironment(), std::nullopt},
        {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->stdoutText(), "[$HOME][a b][*]['quoted'][é;rm -rf x][]");
}

TEST(ProcessRunner, ACrashComesBackAsTheSignal) {
    // $$ is the shell's own process id, so the process that the runner started is the one that
    // dies.
    const auto result = ProcessRunner().run(shell("echo before; kill -SEGV $$"), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->terminationReason, ProcessTermination::uncaughtSignal);
    // After a signal the status holds the signal number instead of an exit code, so it has to be
    // read together with the reason. What was printed before the crash is kept.
    EXPECT_EQ(result->terminationStatus, SIGSEGV);
    EXPECT_EQ(result->stdoutText(), "before\n");
}

TEST(ProcessRunner, StopBeforeTheLaunchStartsNothing) {
    const auto folder = QString::fromStdString(test::makeTempFolder().string());
    std::stop_source stop;
    stop.request_stop();
    const auto result = ProcessRunner().run(shell("touch '" + folder + "/ran'"), stop.get_token());
    ASSERT_FALSE(result.has_value());
    // A stop before the launch is an error, as there is no process to report on. A stop during the
    // run, as in the tests below, returns a result with the signal.
    EXPECT_EQ(result.error().kind, ProcessRunnerError::Kind::cancelled);
    EXPECT_FALSE(QFileInfo::exists(folder + "/ran"));
}

// Starts the script, requests a stop once it printed "ready", and returns the result and how long
// the stop took to end the run.
struct StoppedRun {
    std::expected<ProcessResult, ProcessRunnerError> result;
    // Measured to the return of run(), so it includes reading the pipes to their end as well as
    // ending the process.
    std::chrono::duration<double> afterStop{};
};

// The grace is the time between the request to terminate and the kill. Tests choose it to tell the
// two apart by the clock.
StoppedRun runAndStopWhenReady(const QString& script, std::chrono::milliseconds grace) {
    std::stop_source stop;
    // Stays at the clock's epoch if "ready" is never seen. The time after the stop is then counted
    // from there and is no longer a measure of the stop.
    std::chrono::steady_clock::time_point stoppedAt{};
    QString seen;
    const auto result = ProcessRunner(grace).run(shell(script), stop.get_token(),
                                                 [&](OutputStream stream, const QString& chunk) {
                                                     if (stream != OutputStream::standardOutput)
                                                         return;
                                                     // Chunks are joined before the search because
                                                     // "ready" may arrive in two pieces.
                                                     seen += chunk;
                                                     // Later chunks still contain "ready" in the joined
                                                     // text. The second condition keeps them from moving
                                                     // the start time forward.
                                                     if (seen.contains("ready") && !stop.stop_requested()) {
                                                         stoppedAt = std::chrono::steady_clock::now();
                                                         stop.request_stop();
                                                     }
                                                 });
    return {result, std::chrono::steady_clock::now() - stoppedAt};
}

TEST(ProcessRunner, StopTerminatesALongRunningProgram) {
    // exec replaces the shell with sleep, so the process that gets SIGTERM is the one whose status
    // is reported.
    const auto run = runAndStopWhenReady("echo ready; exec /bin/sleep 30", 5s);
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->terminationReason, ProcessTermination::uncaughtSignal);
    EXPECT_EQ(run.result->terminationStatus, SIGTERM);
    // Less than the 5 seconds of grace, so the program ended on the first signal and the runner
    // didn't wait the grace out.
    EXPECT_LT(run.afterStop, 3s);
}

TEST(ProcessRunner, StopKillsAProgramThatIgnoresTerminateAfterTheGracePeriod) {
    // An ignored signal stays ignored in the programs a shell starts, so sleep outlasts SIGTERM
    // too. Were sleep alone killed, the shell would go on and print "survived".
    const auto run = runAndStopWhenReady("trap '' TERM; echo ready; /bin/sleep 30; echo survived", 300ms);
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->terminationReason, ProcessTermination::uncaughtSignal);
    EXPECT_EQ(run.result->terminationStatus, SIGKILL);
    // The lower bound shows that the program got its full grace before the kill.
    EXPECT_GE(run.afterStop, 300ms);
    EXPECT_LT(run.afterStop, 5s);
    EXPECT_FALSE(run.result->stdoutText().contains("survived"));
}

TEST(ProcessRunner, StopEndsTheRunWhenGrandchildrenHoldThePipes) {
    // In the group: killed with it. Escaped into its own session: the run stops reading anyway.
    const auto inGroup = runAndStopWhenReady("/bin/sleep 30 & echo ready", 300ms);
    ASSERT_TRUE(inGroup.result.has_value());
    EXPECT_LT(inGroup.afterStop, 5s);

    // setsid moves sleep out of the process group, so a signal to the group misses it. The script
    // prints its process id first so that the test can clean up.
    const auto escaped = runAndStopWhenReady("/usr/bin/setsid /bin/sleep 30 & echo $!; echo ready", 300ms);
    ASSERT_TRUE(escaped.result.has_value());
    EXPECT_LT(escaped.afterStop, 5s);
    const auto escapedPid = escaped.result->stdoutText().section('\n', 0, 0).toInt();
    // Must hold before the kill below: toInt() gives 0 on unreadable text, and kill() with 0 would
    // signal the test's own process group.
    ASSERT_GT(escapedPid, 0);
    ::kill(escapedPid, SIGKILL);
}

// A tool does not run on as an orphan when the program that started it dies (a crash, a kill), and
// until then it has a process group of its own, which Stop signals.
TEST(ProcessRunner, AToolEndsWhenTheProgramThatStartedItDies) {
    QUORVELLE_REQUIRE_TOOL("ffmpeg");
    // At real-time speed, a minute of silence takes a minute to encode.
    const ToolInvocation encode{test::toolPath("ffmpeg"),
                                {"-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                 "anullsrc=r=8000:cl=mono", "-t", "60", "-f", "null", "-"},
                                ToolInvocation::defaultEnvironment(),
                                std::nullopt};
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    // The child must not return from this block, or a second copy of the test program would run
    // the remaining tests. The endless pause() sees to that until SIGKILL, which also leaves the
    // child no chance to stop the tool itself.
    if (program == 0) {
        // Started from a worker thread, as the engine starts its tools; then the program is killed.
        std::jthread worker(
            [&encode] { [[maybe_unused]] const auto result = ProcessRunner().run(encode, {}); });
        for (;;)
            ::pause();
    }
    pid_t tool = 0;
    // Waits at most 200 times 50 ms, which is 10 seconds, and goes on as soon as the child process
    // has a child.
    for (int i = 0; i < 200 && tool == 0; ++i) {
        std::this_thread::sleep_for(50ms);
        tool = childOf(program);
    }
    ASSERT_GT(tool, 0) << "the tool never started";
    // A process whose group id equals its own id leads its group, so a signal to that group
    // reaches the tool and its children but not the program that started it.
    EXPECT_EQ(::getpgid(tool), tool);

    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    bool ended = false;
    // Waits at most 5 seconds. The encode takes a minute, so a tool that is gone by then did not
    // simply finish.
    for (int i = 0; i < 100 && !ended; ++i) {
        std::this_thread::sleep_for(50ms);
        ended = !isRunning(tool);
    }
    // Keeps a failing test from leaving the encoder behind.
    if (!ended)
        ::kill(tool, SIGKILL);
    EXPECT_TRUE(ended) << "the tool ran on after its program died";
}

TEST(ProcessRunner, ReadsToTheEndOfOutputAfterTheChildExited) {
    // The shell prints "early" and exits at once with status 0, while its background part holds
    // the pipe and writes 0.3 seconds later. A runner that stopped reading at the exit would lose
    // "late".
    const auto result = ProcessRunner().run(shell("(/bin/sleep 0.3; echo late) & echo early"), {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->terminationStatus, 0);
    EXPECT_EQ(result->stdoutText(), "early\nlate\n");
}

TEST(ProcessRunner, HandlerGetsACharacterSplitAcrossReadsWhole) {
    Chunks chunks;
    // \303\251 is U+00E9; the sleep makes the two bytes arrive in separate reads.
    const auto split =
        ProcessRunner().run(shell("printf '\\303'; /bin/sleep 0.2; printf '\\251!'"), {}, chunks.handler());
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->stdoutText(), QString::fromUtf8("\xc3\xa9!"));
    // Decoding each read on its own would turn the two halves into replacement characters. The
    // incomplete byte has to be held back until the next read.
    EXPECT_EQ(chunks.out, split->stdoutText());

    Chunks truncated;
    // Here the second byte never comes. The held byte must be given out at the end of the stream
    // as U+FFFD, to the handler as well as in the result.
    const auto cut = ProcessRunner().run(shell("printf 'ok\\303' >&2"), {}, truncated.handler());
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->stderrText(), QString("ok") + QChar(0xFFFD));
    EXPECT_EQ(truncated.err, cut->stderrText());
}

TEST(ProcessRunner, ConcurrentRunsShareNothing) {
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them.
    std::vector<std::expected<ProcessResult, ProcessRunnerError>> results(6);
    {
        // The threads join when this scope ends, so the results are complete before they are read.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&results, i] {
                results[i] = ProcessRunner().run(
                    shell(QString("/usr/bin/seq 1 %1; exit %2").arg(20000 + i).arg(i)), {});
            });
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(results[i].has_value());
        EXPECT_EQ(results[i]->terminationStatus, static_cast<int>(i));
        // Run i prints 20000 + i numbers and exits with i, so run 3 must have 20003 lines and
        // status 3. Output or a status that crossed between runs would show.
        EXPECT_TRUE(results[i]->stdoutBytes == numbers(20000 + static_cast<int>(i)));
    }
}

} // namespace
} // namespace quorvelle
