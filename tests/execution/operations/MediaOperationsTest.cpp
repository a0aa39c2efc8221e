/*
 * Converts short generated clips with the real ffmpeg and gifski and probes what is delivered.
 * Small builders make the steps, and the tests plan and run them on a source, then check the
 * state, the messages, the progress and the output. An animated GIF takes two steps, frames first
 * and the encode second, so its progress and failures are checked against that split. The last
 * test calls the engine's file function directly, because it has to request a stop from inside the
 * event callback.
 */
#include "OperationTestRun.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using Kind = RunFileState::Kind;
using test::describe;
using test::toQString;

ExecutionStep videoStep(VideoPreset preset, VideoMaxSize maxSize = VideoMaxSize::original,
                        bool keepAudio = true) {
    ConvertVideoParameters parameters;
    parameters.preset = preset;
    parameters.maxSize = maxSize;
    parameters.keepAudio = keepAudio;
    return ExecutionStep::convertVideo(parameters);
}

// The two steps a Convert Video step with the GIF preset contributes.
std::vector<ExecutionStep> gifSteps(std::int64_t frameRate, std::int64_t longSide) {
    ConvertVideoParameters parameters;
    parameters.preset = VideoPreset::gif;
    parameters.gifFrameRate = frameRate;
    parameters.gifLongSide = longSide;
    // Frame rate and long side go into both steps and must agree, since the encode works on the
    // frames the first step made. The quality is the default of the parameters.
    return {ExecutionStep::convertVideo(parameters),
            ExecutionStep::encodeGIF(GIFEncoding{parameters.gifQuality, frameRate, longSide})};
}

// Progress only climbs, each whole percent once, never past the weight.
void expectOrderlyProgress(const std::vector<double>& progress, double ceiling) {
    ASSERT_FALSE(progress.empty()) << "no progress was reported";
    // Starting at -1 lets a first report of 0 percent pass.
    int last = -1;
    for (const double value : progress) {
        SCOPED_TRACE(testing::Message() << "progress " << value);
        // Values are compared by whole percent: 0.504 and 0.509 both give 50, so the second would
        // fail as a repeat.
        const int percent = static_cast<int>(std::floor(value * 100));
        EXPECT_GT(percent, last);
        // The small allowance covers rounding when a step's progress is scaled by its weight.
        EXPECT_LE(value, ceiling + 1e-9);
        last = percent;
    }
}

class MediaOperationsTest : public test::OperationTestRun {
protected:
    void SetUp() override {
        OperationTestRun::SetUp();
        for (const char* tool : {"ffmpeg", "gifski"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }
};

TEST_F(MediaOperationsTest, VideoBecomesMP4WithLiveProgress) {
    // After the path come the length in seconds and whether the clip has pictures and sound.
    // Motion JPEG with PCM sound gives the converter real work to do.
    const fs::path clip =
        test::makeClip(sources / "clip.mov", 1.0, true, true, {"-c:v", "mjpeg", "-c:a", "pcm_s16le"});
    struct Case {
        ExecutionStep step;
        bool keepsAudio;
    };
    // The second case sets a size limit and drops the sound. The clip is far smaller than that
    // limit, so its size must stay the same: a limit never enlarges.
    const std::vector<Case> cases = {{videoStep(VideoPreset::webMP4), true},
                                     {videoStep(VideoPreset::smallerMP4, VideoMaxSize::sd, false), false}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        const QString name = QString("clip-%1.mp4").arg(index++);
        const auto outcome = run(plan(clip, name, {c.step}));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
        EXPECT_EQ(outcome.count(Kind::running), 1);
        const auto video = probeVideo(delivered(name));
        ASSERT_TRUE(video);
        EXPECT_EQ(video->pixelSize, (PixelSize{64, 48}));
        EXPECT_EQ(video->hasAudio, c.keepsAudio);
        expectOrderlyProgress(outcome.progress, 1.0);
        // With a single step its weight is the whole file, so the last report must be exactly 1.
        EXPECT_DOUBLE_EQ(outcome.progress.back(), 1.0);
    }
}

// A source cut short whose header still gives its full length (an MP4 or M4A with its index at the
// front) converts to what is left: the output is kept, and the result says part of it may be missing.
TEST_F(MediaOperationsTest, AnOutputFarShorterThanTheSourcesLengthIsKeptWithADamageNote) {
    // With faststart the index comes before the media data, so the cut copy still states the full
    // ten seconds.
    const fs::path whole =
        test::makeClip(sources / "whole.mp4", 10.0, true, true, {"-movflags", "+faststart"});
    const fs::path song = test::makeClip(sources / "song.m4a", 10.0, false, true, {"-movflags", "+faststart"});
    const auto cut = [&](const fs::path& file, const char* name) {
        QFile source(toQString(file));
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        // Keeps the first two fifths: of 1,000,000 bytes, 400,000. Multiplying before dividing
        // matters, as 2 / 5 alone is 0 in whole numbers.
        writeFile(sources / name, bytes.first(bytes.size() * 2 / 5));
        return sources / name;
    };
    ConvertAudioParameters toFLAC;
    toFLAC.format = AudioFormat::flac;
    const std::optional<QString> damaged = "The source is damaged; part of it may be missing.";
    struct Case {
        fs::path source;
        ExecutionStep step;
        const char* result;
        std::optional<QString> note;
    };
    // The uncut files go through the same steps as a control and must carry no note, so a note
    // given to every conversion would fail.
    const std::vector<Case> cases = {
        {cut(whole, "cut.mp4"), videoStep(VideoPreset::smallerMP4), "cut-smaller.mp4", damaged},
        {cut(song, "cut.m4a"), ExecutionStep::convertAudio(toFLAC), "cut.flac", damaged},
        {whole, videoStep(VideoPreset::smallerMP4), "whole-smaller.mp4", std::nullopt},
        {song, ExecutionStep::convertAudio(toFLAC), "song.flac", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        const PlannedFile file = plan(c.source, c.result, {c.step});
        // The cut files must still claim about ten seconds, or there would be no stated length for
        // the output to fall short of. A missing duration counts as 0 and fails here.
        ASSERT_NEAR(file.input.facts.duration.value_or(0), 10.0, 0.5);
        const auto outcome = run(file);
        ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
        EXPECT_EQ(outcome.state.note, c.note);
        EXPECT_TRUE(fs::exists(delivered(c.result)));
    }
}

TEST_F(MediaOperationsTest, AudioOnlyKeepsTheSoundAndFailsClearlyWithoutIt) {
    const fs::path clip = test::makeClip(sources / "talk.mp4");
    const auto kept = run(plan(clip, "talk.m4a", {videoStep(VideoPreset::audioOnly)}));
    ASSERT_EQ(kept.state.kind, Kind::completed) << describe(kept.state);
    EXPECT_TRUE(probeAudio(delivered("talk.m4a")));
    // No video may be found in the result, so the pictures were really dropped and not just hidden
    // behind an audio extension.
    EXPECT_FALSE(probeVideo(delivered("talk.m4a")));

    const fs::path silent = test::makeClip(sources / "silent.mp4", 1.0, true, false);
    const auto failed = run(plan(silent, "silent.m4a", {videoStep(VideoPreset::audioOnly)}));
    EXPECT_EQ(failed.state.kind, Kind::failed);
    // The message is a plain sentence; the command that failed is found only in the technical
    // details.
    EXPECT_EQ(failed.state.message, "This file has no sound to keep.");
    EXPECT_TRUE(failed.state.technicalDetails.startsWith("Tool: ffmpeg ")) << describe(failed.state);
    // The "file:" prefix stops ffmpeg from reading a name with a colon in it as a protocol.
    EXPECT_TRUE(failed.state.technicalDetails.contains("-i file:silent.mp4")) << describe(failed.state);
    EXPECT_FALSE(fs::exists(delivered("silent.m4a")));
}

TEST_F(MediaOperationsTest, AudioConvertsToEveryFormat) {
    const fs::path song = test::makeClip(sources / "song.wav", 1.0, false, true);
    for (const AudioFormat format : allAudioFormats) {
        SCOPED_TRACE(toRaw(format).toStdString());
        ConvertAudioParameters parameters;
        parameters.format = format;
        const QString name = "song." + fileExtension(format);
        const auto outcome = run(plan(song, name, {ExecutionStep::convertAudio(parameters)}));
        ASSERT_EQ(outcome.state.kind, Kind::completed)
            << toRaw(format).toStdString() << ": " << describe(outcome.state);
        const auto audio = probeAudio(delivered(name));
        ASSERT_TRUE(audio) << name.toStdString();
        ASSERT_TRUE(audio->duration);
        // Some encoders pad the sound at its start or end, so the length may differ by up to a
        // tenth of a second.
        EXPECT_NEAR(*audio->duration, 1.0, 0.1) << name.toStdString();
        EXPECT_FALSE(outcome.progress.empty()) << name.toStdString();
    }
}

TEST_F(MediaOperationsTest, ASourceNameThatIsNotUTF8IsReadThroughACopy) {
    const fs::path song = test::makeClip(sources / "song.wav", 2.0, false, true);
    // E9 followed by "t" is not valid UTF-8, so this name cannot pass through a QString and come
    // back unchanged.
    fs::rename(song, sources / std::string("chanson \xE9t\xE9.wav"));
    // A decoy with the name that results when the bad bytes are decoded to replacement characters.
    // It lasts 0.5 seconds and the real source 2, so the length of the output tells which one was
    // read.
    test::makeClip(sources / "chanson \uFFFDt\uFFFD.wav", 0.5, false, true);

    ConvertAudioParameters parameters;
    parameters.format = AudioFormat::flac;
    const auto outcome = run(plan(sources / std::string("chanson \xE9t\xE9.wav"), "chanson.flac",
                                  {ExecutionStep::convertAudio(parameters)}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
    const auto audio = probeAudio(delivered("chanson.flac"));
    ASSERT_TRUE(audio && audio->duration);
    EXPECT_NEAR(*audio->duration, 2.0, 0.1);
}

TEST_F(MediaOperationsTest, DamagedAudioIsNamedAsAnAudioFile) {
    // Cut off before its index, as an interrupted download leaves it.
    const fs::path broken = test::makeClip(sources / "broken.m4a", 1.0, false, true);
    // Here the index is left at its usual place at the end, so cutting the file in half loses it
    // and nothing can be decoded, unlike the cut files with a faststart index.
    fs::resize_file(broken, fs::file_size(broken) / 2);
    PlannedFile file = plan(broken, "broken.wav", {ExecutionStep::convertAudio({AudioFormat::wav, {}})});
    // Set by hand because the expected message speaks of an audio file.
    file.input.fileKind = FileKind::audio();
    const auto outcome = run(file);
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    EXPECT_EQ(outcome.state.message, "This audio file is damaged or isn't a format FFmpeg can read.")
        << describe(outcome.state);
}

TEST_F(MediaOperationsTest, GIFPresetMakesAnAnimatedGIFFromTheFrames) {
    const fs::path clip = test::makeClip(sources / "clip.mp4", 1.0, true, false);
    const auto outcome = run(plan(clip, "clip.gif", gifSteps(10, 33), ImageFormat::gif));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
    EXPECT_EQ(outcome.count(Kind::running), 2);
    const auto gif = probeImage(delivered("clip.gif"));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->format, ImageFormat::gif);
    // The 64 by 48 clip keeps its 4:3 shape, so a long side of 32 gives a height of 24.
    EXPECT_EQ(gif->pixelSize, (PixelSize{32, 24})); // the long side 33 is lowered to an even 32
    // One second at 10 frames a second gives about ten frames. More than five shows a real
    // animation without relying on the exact count.
    EXPECT_GT(gif->frameCount.value_or(0), 5);
    // The frames are the first 60 % of the file's work; the encode reports nothing.
    expectOrderlyProgress(outcome.progress, 0.6);
    EXPECT_DOUBLE_EQ(outcome.progress.back(), 0.6);
}

TEST_F(MediaOperationsTest, AOneFrameClipIsTooShortForAnAnimatedGIF) {
    // A tenth of a second at 10 frames a second yields a single frame.
    const fs::path clip = test::makeClip(sources / "blink.mp4", 0.1, true, false);
    const auto outcome = run(plan(clip, "blink.gif", gifSteps(10, 64), ImageFormat::gif));
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    EXPECT_EQ(outcome.state.message, "This video is too short for an animated GIF: it gives only one frame.")
        << describe(outcome.state);
    // The frames step succeeds with its one frame; it is the encode that refuses, so the details
    // name gifski.
    EXPECT_TRUE(outcome.state.technicalDetails.startsWith("Tool: gifski ")) << describe(outcome.state);
    EXPECT_FALSE(fs::exists(delivered("blink.gif")));
}

TEST_F(MediaOperationsTest, StoppingDuringFFmpegCancelsTheFile) {
    // Long enough that the stop always lands while ffmpeg runs.
    const fs::path clip = test::makeClip(sources / "long.mp4", 30.0, true, false);
    std::stop_source stop;
    std::vector<ExecutionEvent> seen;
    ExecutionEngine::FileStats stats;
    const PlannedFile file = plan(clip, "long-web.mp4", {videoStep(VideoPreset::smallerMP4)});
    // The exchange makes sure the stop is requested once, even if progress is reported from
    // another thread.
    std::atomic<bool> stopped = false;
    const RunFileState state = processFile(
        file, stats,
        [&](const ExecutionEvent& event) {
            // The first progress report proves that ffmpeg is already at work, so the stop hits a
            // running process and not one yet to start.
            if (event.kind == ExecutionEvent::Kind::fileProgress && !stopped.exchange(true))
                stop.request_stop();
        },
        engine, stop.get_token());
    // A stop must end as cancelled, not as a failure of the tool that was ended.
    EXPECT_EQ(state.kind, Kind::cancelled) << describe(state);
    EXPECT_FALSE(fs::exists(delivered("long-web.mp4")));
    // The work folder must be gone as soon as the call returns. The whole temporary folder is
    // searched, so no other work folder may exist there at this moment.
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"Quorvelle-*"}, QDir::AllEntries), QStringList());
}

} // namespace
} // namespace quorvelle
