/*
 * Checks how video and audio settings become FFmpeg arguments, how FFmpeg's errors become
 * sentences, and that both hold for the real tool. The first tests compare argument lists and
 * sentences without starting a process; the fixture then runs the same lists on short generated
 * clips. A GIF takes two stages, with FFmpeg writing numbered PNG frames into a folder that must
 * already exist and gifski joining them. The last test ties the size of those frames to the size
 * predicted for them.
 */
#include "execution/adapters/FFmpegJob.h"

#include "core/steps/VideoScaledSize.h"
#include "execution/adapters/GifskiAdapter.h"
#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// Common start of every argument list compared here. "-n" makes FFmpeg refuse an existing output,
// and "-nostdin" stops it from waiting for a key press. The protocol list stands before "-i"
// because it applies to the input, which it limits to local files. Progress goes to standard
// output, so standard error holds only the messages that ffmpegErrorMessage reads.
const QStringList prefix = {
    "-hide_banner", "-nostdin",       "-n",        "-loglevel", "error",   "-protocol_whitelist", "file",
    "-i",           "file:/in/a.mov", "-progress", "pipe:1",    "-nostats"};

// The frame rate and long side matter to the GIF preset alone; no other expected list shows a
// trace of them.
ConvertVideoParameters video(VideoPreset preset, VideoMaxSize maxSize = VideoMaxSize::original,
                             bool keepAudio = true, std::int64_t frameRate = 12,
                             std::int64_t longSide = 640) {
    ConvertVideoParameters parameters;
    parameters.preset = preset;
    parameters.maxSize = maxSize;
    parameters.keepAudio = keepAudio;
    parameters.gifFrameRate = frameRate;
    parameters.gifLongSide = longSide;
    return parameters;
}

ConvertAudioParameters audio(AudioFormat format, AudioQuality quality = AudioQuality::standard) {
    return {format, quality};
}

TEST(FFmpegJob, VideoArguments) {
    // The bound applies to both sides, so one filter serves wide and tall videos. For 1920 x 1080
    // the box is 1280 x 1080, and keeping the ratio inside it gives 1280 x 720. A 640 x 480 video
    // is not enlarged. Sides must be even because yuv420p stores colour at half the width and
    // height.
    const QString fit1280 =
        "scale='min(iw,1280)':'min(ih,1280)':force_original_aspect_ratio=decrease:force_divisible_by=2";
    // The "?" in "0:a:0?" lets a video without sound pass, while audio only maps "0:a:0" and so
    // fails without a track. At original size an odd side still loses a pixel: 333 becomes 332.
    // GIF settings are brought into range: a rate of 0 becomes 1 and 60 becomes 50, while a long
    // side of 1001 becomes 1000 and 5000 becomes 1920. The GIF rows ignore the maximum size and
    // the sound flag, and treat the output path as a folder.
    const struct {
        const char* label;
        ConvertVideoParameters parameters;
        QStringList expected;
    } cases[] = {
        {"web MP4 with sound at 720p",
         video(VideoPreset::webMP4, VideoMaxSize::hd),
         {"-map",      "0:v:0",      "-map",   "0:a:0?", "-vf",  fit1280,    "-c:v",
          "libx264",   "-preset",    "medium", "-crf",   "23",   "-pix_fmt", "yuv420p",
          "-movflags", "+faststart", "-c:a",   "aac",    "-b:a", "128k",     "file:/out/b.mp4"}},
        {"smaller MP4 without sound at original size",
         video(VideoPreset::smallerMP4, VideoMaxSize::original, false),
         {"-map", "0:v:0", "-vf", "scale='trunc(iw/2)*2':'trunc(ih/2)*2'", "-c:v", "libx264", "-preset",
          "slow", "-crf", "28", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-an", "file:/out/b.mp4"}},
        {"smaller MP4 with sound",
         video(VideoPreset::smallerMP4, VideoMaxSize::sd),
         {"-map",
          "0:v:0",
          "-map",
          "0:a:0?",
          "-vf",
          "scale='min(iw,854)':'min(ih,854)':force_original_aspect_ratio=decrease:force_divisible_by=2",
          "-c:v",
          "libx264",
          "-preset",
          "slow",
          "-crf",
          "28",
          "-pix_fmt",
          "yuv420p",
          "-movflags",
          "+faststart",
          "-c:a",
          "aac",
          "-b:a",
          "96k",
          "file:/out/b.mp4"}},
        {"audio only ignores size and sound settings",
         video(VideoPreset::audioOnly, VideoMaxSize::hd, false),
         {"-map", "0:a:0", "-vn", "-c:a", "aac", "-b:a", "192k", "file:/out/b.mp4"}},
        {"GIF frames, bounds raised",
         video(VideoPreset::gif, VideoMaxSize::hd, true, 0, 1001),
         {"-map", "0:v:0", "-an", "-vf",
          "fps=1,scale='min(iw,1000)':'min(ih,1000)':force_original_aspect_ratio=decrease:force_divisible_by="
          "2"
          ":flags=lanczos",
          "-c:v", "png", "-pix_fmt", "rgb24", "-f", "image2", "file:/out/b.mp4/frame-%06d.png"}},
        {"GIF frames, bounds lowered",
         video(VideoPreset::gif, VideoMaxSize::original, false, 60, 5000),
         {"-map", "0:v:0", "-an", "-vf",
          "fps=50,scale='min(iw,1920)':'min(ih,1920)':force_original_aspect_ratio=decrease:force_divisible_"
          "by=2"
          ":flags=lanczos",
          "-c:v", "png", "-pix_fmt", "rgb24", "-f", "image2", "file:/out/b.mp4/frame-%06d.png"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FFmpegJob::videoArguments("/in/a.mov", "/out/b.mp4", c.parameters), prefix + c.expected)
            << c.label;

    // The frames pattern is the only "%" the image sequence writer may see.
    EXPECT_EQ(FFmpegJob::videoArguments("/in/a.mov", "/w/100%d/", video(VideoPreset::gif)).last(),
              "file:/w/100%%d/frame-%06d.png");
}

TEST(FFmpegJob, AudioArgumentsAndExtensions) {
    // Quality sets the bit rate of the lossy formats only. WAV and FLAC get no "-b:a", so high
    // quality changes nothing for WAV.
    const struct {
        ConvertAudioParameters parameters;
        QStringList codec;
        QString extension;
    } cases[] = {
        {audio(AudioFormat::mp3, AudioQuality::smaller), {"-c:a", "libmp3lame", "-b:a", "128k"}, "mp3"},
        {audio(AudioFormat::aac, AudioQuality::high), {"-c:a", "aac", "-b:a", "256k"}, "m4a"},
        {audio(AudioFormat::wav, AudioQuality::high), {"-c:a", "pcm_s16le"}, "wav"},
        {audio(AudioFormat::flac), {"-c:a", "flac"}, "flac"},
        {audio(AudioFormat::opus, AudioQuality::high), {"-c:a", "libopus", "-b:a", "160k"}, "opus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension.toStdString());
        const QStringList expected =
            prefix + QStringList{"-map", "0:a:0", "-vn"} + c.codec + QStringList{"file:/o"};
        EXPECT_EQ(FFmpegJob::audioArguments("/in/a.mov", "/o", c.parameters), expected)
            << c.extension.toStdString();
        // The arguments name no container, so FFmpeg picks one from the output's extension. Codec
        // and extension must therefore agree, as AAC does with "m4a".
        EXPECT_EQ(FFmpegJob{c.parameters}.outputExtension(), c.extension);
    }
    // For a GIF the extension names the folder of frames that gifski reads later, not a finished
    // file.
    const std::pair<VideoPreset, const char*> videoExtensions[] = {{VideoPreset::webMP4, "mp4"},
                                                                   {VideoPreset::smallerMP4, "mp4"},
                                                                   {VideoPreset::audioOnly, "m4a"},
                                                                   {VideoPreset::gif, "frames"}};
    for (const auto& [preset, extension] : videoExtensions) {
        SCOPED_TRACE(toRaw(preset).toStdString());
        EXPECT_EQ(FFmpegJob{video(preset)}.outputExtension(), extension);
    }
}

TEST(FFmpegJob, ErrorSentences) {
    // Phrases match in any letter case, as the first row shows, and their order counts: a missing
    // encoder is reported even when "Permission denied" follows it. The flag for an audio source
    // changes the wording, not which phrase matches. Status 187 appears only where nothing
    // matched, which shows that the number passed in is the one printed.
    const struct {
        const char* standardError;
        bool sourceIsAudio;
        QString expected;
    } cases[] = {
        {"Stream map '0:A:0' MATCHES NO STREAMS.", false, "This file has no sound to keep."},
        {"Stream map '0:v:0' matches no streams.", true, "This file has no video picture."},
        {"x.m4a: moov atom not found", true, "This audio file is damaged or isn't a format FFmpeg can read."},
        {"Invalid data found when processing input", false,
         "This video is damaged or isn't a format FFmpeg can read."},
        {"[mp3 @ 0x5] Failed to read frame size: Could not seek to 1026.\nfile:a.mp3: Invalid argument", true,
         "Couldn't read this audio file. It may be damaged or incomplete."},
        {"Cannot determine format of input stream 0:0 after EOF", true,
         "Couldn't read this audio file. It may be damaged or incomplete."},
        {"file:a.ogg: End of file", false, "Couldn't read this video. It may be damaged or incomplete."},
        {"Unknown encoder 'libx264'\nout.mp4: Permission denied", false,
         "This FFmpeg build is missing an encoder Quorvelle needs."},
        {"av_interleaved_write_frame(): No space left on device", false, "The disk is full."},
        {"in.wav: Permission denied", true, "FFmpeg could not read the audio file or write the staged file."},
        {"in.mov: Permission denied", false, "FFmpeg could not read the video or write the staged file."},
        {"something else", false, "FFmpeg exited unexpectedly (status 187)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ffmpegErrorMessage(187, c.standardError, c.sourceIsAudio), c.expected) << c.standardError;
}

// The real tools on real clips, through the same runner a run uses.
class FFmpegOnClips : public ::testing::Test {
protected:
    // Creates two one-second clips for each test, so a test may write into the folder without
    // affecting the next.
    void SetUp() override {
        QUORVELLE_REQUIRE_TOOL("ffmpeg");
        folder = test::makeTempFolder();
        // A name that starts with "-" and one that looks like a URL: "file:" keeps both plain paths.
        clip = test::makeClip(folder / "-clip http:x.mp4", 1.0);
        // The last argument leaves the sound out. The cases about missing sound depend on this.
        silent = test::makeClip(folder / "silent.mp4", 1.0, true, false);
    }

    // Uses EXPECT because ASSERT cannot leave a function that returns a value. If the process
    // could not be run, callers get a default result. A default stop token can never ask for a
    // stop, so the runner is not cancelled from here.
    ProcessResult run(const QString& tool, const QStringList& arguments) {
        ToolInvocation invocation{test::toolPath(tool), arguments, ToolInvocation::defaultEnvironment(), {}};
        auto result = runner.run(invocation, std::stop_token());
        EXPECT_TRUE(result.has_value());
        return result.value_or(ProcessResult{});
    }

    ProcessRunner runner;
    fs::path folder, clip, silent;
};

TEST_F(FFmpegOnClips, EveryJobWritesItsOutput) {
    std::vector<FFmpegJob> jobs;
    // Three presets, each with and without sound, give six jobs. Audio only appears with the sound
    // flag off as well and must still write its output.
    for (VideoPreset preset : {VideoPreset::webMP4, VideoPreset::smallerMP4, VideoPreset::audioOnly})
        for (bool keepAudio : {true, false})
            jobs.push_back({video(preset, VideoMaxSize::sd, keepAudio)});
    for (AudioFormat format : allAudioFormats)
        jobs.push_back({audio(format, AudioQuality::high)});

    // Gives each output its own name. Two jobs share extensions such as "mp4", and "-n" would make
    // the second one fail on a name already used.
    int index = 0;
    for (const FFmpegJob& job : jobs) {
        const fs::path output =
            folder / ("out " + std::to_string(++index) + "." + job.outputExtension().toStdString());
        const ProcessResult result =
            run("ffmpeg", job.arguments(test::toQString(clip), test::toQString(output)));
        EXPECT_EQ(result.terminationStatus, 0) << index << result.stderrText().toStdString();
        // file_size throws for a missing file, so existence is asked first and a missing file
        // counts as 0. The lower limit also rejects an output that holds hardly more than headers.
        EXPECT_GT(fs::exists(output) ? fs::file_size(output) : 0, 1000u) << index;
        // FFmpeg writes this line to the "-progress" target when it finishes, so finding it shows
        // that progress really arrives on standard output.
        EXPECT_TRUE(result.stdoutText().contains("progress=end")) << index;
    }

    // A video without sound still converts when the sound is kept: its audio map is optional.
    const fs::path fromSilent = folder / "from silent.mp4";
    EXPECT_EQ(run("ffmpeg", FFmpegJob::videoArguments(test::toQString(silent), test::toQString(fromSilent),
                                                      video(VideoPreset::webMP4)))
                  .terminationStatus,
              0);
}

TEST_F(FFmpegOnClips, RealFailuresGetTheirSentences) {
    const fs::path damaged = folder / "damaged.mp4";
    QFile file(test::toQString(damaged));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 equal bytes have no structure FFmpeg could recognise, which gives the "Invalid data"
    // kind of failure. The empty MP3 below fails differently and gets the other sentence.
    file.write(QByteArray(4096, 'x'));
    file.close();
    const fs::path existing = folder / "existing.mp4";
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving 0 bytes.
    QFile(test::toQString(existing)).open(QIODevice::WriteOnly);
    const fs::path empty = folder / "empty.mp3";
    QFile(test::toQString(empty)).open(QIODevice::WriteOnly);

    // In each row a single thing is wrong. The silent clip is fine except for its sound, and
    // "never overwrites" pairs a good clip with an existing output, so only "-n" can stop it. That
    // refusal matches no phrase and ends in the status sentence.
    const struct {
        const char* label;
        fs::path input;
        fs::path output;
        FFmpegJob job;
        bool sourceIsAudio;
        QString expected;
    } cases[] = {
        {"no sound",
         silent,
         folder / "a.m4a",
         {video(VideoPreset::audioOnly)},
         false,
         "This file has no sound to keep."},
        {"no sound to convert",
         silent,
         folder / "a.mp3",
         {audio(AudioFormat::mp3)},
         false,
         "This file has no sound to keep."},
        {"damaged",
         damaged,
         folder / "b.mp4",
         {video(VideoPreset::webMP4)},
         false,
         "This video is damaged or isn't a format FFmpeg can read."},
        {"empty MP3",
         empty,
         folder / "c.m4a",
         {audio(AudioFormat::aac)},
         true,
         "Couldn't read this audio file. It may be damaged or incomplete."},
        {"never overwrites",
         clip,
         existing,
         {video(VideoPreset::webMP4)},
         false,
         "FFmpeg exited unexpectedly (status 1)."},
    };
    for (const auto& c : cases) {
        const ProcessResult result =
            run("ffmpeg", c.job.arguments(test::toQString(c.input), test::toQString(c.output)));
        EXPECT_NE(result.terminationStatus, 0) << c.label;
        EXPECT_EQ(ffmpegErrorMessage(result.terminationStatus, result.stderrText(), c.sourceIsAudio),
                  c.expected)
            << c.label << ": " << result.stderrText().toStdString();
    }
    // Still 0 bytes, so the refused run did not touch the file that was there.
    EXPECT_EQ(fs::file_size(existing), 0u);
}

TEST_F(FFmpegOnClips, AnimatedGIFFromPNGFrames) {
    QUORVELLE_REQUIRE_TOOL("gifski");
    const ConvertVideoParameters parameters = video(VideoPreset::gif, VideoMaxSize::original, true, 12, 32);
    // The "%d" in the folder name would be read as a frame number by FFmpeg's image writer if it
    // were not doubled in the arguments.
    const fs::path frames = folder / "artifact 1%d.frames";
    // Must come before the FFmpeg run, because the image writer does not create folders.
    ASSERT_TRUE(GIFFrames::createFolder(frames));
    const ProcessResult extract =
        run("ffmpeg", FFmpegJob::videoArguments(test::toQString(clip), test::toQString(frames), parameters));
    ASSERT_EQ(extract.terminationStatus, 0) << extract.stderrText().toStdString();
    const QStringList frameFiles = GIFFrames::frameFiles(frames);
    // One second at 12 frames per second gives about 12 frames. One more or less is allowed for
    // rounding at the clip's ends.
    EXPECT_GE(frameFiles.size(), 11);
    EXPECT_LE(frameFiles.size(), 13);

    const fs::path gif = folder / "out.gif";
    // Repeats the rate of 12 and the long side of 32 used for the frames. A different rate here
    // would play the same frames faster or slower.
    const ToolInvocation encode =
        gifskiInvocation(test::toolPath("gifski"), frames, test::toQString(gif), GIFEncoding{0.9, 12, 32});
    auto result = runner.run(encode, std::stop_token());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->terminationStatus, 0) << result->stderrText().toStdString();
    QFile output(test::toQString(gif));
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    // The first six bytes of a GIF name its version, and animation needs 89a.
    EXPECT_EQ(output.read(6), "GIF89a");

    // One frame is no animation; gifski says so and the sentence tells the user.
    const fs::path single = folder / "single.frames";
    ASSERT_TRUE(GIFFrames::createFolder(single));
    // The copy is named as number 1 of the frame pattern, so the folder looks like the result of a
    // very short video.
    fs::copy_file(frames / frameFiles.first().toStdString(), single / "frame-000001.png");
    result = runner.run(gifskiInvocation(test::toolPath("gifski"), single,
                                         test::toQString(folder / "one.gif"), GIFEncoding{}),
                        std::stop_token());
    ASSERT_TRUE(result);
    EXPECT_EQ(gifskiErrorMessage(result->terminationStatus, result->stderrText()),
              "This video is too short for an animated GIF: it gives only one frame.");
}

// The size a GIF is predicted to have is the size FFmpeg's frames really have, or verification would
// fail a good GIF.
TEST_F(FFmpegOnClips, GIFFramesHaveThePredictedSize) {
    // Reads the size straight from the PNG header, independent of the code under test. An
    // unreadable or short file gives a default size.
    const auto pngSize = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return PixelSize{};
        // After 8 signature bytes and 8 bytes of chunk length and type come the width at offset 16
        // and the height at 20, four bytes each, so 24 bytes are enough.
        const QByteArray header = file.read(24);
        const auto bigEndian = [&](int offset) {
            // The bytes 00 00 05 00 give 5 * 256 = 1280. The uchar casts keep a byte such as 200
            // from turning negative where char is signed, and the wider type keeps the top byte's
            // shift from overflowing an int.
            return (std::int64_t(uchar(header[offset])) << 24) | (uchar(header[offset + 1]) << 16) |
                   (uchar(header[offset + 2]) << 8) | uchar(header[offset + 3]);
        };
        return header.size() == 24 ? PixelSize{bigEndian(16), bigEndian(20)} : PixelSize{};
    };
    // Wide, tall, odd-sided, large and small sources, each tried with four limits. 1280 x 720
    // within 500 would be 281.25 high, so prediction and FFmpeg must round alike; 64 x 48 within
    // 1000 must not grow.
    const PixelSize sources[] = {{100, 30}, {30, 100}, {333, 101}, {1280, 720}, {64, 48}};
    int index = 0;
    for (const PixelSize& source : sources) {
        SCOPED_TRACE(testing::Message() << source.width << "x" << source.height);
        const fs::path input = folder / ("source" + std::to_string(++index) + ".mkv");
        // At 5 frames per second, 0.2 seconds is a single frame, enough to measure. FFV1 accepts
        // odd sides such as 333 x 101, which H.264 with yuv420p would refuse.
        const auto made = test::runTool(
            "ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                       QString("testsrc=size=%1x%2:rate=5:duration=0.2").arg(source.width).arg(source.height),
                       "-c:v", "ffv1", test::toQString(input)});
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
        for (std::int64_t longSide : {32, 64, 500, 1000}) {
            SCOPED_TRACE(testing::Message() << "long side " << longSide);
            // Source number and long side together make the folder name unique, so frames from an
            // earlier round cannot be measured by mistake.
            const fs::path frames =
                folder / ("frames-" + std::to_string(index) + "-" + std::to_string(longSide));
            ASSERT_TRUE(GIFFrames::createFolder(frames));
            const ProcessResult result =
                run("ffmpeg", FFmpegJob::videoArguments(
                                  test::toQString(input), test::toQString(frames),
                                  video(VideoPreset::gif, VideoMaxSize::original, true, 5, longSide)));
            ASSERT_EQ(result.terminationStatus, 0) << result.stderrText().toStdString();
            const QStringList files = GIFFrames::frameFiles(frames);
            ASSERT_FALSE(files.isEmpty());
            // Compared as optionals, so a missing prediction fails too. The default size pngSize
            // returns for an unreadable frame does not fit these sources either.
            EXPECT_EQ(
                std::optional<PixelSize>(pngSize(test::toQString(frames / files.first().toStdString()))),
                scaledVideoSize(source, longSide))
                << source.width << "x" << source.height << " within " << longSide;
        }
    }
}

} // namespace
} // namespace quorvelle
