/*
 * Runs the audio and video conversion steps on hand-built file states and compares the whole
 * predicted outcome: the new state, the warnings and the execution steps, or the skip reason and
 * its kind. No media is read; small builders supply a state for the input and a context that
 * describes the original file. A step's output state can be fed to another step, which is how the
 * tests model a pipeline. The context still names the original file then, so a step can tell a
 * wrong input from one that an earlier step changed.
 */
#include "core/steps/ConvertAudioStep.h"
#include "core/steps/ConvertVideoStep.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using Kind = ActionSkip::Kind;

// The extension is that of the original file and stays fixed through a pipeline, unlike the
// extension in the state, which a conversion replaces.
PreviewContext contextFor(const QString& extension) {
    PreviewContext context;
    context.original.stem = "clip";
    context.original.fileExtension = extension;
    return context;
}

// Sound has three values here: present, absent, and unknown when hasAudio is empty. The byte count
// is set so that a test notices when a step fails to clear it.
VirtualFileState video(std::optional<bool> hasAudio = true,
                       std::optional<PixelSize> size = PixelSize{1920, 1080}, bool predictable = true) {
    VirtualFileState state;
    state.stem = "clip";
    state.fileExtension = "mov";
    state.video = VideoState{180.0, hasAudio, std::nullopt, predictable};
    state.pixelSize = size;
    state.exactByteCount = 9'000'000;
    state.orientationNormalized = false;
    return state;
}

// An empty duration stands for a length that could not be determined.
VirtualFileState audioFile(std::optional<double> duration) {
    VirtualFileState state;
    state.stem = "song";
    state.fileExtension = "wav";
    state.audio = AudioState{duration};
    state.exactByteCount = 1000;
    return state;
}

VirtualFileState image() {
    VirtualFileState state;
    state.stem = "photo";
    state.fileExtension = "jpg";
    state.format = ImageFormat::jpeg;
    return state;
}

// The GIF fields keep their defaults, which is why the GIF rows further down expect a long side of
// 640.
ConvertVideoParameters videoParameters(VideoPreset preset, VideoMaxSize maxSize = VideoMaxSize::original,
                                       bool keepAudio = true) {
    ConvertVideoParameters parameters;
    parameters.preset = preset;
    parameters.maxSize = maxSize;
    parameters.keepAudio = keepAudio;
    return parameters;
}

// The kind separates two refusals: a file of the wrong type is unsupportedInput, while a video
// known to have no sound is the right type and reports a problem.
TEST(ConvertAudioStep, Skips) {
    const ConvertAudioParameters mp3;
    EXPECT_EQ(
        ConvertAudioStep::apply(mp3, image(), contextFor("jpg")),
        ActionOutcome::skipped("Convert Audio works on audio and video files.", Kind::unsupportedInput));
    VirtualFileState pdf;
    pdf.pdf = PDFState{};
    EXPECT_EQ(
        ConvertAudioStep::apply(mp3, pdf, contextFor("pdf")),
        ActionOutcome::skipped("Convert Audio works on audio and video files.", Kind::unsupportedInput));
    EXPECT_EQ(ConvertAudioStep::apply(mp3, video(false), contextFor("mov")),
              ActionOutcome::skipped("This video has no sound to convert.", Kind::problem));
}

TEST(ConvertAudioStep, TheFileBecomesAudio) {
    const ConvertAudioParameters aac{AudioFormat::aac, AudioQuality::high};
    // Unknown sound is treated like present sound; the step refuses a video only when the sound is
    // known to be missing.
    for (const std::optional<bool> hasAudio : {std::optional<bool>(true), std::optional<bool>()}) {
        SCOPED_TRACE(testing::PrintToString(hasAudio));
        // Starting from an empty state makes the comparison fail if the video part, the pixel size
        // or the old byte count survives the conversion.
        VirtualFileState expected;
        expected.stem = "clip";
        expected.fileExtension = "m4a";
        expected.audio = AudioState{180.0};
        expected.orientationNormalized = false;
        EXPECT_EQ(ConvertAudioStep::apply(aac, video(hasAudio), contextFor("mov")),
                  ActionOutcome::applied(expected, {}, {ExecutionStep::convertAudio(aac)}));
    }
    // Same format again is no skip; an unknown duration stays unknown.
    const ConvertAudioParameters wav{AudioFormat::wav, AudioQuality::standard};
    VirtualFileState expected = audioFile(std::nullopt);
    // A conversion to the same format still writes a new file, so the 1000 bytes of the input no
    // longer hold.
    expected.exactByteCount.reset();
    EXPECT_EQ(ConvertAudioStep::apply(wav, audioFile(std::nullopt), contextFor("wav")),
              ActionOutcome::applied(expected, {}, {ExecutionStep::convertAudio(wav)}));
}

TEST(ConvertVideoStep, Skips) {
    const ConvertVideoParameters web;
    EXPECT_EQ(ConvertVideoStep::apply(web, image(), contextFor("jpg")),
              ActionOutcome::skipped("Convert Video works on video files.", Kind::unsupportedInput));
    EXPECT_EQ(ConvertVideoStep::apply(web, audioFile(3.0), contextFor("wav")),
              ActionOutcome::skipped("Convert Video works on video files.", Kind::unsupportedInput));
    // A MOV file an earlier conversion made into sound or a GIF.
    for (VideoPreset earlier : {VideoPreset::audioOnly, VideoPreset::gif}) {
        SCOPED_TRACE(toRaw(earlier).toStdString());
        // The resulting state has no video part, yet the context still names a MOV original. That
        // is why the second conversion reports a problem, where a plain image or audio file gets
        // unsupportedInput. The upper-case extension shows that case does not matter.
        const ActionOutcome first =
            ConvertVideoStep::apply(videoParameters(earlier), video(), contextFor("MOV"));
        // asApplied() is dereferenced next, so the test has to stop here if the first conversion
        // was skipped.
        ASSERT_TRUE(first.isApplied());
        EXPECT_EQ(ConvertVideoStep::apply(web, first.asApplied()->state, contextFor("MOV")),
                  ActionOutcome::skipped("This file is no longer a video at this step.", Kind::problem));
    }
    EXPECT_EQ(
        ConvertVideoStep::apply(videoParameters(VideoPreset::audioOnly), video(false), contextFor("mov")),
        ActionOutcome::skipped("This video has no sound to keep.", Kind::problem));
}

// HD turns 1920x1080 into 1280x720, and an original of 1921x1081 drops to the even 1920x1080. A
// width of 0 allows no prediction: the output size stays empty and the predictable flag turns
// false. A GIF with the default long side of 640 gets a height of 1080 * 640 / 1920 = 360, and
// stores its size in the state itself because it counts as an image.
TEST(ConvertVideoStep, Predictions) {
    const struct {
        const char* label;
        ConvertVideoParameters parameters;
        VirtualFileState input;
        // Empty when the output is no longer a video, as for sound only and GIF.
        std::optional<VideoState> video;
        std::optional<AudioState> audio;
        QString extension;
        std::optional<ImageFormat> format;
        std::optional<PixelSize> pixelSize;
    } cases[] = {
        {"smaller MP4 at 720p", videoParameters(VideoPreset::smallerMP4, VideoMaxSize::hd), video(),
         VideoState{180.0, true, PixelSize{1280, 720}, true}, std::nullopt, "mp4", std::nullopt,
         std::nullopt},
        {"original size made even", videoParameters(VideoPreset::webMP4), video(true, PixelSize{1921, 1081}),
         VideoState{180.0, true, PixelSize{1920, 1080}, true}, std::nullopt, "mp4", std::nullopt,
         std::nullopt},
        {"size not predictable", videoParameters(VideoPreset::webMP4, VideoMaxSize::hd),
         video(true, PixelSize{1920, 1080}, false), VideoState{180.0, true, std::nullopt, false},
         std::nullopt, "mp4", std::nullopt, std::nullopt},
        {"zero size predicts nothing", videoParameters(VideoPreset::webMP4, VideoMaxSize::sd),
         video(true, PixelSize{0, 1080}), VideoState{180.0, true, std::nullopt, false}, std::nullopt, "mp4",
         std::nullopt, std::nullopt},
        {"sound dropped", videoParameters(VideoPreset::webMP4, VideoMaxSize::original, false),
         video(std::nullopt), VideoState{180.0, false, PixelSize{1920, 1080}, true}, std::nullopt, "mp4",
         std::nullopt, std::nullopt},
        {"sound only, unknown sound", videoParameters(VideoPreset::audioOnly, VideoMaxSize::hd),
         video(std::nullopt), std::nullopt, AudioState{180.0}, "m4a", std::nullopt, std::nullopt},
        {"GIF", videoParameters(VideoPreset::gif, VideoMaxSize::hd), video(), std::nullopt, std::nullopt,
         "gif", ImageFormat::gif, PixelSize{640, 360}},
        {"GIF of unknown size", videoParameters(VideoPreset::gif), video(true, std::nullopt), std::nullopt,
         std::nullopt, "gif", ImageFormat::gif, std::nullopt},
    };
    for (const auto& c : cases) {
        const ActionOutcome outcome = ConvertVideoStep::apply(c.parameters, c.input, contextFor("mov"));
        ASSERT_TRUE(outcome.isApplied()) << c.label;
        const auto& applied = *outcome.asApplied();
        // The byte count is left empty on purpose, since each of these conversions must drop the
        // 9,000,000 bytes of the input.
        VirtualFileState expected;
        expected.stem = "clip";
        expected.orientationNormalized = false;
        expected.fileExtension = c.extension;
        expected.format = c.format;
        expected.video = c.video;
        expected.audio = c.audio;
        expected.pixelSize = c.pixelSize;
        EXPECT_EQ(applied.state, expected) << c.label;
        EXPECT_TRUE(applied.warnings.empty()) << c.label;
        // Just the first step is compared, because a GIF conversion adds a second one, which the
        // next test checks in full.
        EXPECT_EQ(applied.steps.front(), ExecutionStep::convertVideo(c.parameters)) << c.label;
    }
}

// The conversion step carries the parameters as given, while the encoding step carries the bounded
// ones: frame rate 0 becomes 1 and long side 1001 becomes 1000. Quality 3 passes through unchanged
// at this point.
TEST(ConvertVideoStep, GIFCarriesTheBoundedEncoding) {
    ConvertVideoParameters gif = videoParameters(VideoPreset::gif);
    gif.gifQuality = 3;
    gif.gifFrameRate = 0;
    gif.gifLongSide = 1001;
    const ActionOutcome outcome = ConvertVideoStep::apply(gif, video(), contextFor("mp4"));
    ASSERT_TRUE(outcome.isApplied());
    EXPECT_EQ(outcome.asApplied()->steps,
              (std::vector<ExecutionStep>{ExecutionStep::convertVideo(gif),
                                          ExecutionStep::encodeGIF({3, 1, 1000})}));
    // The height follows from the bounded long side: 1080 * 1000 / 1920 = 562.5, which ends as the
    // even 562.
    EXPECT_EQ(outcome.asApplied()->state.pixelSize, (PixelSize{1000, 562}));
}

} // namespace
} // namespace quorvelle
