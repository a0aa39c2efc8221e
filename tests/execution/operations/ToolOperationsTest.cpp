/*
 * Runs plans of a single tool step through the fixture's engine and checks how a file ends when
 * the tool can't do its work: no executable known, no prepared frames, or an exit status of 1.
 * Each test sets up the engine first, writes a placeholder source, builds a plan and hands it to
 * run(), whose outcome holds the final state, a count of the states passed through and the
 * progress reported. No real tool is launched: two tests fail before the running state, and the
 * third swaps the runner for a stub.
 */
#include "OperationTestRun.h"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using Kind = RunFileState::Kind;
using test::describe;

class ToolOperationsTest : public test::OperationTestRun {};

// Stands in for ffmpeg where the real one cannot be made to: error lines interleaved with an unfinished
// progress line.
class InterleavingRunner : public ProcessRunning {
public:
    // The two standard output chunks join to "out_time_us=250000" and "progress=continue". The
    // error chunk arrives between them and is shaped to complete the same line and add
    // "progress=end", so a parser fed from both streams would see an end that standard output
    // never reported.
    std::expected<ProcessResult, ProcessRunnerError> run(const ToolInvocation&, std::stop_token,
                                                         OutputHandler handler) override {
        if (handler) {
            handler(OutputStream::standardOutput, "frame=5\nout_time_us=25");
            handler(OutputStream::standardError, "0000\nprogress=end\n");
            handler(OutputStream::standardOutput, "0000\nprogress=continue\n");
        }
        // Status 1 makes the step fail, so the test needs no output file. The error bytes repeat
        // what the handler was given, as a real run's result would.
        ProcessResult result;
        result.terminationStatus = 1;
        result.stderrBytes = "0000\nprogress=end\n";
        return result;
    }
};

// The details name the Homebrew formula that would install the tool, or the tool itself where the
// system's package manager gets the tools.
TEST_F(ToolOperationsTest, AMissingToolNamesTheStepThatNeedsIt) {
    // With no executable known for any tool, each step below must fail on the lookup, whatever its
    // parameters.
    engine.toolExecutables.clear();
    ConvertVideoParameters gif;
    gif.preset = VideoPreset::gif;
    struct Case {
        ExecutionStep step;
        QString message;
        QString details;
        QString systemDetails;
    };
    const std::vector<Case> cases = {
        {ExecutionStep::stripMetadata({}, false), "ExifTool is not installed.",
         "Strip Metadata requires the exiftool formula.", "Strip Metadata requires ExifTool."},
        {ExecutionStep::optimizeJPEG({}), "jpegoptim is not installed.",
         "Optimize Image requires the jpegoptim formula.", "Optimize Image requires jpegoptim."},
        {ExecutionStep::optimizePNG({}), "oxipng is not installed.",
         "Optimize Image requires the oxipng formula.", "Optimize Image requires oxipng."},
        {ExecutionStep::rotatePDF({}), "qpdf is not installed.", "Rotate Pages requires the qpdf formula.",
         "Rotate Pages requires qpdf."},
        {ExecutionStep::compressPDF(), "qpdf is not installed.", "Compress PDF requires the qpdf formula.",
         "Compress PDF requires qpdf."},
        {ExecutionStep::pdfToText({}), "Poppler is not installed.",
         "PDF to Text requires the poppler formula.", "PDF to Text requires Poppler."},
        {ExecutionStep::convertVideo({}), "FFmpeg is not installed.",
         "Convert Video requires the ffmpeg formula.", "Convert Video requires FFmpeg."},
        {ExecutionStep::convertAudio({}), "FFmpeg is not installed.",
         "Convert Audio requires the ffmpeg formula.", "Convert Audio requires FFmpeg."},
        {ExecutionStep::encodeGIF({}), "gifski is not installed.",
         "Animated GIF requires the gifski formula.", "Animated GIF requires gifski."},
    };
    const fs::path source = sources / "any.dat";
    // The content doesn't matter, because the run must fail before a tool would read it.
    writeFile(source, "bytes");
    for (const bool fromHomebrew : {true, false}) {
        // Changes the details alone: the message is the same for both values, while the details
        // switch between the formula name and the tool's display name, such as "poppler" and
        // "Poppler".
        engine.toolsFromHomebrew = fromHomebrew;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.details.toStdString());
            const auto outcome = run(plan(source, "out.dat", {c.step}));
            EXPECT_EQ(outcome.state.kind, Kind::failed);
            EXPECT_EQ(outcome.state.message, c.message);
            EXPECT_EQ(outcome.state.technicalDetails, fromHomebrew ? c.details : c.systemDetails);
            // The lookup has to come before the step is announced, so a file that can't be
            // processed is not shown as running first.
            EXPECT_EQ(outcome.count(Kind::running), 0) << c.message.toStdString();
        }
    }
}

TEST_F(ToolOperationsTest, GifskiNeverEncodesWithoutPreparedFrames) {
    // An entry is needed to get past the missing-tool check. As the path doesn't exist, an
    // attempted launch would end in a different error from the one expected here.
    engine.toolExecutables[ToolID::gifski] = "/nonexistent/gifski";
    const fs::path source = sources / "clip.mp4";
    writeFile(source, "bytes");
    const auto outcome = run(plan(source, "clip.gif", {ExecutionStep::encodeGIF({})}));
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    EXPECT_EQ(outcome.state.message, "Internal staging error.");
    EXPECT_EQ(outcome.state.technicalDetails, "GIF encode had no prepared frames.");
    EXPECT_EQ(outcome.count(Kind::running), 0);
}

TEST_F(ToolOperationsTest, FFmpegProgressIsReadFromStandardOutputAlone) {
    engine.runner = std::make_shared<InterleavingRunner>();
    // The stub ignores the path, but without an entry the step would fail as a missing tool and
    // the runner would not be called.
    engine.toolExecutables[ToolID::ffmpeg] = "/stand-in/ffmpeg";
    const fs::path source = sources / "clip.mp4";
    writeFile(source, "bytes");
    PlannedFile file = plan(source, "clip web.mp4", {ExecutionStep::convertVideo({})});
    // Progress is a fraction of the input's duration, so the plan has to carry one for the time
    // line to become a number.
    file.input.facts.duration = 1.0;
    const auto outcome = run(file);
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    // 250000 µs of one second; the error stream neither finishes that line nor reports the end.
    EXPECT_EQ(outcome.progress, std::vector<double>{0.25});
}

} // namespace
} // namespace quorvelle
