/*
 * Checks the layer that turns a finished process into a file's outcome. runTool() launches the
 * invocation, compares the exit status with the accepted ones and leaves the state empty on
 * success; otherwise it fills in a cancelled or failed state with a message and technical details.
 * Scripts run by sh play the tools, so the exit status, the signal and the output can be chosen
 * freely. The remaining tests call the helpers directly: the details text and its cut, artifact
 * names and FFmpeg progress.
 */
#include "execution/process/ToolRun.h"

#include "execution/adapters/ImageMagickAdapter.h"
#include "execution/process/ProcessRunner.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>

namespace quorvelle {
namespace {

using namespace std::chrono_literals;

ExecutionEngine realEngine() {
    ExecutionEngine engine;
    // The short grace keeps the test of a script that ignores SIGTERM from waiting long for the
    // kill.
    engine.runner = std::make_shared<ProcessRunner>(300ms);
    // Only qpdf has a version here, which the crash test expects in its details.
    engine.toolVersions = {{ToolID::qpdf, "11.3.0"}};
    return engine;
}

// A test program standing in for a tool; the product never runs a shell.
ToolRun shellRun(const QString& script, std::set<std::int32_t> accepted = {0}) {
    ToolRun run;
    run.invocation = {"/bin/sh", {"-c", script}, ToolInvocation::defaultEnvironment(), std::nullopt};
    run.toolName = "qpdf";
    run.tool = ToolID::qpdf;
    run.acceptedExitStatuses = std::move(accepted);
    // The fixed wording shows in a message that the adapter was asked, and with which status and
    // error text.
    run.errorSentence = [](std::int32_t status, const QString& stderrText) {
        return QString("adapter says %1: %2").arg(status).arg(stderrText);
    };
    return run;
}

TEST(ToolRun, JudgesTheExitStatusAgainstTheAcceptedOnes) {
    struct Case {
        const char* script;
        std::set<std::int32_t> accepted;
        // Empty means the status was accepted and the file may go on to its next step; the state
        // is then left unset.
        std::optional<RunFileState::Kind> kind;
        // An exit code, or the signal number for the two cases that kill themselves. Their message
        // is a fixed sentence, as the adapter is not asked about a signal.
        std::int32_t status;
        QString message;
    };
    const std::vector<Case> cases = {
        {"exit 0", {0}, std::nullopt, 0, {}},
        {"printf 'warnings' >&2; exit 3", {0, 3}, std::nullopt, 3, {}},
        {"printf 'warnings' >&2; exit 3", {0}, RunFileState::Kind::failed, 3, "adapter says 3: warnings"},
        {"exit 2", {0, 3}, RunFileState::Kind::failed, 2, "adapter says 2: "},
        {"kill -SEGV $$", {0}, RunFileState::Kind::failed, SIGSEGV, "The qpdf process stopped unexpectedly."},
        {"kill -KILL $$", {0}, RunFileState::Kind::failed, SIGKILL, "The qpdf process stopped unexpectedly."},
    };
    for (const Case& c : cases) {
        // Accepted statuses are a set, not a range: with {0, 3}, status 3 passes and status 2
        // fails. SIGKILL without a requested stop is a failure, not a cancellation.
        const auto outcome = runTool(shellRun(c.script, c.accepted), realEngine(), {});
        EXPECT_EQ(outcome.exitStatus, c.status) << c.script;
        EXPECT_EQ(outcome.state.has_value(), c.kind.has_value()) << c.script;
        if (outcome.state && c.kind) {
            EXPECT_EQ(outcome.state->kind, *c.kind) << c.script;
            EXPECT_EQ(outcome.state->message, c.message) << c.script;
        }
    }
}

TEST(ToolRun, GivesTheAdapterStandardOutputWhenItReadsIt) {
    ToolRun run = shellRun("printf 'on stdout'; printf 'on stderr' >&2; exit 1");
    EXPECT_EQ(runTool(run, realEngine(), {}).state->message, "adapter says 1: on stderr");
    // For tools that print their errors on standard output. The adapter then gets both texts, the
    // error stream first, joined by a line break.
    run.errorSentenceReadsStandardOutput = true;
    EXPECT_EQ(runTool(run, realEngine(), {}).state->message, "adapter says 1: on stderr\non stdout");
}

TEST(ToolRun, AFloodingToolIsKeptToItsHeadAndTailWhichStillReachTheInterpreter) {
    // 100 MB of noise on standard error with the telling line first or last, as tools write it.
    const QString noise = "/usr/bin/yes 'convert: warning noise' | /usr/bin/head -c 100000000 >&2";
    const std::vector<std::pair<QString, QString>> cases = {
        {"echo 'magick: no decode delegate for this image format' >&2; " + noise + "; exit 1",
         "The installed ImageMagick can't read this format."},
        {noise + "; echo 'magick: no encode delegate for this image format' >&2; exit 1",
         "This format is not supported by the installed ImageMagick build."},
    };
    for (const auto& [script, sentence] : cases) {
        SCOPED_TRACE(script.toStdString());
        ToolRun run = shellRun(script);
        // The real ImageMagick interpreter takes the place of the marker sentence, to show that it
        // still recognizes the error in shortened output.
        run.errorSentence = imageMagickErrorMessage;
        const auto outcome = runTool(run, realEngine(), {});
        ASSERT_TRUE(outcome.state && outcome.process);
        EXPECT_EQ(outcome.state->message, sentence);
        // A run from runTool() is bounded to 256 KiB per stream without the test asking for it;
        // the 8 bytes leave room for the mark between head and tail.
        EXPECT_LE(outcome.process->stderrBytes.size(), 256 * 1024 + 8);
    }
}

TEST(ToolRun, ACrashWithoutAStopIsAFailureThatNamesTheSignal) {
    const auto outcome = runTool(shellRun("printf 'partial' >&2; kill -SEGV $$"), realEngine(), {});
    ASSERT_TRUE(outcome.state);
    ASSERT_EQ(outcome.state->kind, RunFileState::Kind::failed);
    const QStringList lines = outcome.state->technicalDetails.split('\n');
    // The number of lines is fixed, and later checks pick lines by index, so a line break inside
    // the arguments or output would matter here.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Tool: sh 11.3.0"); // the executable that ran, with the tool's version
    // After a signal this line takes the place of "Exit status".
    EXPECT_EQ(lines[1], "Signal: 11 (SIGSEGV)");
    EXPECT_EQ(lines[5], "stderr: partial");
}

// Runs the script and requests a stop once it printed "ready".
ToolRunResult runAndStopWhenReady(ToolRun run) {
    std::stop_source stop;
    run.outputHandler = [&stop](OutputStream, const QString& chunk) {
        if (chunk.contains("ready"))
            stop.request_stop();
    };
    return runTool(run, realEngine(), stop.get_token());
}

TEST(ToolRun, AStoppedFileIsCancelledWhateverTheToolDid) {
    // The second script needs "& wait": a shell runs a trap only after its foreground command
    // ends, but a signal interrupts wait at once.
    const std::vector<const char*> scripts = {
        "echo ready; exec /bin/sleep 30",                       // ended by SIGTERM
        "trap 'exit 0' TERM; echo ready; /bin/sleep 30 & wait", // exits 0 on the request
        "trap '' TERM; echo ready; /bin/sleep 30",              // ignores it: killed
    };
    for (const char* script : scripts) {
        const auto outcome = runAndStopWhenReady(shellRun(script));
        ASSERT_TRUE(outcome.state) << script;
        // The state is the same for the three endings. Even status 0, which is accepted, must not
        // count as success once a stop was requested, since the output may be incomplete.
        EXPECT_EQ(*outcome.state, RunFileState::cancelled()) << script;
    }

    std::stop_source before;
    before.request_stop();
    const auto neverStarted = runTool(shellRun("exit 0"), realEngine(), before.get_token());
    EXPECT_EQ(neverStarted.state, RunFileState::cancelled());
    // No process ran, so there is no status to report; -1 can't be mistaken for an exit code,
    // which is 0 or more.
    EXPECT_EQ(neverStarted.exitStatus, -1);
}

TEST(ToolRun, RunnerErrorsBecomeSentencesWithThePlainErrorForm) {
    const auto folder = QString::fromStdString(test::makeTempFolder().string());
    const QString garbage = folder + "/qpdf";
    {
        // The scope closes the file before it is launched, because Linux doesn't execute a file
        // that is open for writing.
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x7fnot a program\n");
    }
    ::chmod(QFile::encodeName(garbage).constData(), 0755);

    ToolRun missing = shellRun("");
    missing.invocation.executableURL = folder + "/opt/mozjpeg/bin/cjpeg";
    missing.toolName = "cjpeg";
    const auto notFound = runTool(missing, realEngine(), {});
    // The message is the sentence for the user, and the details give the error's kind with its
    // text in quotes. Just the file name appears, not the folders that led to it.
    EXPECT_EQ(notFound.state, RunFileState::failed("The cjpeg executable could not be found.",
                                                   "executableNotFound(\"cjpeg\")"));
    EXPECT_EQ(notFound.exitStatus, -1);

    ToolRun broken = shellRun("");
    // This file exists and is marked executable, so the launch itself is what fails. The message
    // uses the run's tool name and the details the system's reason.
    broken.invocation.executableURL = garbage;
    broken.invocation.arguments = {};
    const auto refused = runTool(broken, realEngine(), {});
    EXPECT_EQ(refused.state, RunFileState::failed("The qpdf process couldn't be started.",
                                                  "launchFailed(\"Exec format error\")"));
}

TEST(ToolRun, TechnicalDetailsShortenFFmpegFilePathsToo) {
    ExecutionEngine engine;
    const ToolInvocation invocation{"/usr/bin/ffmpeg",
                                    {"-i", "file:/home/someone/Private/clip.mov", "file:relative.mp4"},
                                    {},
                                    std::nullopt};
    const QStringList lines =
        technicalDetails(ProcessResult{}, invocation, "FFmpeg", ToolID::ffmpeg, engine).split('\n');
    ASSERT_EQ(lines.size(), 6);
    // The "file:" prefix stays and the path after it is cut to its last component, so the folders
    // "someone" and "Private" don't appear. A relative name is left as it is.
    EXPECT_EQ(lines[2], "Arguments: -i file:clip.mov file:relative.mp4");
}

TEST(ToolRun, TechnicalDetailsHaveSixLinesWithoutFolderNames) {
    ExecutionEngine engine;
    ProcessResult result;
    result.terminationStatus = 1;
    result.duration = std::chrono::duration<double>(1.249);
    result.stdoutBytes = "written";
    result.stderrBytes = QByteArray(5000, 'x');
    // The arguments cover the edge cases of shortening: a frame suffix that stays on the name, "/"
    // which has no last component and is kept, and a trailing slash that must not leave an empty
    // name.
    const ToolInvocation invocation{"/opt/homebrew/bin/magick",
                                    {"/Users/someone/Secret Folder/in.gif[0]", "-quality", "82",
                                     "/private/tmp/Quorvelle-1/artifact-1.jpg", "/", "/trailing/"},
                                    {},
                                    std::nullopt};
    const QStringList lines =
        technicalDetails(result, invocation, "magick", ToolID::imageMagick, engine).split('\n');
    ASSERT_EQ(lines.size(), 6);
    // The engine has no versions set, so the line says so instead of leaving the version out.
    EXPECT_EQ(lines[0], "Tool: magick unknown version");
    EXPECT_EQ(lines[1], "Exit status: 1");
    EXPECT_EQ(lines[2], "Arguments: in.gif[0] -quality 82 artifact-1.jpg / trailing");
    // 1.249 seconds is rounded to two decimals.
    EXPECT_EQ(lines[3], "Duration: 1.25s");
    EXPECT_EQ(lines[4], "stdout: written");
    // 5000 characters come in and the first 1200 are kept.
    EXPECT_EQ(lines[5], "stderr: " + QString(1200, 'x'));

    // Characters are counted as the user sees them: an accent with its letter is one.
    result.stderrBytes.clear();
    // Each round adds an e and a combining accent: 3 bytes, 2 UTF-16 units, one visible character.
    // Of the 1300, 1200 must stay, which is 2400 units; a cut by units would keep half as many.
    for (int i = 0; i < 1300; ++i)
        result.stderrBytes += "e\xcc\x81";
    const QString details = technicalDetails(result, invocation, "magick", ToolID::imageMagick, engine);
    EXPECT_EQ(details.section('\n', 5), "stderr: " + QString::fromUtf8("e\xcc\x81").repeated(1200));
}

// A name the cut would split goes whole, so the report's redaction, which replaces whole names,
// leaves no start of it; one that ends before the cut stays.
TEST(ToolRun, TheOutputsCutNeverSplitsAHandledName) {
    ExecutionEngine engine;
    ProcessResult result;
    result.terminationStatus = 1;
    const QString name = "/home/ann/Secret Trip/beach day.png";
    // The name is 35 characters long and starts at 1190, so it would run to 1225, past the cut at
    // 1200. The whole name goes and 1190 characters remain.
    result.stderrBytes = (QString(1190, 'x') + name + " is broken").toUtf8();
    const ToolInvocation invocation{"/usr/bin/magick", {}, {}, std::nullopt};
    const QString cut = technicalDetails(result, invocation, "magick", ToolID::imageMagick, engine,
                                         {"/home/ann/Secret Trip", name, "beach day.png"})
                            .section('\n', 5);
    EXPECT_EQ(cut, "stderr: " + QString(1190, 'x'));

    // Now the name ends at 45, well before the cut. It stays, and 1155 of the 1300 y's fill the
    // rest up to 1200.
    result.stderrBytes = (QString(10, 'x') + name + QString(1300, 'y')).toUtf8();
    EXPECT_EQ(
        technicalDetails(result, invocation, "magick", ToolID::imageMagick, engine, {name}).section('\n', 5),
        "stderr: " + QString(10, 'x') + name + QString(1200 - 10 - name.size(), 'y'));
}

TEST(ToolRun, ArtifactNamesCountUpPerFile) {
    const std::filesystem::path folder = "/tmp/Quorvelle-X";
    // The counter is passed by reference and raised by each call, so names stay distinct within a
    // file even when the extension changes. An empty extension leaves out the dot.
    int counter = 0;
    EXPECT_EQ(nextArtifactURL(counter, "png", folder), folder / "artifact-1.png");
    EXPECT_EQ(nextArtifactURL(counter, "", folder), folder / "artifact-2");
    EXPECT_EQ(nextArtifactURL(counter, "jpg", folder), folder / "artifact-3.jpg");
}

TEST(ToolRun, FFmpegProgressIsWeightedAndThrottled) {
    // The total is 10 seconds, so 5,000,000 µs is half of it. The weight 0.6 is the step's share
    // of the file's progress, which makes the first event 0.5 times 0.6, or 0.3.
    auto parser = FFmpegProgressParser::make(10.0);
    ASSERT_TRUE(parser);
    // One throttle serves the four chunks because it has to remember what was last reported.
    // 5,010,000 µs would be 0.3006, too close to 0.3 to be sent.
    ProgressThrottle throttle;
    std::vector<ExecutionEvent> events;
    const ExecutionEventHandler handler = [&events](const ExecutionEvent& event) { events.push_back(event); };
    const QUuid file = QUuid::createUuid();
    for (const char* chunk :
         {"out_time_us=5000000\n", "out_time_us=5010000\n", "progress=continue\n", "out_time_us=6000000\n"})
        forwardFFmpegProgress(chunk, *parser, throttle, handler, 0.6, file);
    // The second event comes from 6,000,000 µs: 0.6 of the duration times 0.6 is 0.36. The line
    // "progress=continue" adds no event of its own.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], ExecutionEvent::fileProgress(file, 0.3));
    EXPECT_EQ(events[1].fileID, file);
    EXPECT_DOUBLE_EQ(events[1].fraction, 0.36);
}

} // namespace
} // namespace quorvelle
