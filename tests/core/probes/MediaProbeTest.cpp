/*
 * Builds small media files with ffmpeg, or writes broken ones by hand, and checks what probeVideo
 * and probeAudio read from them. The fixture makes a temporary folder and asks for ffmpeg before
 * the test body runs. The two probes answer independently for one path, so an empty result from
 * one says nothing about the other. The last test works on plain numbers without the fixture and
 * needs no ffmpeg.
 */
#include "core/probes/MediaProbe.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

class MediaProbe : public ::testing::Test {
protected:
    std::filesystem::path folder = makeTempFolder();

    void SetUp() override { QUORVELLE_REQUIRE_TOOL("ffmpeg"); }

    // The output path goes last because ffmpeg applies options to the file named after them, and
    // -y keeps it from asking before it overwrites. A failed run is recorded with ffmpeg's own
    // messages, but the path is still returned and the test goes on.
    std::filesystem::path ffmpeg(const char* name, const QStringList& arguments) {
        const std::filesystem::path out = folder / name;
        const CommandResult result =
            runTool("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments +
                                  QStringList{toQString(out)});
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        return out;
    }
};

TEST_F(MediaProbe, ReadsAClipWithSound) {
    const std::optional<VideoProbeResult> video = probeVideo(makeClip(folder / "clip.mp4"));
    ASSERT_TRUE(video.has_value());
    EXPECT_EQ(video->pixelSize, (PixelSize{64, 48}));
    ASSERT_TRUE(video->duration.has_value());
    // A tenth of a second of slack, as encoded frames and container time units need not end
    // exactly on the second.
    EXPECT_NEAR(*video->duration, 1.0, 0.1);
    EXPECT_TRUE(video->hasAudio);
    EXPECT_TRUE(video->sizeIsStored);

    const std::optional<AudioProbeResult> audio = probeAudio(folder / "clip.mp4");
    ASSERT_TRUE(audio.has_value());
    // A missing duration becomes 0, which fails the check instead of reading an empty optional.
    EXPECT_NEAR(audio->duration.value_or(0), 1.0, 0.1);
}

TEST_F(MediaProbe, AppliesRotationAndSampleAspectRatio) {
    // The two flags ask for picture and sound, so this clip is silent, as the hasAudio check below
    // confirms.
    const auto plain = makeClip(folder / "plain.mp4", 1.0, true, false);
    // The streams are copied, so the stored frames stay 64 by 48 and just the rotation tag is new.
    // The probe must swap the sides to 48 by 64, and the size still counts as stored because a
    // quarter turn changes no length.
    const auto rotated =
        ffmpeg("rotated.mp4", {"-i", toQString(plain), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    EXPECT_EQ(probeVideo(rotated)->pixelSize, (PixelSize{48, 64}));
    EXPECT_TRUE(probeVideo(rotated)->sizeIsStored);
    EXPECT_FALSE(probeVideo(rotated)->hasAudio);

    // Pixels 4/3 as wide as they are high stretch the 48 stored columns to 48 * 4 / 3 = 64. No
    // stored frame has that width, hence sizeIsStored is false.
    const auto anamorphic =
        ffmpeg("anamorphic.mp4",
               {"-f", "lavfi", "-i", "testsrc=size=48x48:rate=10:duration=1", "-vf", "setsar=4/3"});
    EXPECT_EQ(probeVideo(anamorphic)->pixelSize, (PixelSize{64, 48}));
    EXPECT_FALSE(probeVideo(anamorphic)->sizeIsStored);
}

TEST_F(MediaProbe, TellsAudioFilesFromVideos) {
    const auto cover = makeImage(folder / "cover.jpg");
    // Both inputs are mapped, so the MP3 carries a real picture stream. The attached_pic
    // disposition is what marks it as cover art.
    const auto withCover =
        ffmpeg("cover.mp3", {"-f", "lavfi", "-i", "sine=duration=1", "-i", toQString(cover), "-map", "0",
                             "-map", "1", "-c:v", "copy", "-disposition:v:0", "attached_pic"});
    const auto silence = ffmpeg("silence.wav", {"-f", "lavfi", "-i", "anullsrc=r=22050:cl=mono", "-t", "1"});
    const auto soundOnly = makeClip(folder / "sound.m4a", 1.0, false, true);
    for (const auto& path : {withCover, silence, soundOnly}) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(probeVideo(path), std::nullopt); // cover art is not a video track
        const std::optional<AudioProbeResult> audio = probeAudio(path);
        ASSERT_TRUE(audio.has_value());
        EXPECT_NEAR(audio->duration.value_or(0), 1.0, 0.1);
    }
    EXPECT_EQ(probeAudio(makeClip(folder / "silent.mp4", 1.0, true, false)), std::nullopt);
}

TEST_F(MediaProbe, GivesNothingForDamagedOrForeignFiles) {
    // The file closes when the lambda returns, so the bytes are on disk before a probe opens the
    // path.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(toQString(folder / name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder / name;
    };
    for (const auto& path :
         {write("text.mp4", "no movie here\n"), write("empty.mov", {}), folder / "missing.mp4", folder}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(probeVideo(path), std::nullopt);
        EXPECT_EQ(probeAudio(path), std::nullopt);
    }
    // A still picture is no movie, whatever its name says.
    const auto still = makeImage(folder / "still.png");
    std::filesystem::rename(still, folder / "still.mov");
    EXPECT_EQ(probeVideo(folder / "still.mov"), std::nullopt);
    QFile file(toQString(makeClip(folder / "whole.mp4")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // The lengths keep just the first bytes, half the clip, and all but its last 8 bytes. A cut
    // file may still hold enough to be read, so the results are left unchecked and the test guards
    // against a crash or a hang.
    for (qsizetype length : {qsizetype(16), whole.size() / 2, whole.size() - 8}) {
        const auto cut = write("cut.mp4", whole.left(length));
        probeVideo(cut); // any answer, but an answer
        probeAudio(cut);
    }
}

TEST(TransformedDisplaySize, RoundsAndTurns) {
    struct Case {
        double width, height;
        // A 2x2 matrix without translation. A half turn takes 1920 to -1920, and the sign must be
        // dropped to give a size.
        std::array<double, 4> transform;
        std::optional<PixelSize> expected;
    };
    // The last four give no size: 0.4 rounds to 0, NaN can't be rounded to a pixel count, and
    // 1e300 * 1e300 overflows to infinity.
    const std::vector<Case> cases = {
        {1920, 1080, {1, 0, 0, 1}, PixelSize{1920, 1080}},
        {1920, 1080, {0, 1, -1, 0}, PixelSize{1080, 1920}},  // a quarter turn
        {1920, 1080, {-1, 0, 0, -1}, PixelSize{1920, 1080}}, // a half turn stays positive
        {1919.5, 1080, {1, 0, 0, 1}, PixelSize{1920, 1080}}, // halves away from zero
        {1918.4, 1079.6, {1, 0, 0, 1}, PixelSize{1918, 1080}},
        {0, 0, {1, 0, 0, 1}, std::nullopt},
        {0.4, 480, {1, 0, 0, 1}, std::nullopt},
        {640, std::numeric_limits<double>::quiet_NaN(), {1, 0, 0, 1}, std::nullopt},
        {1e300, 480, {1e300, 0, 0, 1}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transformedDisplaySize(c.width, c.height, c.transform), c.expected)
            << c.width << "x" << c.height;
}

} // namespace
} // namespace quorvelle::test
