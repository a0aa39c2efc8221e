/*
 * Checks verifyOutput, which measures a finished file against the expected format and size, and
 * imageContentLoss, which tells whether transparency or a colour profile went missing between two
 * pictures. verifyOutput gives either the byte count or a failure, and the tests compare the
 * count, the failure value or its message. The pictures are made in a folder of the fixture, which
 * is why its tests need magick.
 */
#include "execution/operations/OutputVerification.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

using Failure = OutputVerificationFailure;

class OutputVerification : public ::testing::Test {
protected:
    std::filesystem::path folder = makeTempFolder();

    void SetUp() override { QUORVELLE_REQUIRE_TOOL("magick"); }

    // The file is closed when the local QFile goes out of scope, so the bytes are on disk before
    // the caller uses the path.
    std::filesystem::path writeBytes(const char* name, const QByteArray& bytes) {
        QFile file(toQString(folder / name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder / name;
    }

    // Turns a success into plain text, so an unexpected one shows up as a readable mismatch
    // instead of error() being called on a result that holds a value.
    static QString messageOf(const std::expected<std::int64_t, Failure>& result) {
        return result ? QStringLiteral("success") : result.error().message();
    }
};

// The last argument of verifyOutput allows an empty file. It excuses nothing else: a folder in
// place of the file still counts as no output, and zero bytes still fail once a format is
// expected. With neither format nor size expected, the content isn't read as an image, so the five
// bytes of "hello" pass.
TEST_F(OutputVerification, ChecksExistenceAndBytes) {
    const auto empty = writeBytes("empty.png", {});
    EXPECT_EQ(messageOf(verifyOutput(folder / "none.png", {}, {}, false)),
              "The tool finished but produced no output file.");
    EXPECT_EQ(messageOf(verifyOutput(folder, {}, {}, true)),
              "The tool finished but produced no output file.");
    EXPECT_EQ(messageOf(verifyOutput(empty, {}, {}, false)), "The output file was empty.");
    EXPECT_EQ(verifyOutput(empty, {}, {}, true), 0);
    EXPECT_EQ(messageOf(verifyOutput(empty, ImageFormat::png, {}, true)),
              "The output file could not be read back as an image.");
    EXPECT_EQ(verifyOutput(writeBytes("notes.txt", "hello"), {}, {}, false), 5);
}

TEST_F(OutputVerification, ComparesFormatBeforeSize) {
    // The height of 1199 is one pixel short of the 1200 expected below, which shows that no
    // rounding difference is tolerated.
    const auto png = makeImage(folder / "a.png", 1600, 1199);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(png));
    EXPECT_EQ(verifyOutput(png, ImageFormat::png, PixelSize{1600, 1199}, false), size);
    EXPECT_EQ(verifyOutput(png, {}, PixelSize{1600, 1199}, false), size);

    // Format and size are both wrong here, and only the format is reported.
    EXPECT_EQ(verifyOutput(png, ImageFormat::jpeg, PixelSize{1600, 1200}, false).error(),
              (Failure{Failure::FormatMismatch{ImageFormat::jpeg, ImageFormat::png}}));
    EXPECT_EQ(messageOf(verifyOutput(png, ImageFormat::jxl, {}, false)),
              "The output format (PNG) did not match the previewed format (JPEG XL).");
    EXPECT_EQ(messageOf(verifyOutput(png, ImageFormat::png, PixelSize{1600, 1200}, false)),
              "The output dimensions (1600 × 1199) did not match the previewed dimensions (1600 × 1200).");

    // A picture of none of the eight formats: no loader the probes allow reads it, so it is no image
    // here. A file read as an image of no known format (a HEIF of another coding) names it unknown.
    const auto other = makeImage(folder / "a.ppm");
    EXPECT_EQ(messageOf(verifyOutput(other, ImageFormat::webp, {}, false)),
              "The output file could not be read back as an image.");
    // An expected size alone is enough to require a readable image.
    EXPECT_EQ(messageOf(verifyOutput(other, {}, PixelSize{64, 48}, false)),
              "The output file could not be read back as an image.");
    EXPECT_EQ((Failure{Failure::FormatMismatch{ImageFormat::webp, std::nullopt}}).message(),
              "The output format (unknown) did not match the previewed format (WebP).");
}

TEST_F(OutputVerification, ComparesTheDisplayedSize) {
    QUORVELLE_REQUIRE_TOOL("exiftool");
    // Stored as 300 × 400. Orientation 6 means a quarter turn for display, so the size to compare
    // is 400 × 300. With -n, exiftool takes the 6 as the raw value, and -overwrite_original keeps
    // it from leaving a backup copy.
    const auto jpeg = makeImage(folder / "tall.jpg", 300, 400);
    ASSERT_EQ(
        runTool("exiftool", {"-q", "-overwrite_original", "-n", "-Orientation=6", toQString(jpeg)}).exitCode,
        0);
    EXPECT_TRUE(verifyOutput(jpeg, ImageFormat::jpeg, PixelSize{400, 300}, false).has_value());
    // The failure holds the expected size first and the size found second.
    EXPECT_EQ(verifyOutput(jpeg, ImageFormat::jpeg, PixelSize{300, 400}, false).error(),
              (Failure{Failure::DimensionMismatch{PixelSize{300, 400}, PixelSize{400, 300}}}));
}

TEST_F(OutputVerification, TellsLostTransparencyAndALostColourProfile) {
    const auto magick = [&](const char* name, const QStringList& arguments, const QString& coder = {}) {
        return magickImage(folder / name, arguments, coder);
    };
    const auto drawing = makeTransparentImage(folder / "drawing.png");
    // The PNG32: prefix makes magick write an alpha channel although every pixel of the gradient
    // is opaque. Dropping such a channel loses nothing visible.
    const auto opaqueAlpha = magick("opaque-alpha.png", {"-size", "64x48", "gradient:red-blue"}, "PNG32:");
    const auto p3 = makeWideGamutImage(folder / "p3.jpg");
    const QString in = toQString(drawing);
    // The first flag of the loss stands for transparency, the second for the colour profile.
    struct Case {
        const char* name;
        std::filesystem::path input, output;
        ImageContentLoss loss;
    };
    // The order of the rows matters: the last one uses flat.png, which the first row creates. A
    // loss counts only when the output format could have kept the content, so JPEG without
    // transparency and GIF without a profile report none. If either file can't be read, nothing is
    // reported as lost.
    const std::vector<Case> cases = {
        {"transparency flattened away", drawing, magick("flat.png", {in, "-alpha", "off"}), {true, false}},
        {"transparency kept", drawing, magick("kept.webp", {in}), {false, false}},
        {"an opaque alpha channel dropped",
         opaqueAlpha,
         magick("plain.png", {toQString(opaqueAlpha), "-alpha", "off"}),
         {false, false}},
        {"JPEG keeps no transparency", drawing, magick("flat.jpg", {in}), {false, false}},
        {"profile dropped", p3, magick("bare.png", {toQString(p3), "-strip"}), {false, true}},
        {"profile kept", p3, magick("p3.png", {toQString(p3)}), {false, false}},
        {"GIF keeps no profile", p3, magick("p3.gif", {toQString(p3)}), {false, false}},
        {"unreadable output", drawing, writeBytes("words.png", "not an image\n"), {false, false}},
        {"unreadable input", writeBytes("words.jpg", "not an image\n"), folder / "flat.png", {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageContentLoss(c.input, c.output), c.loss);
    }
}

// The message names the size found before the one expected, the reverse of the order in the
// struct. It needs no files, so it is tested outside the fixture.
TEST(OutputVerificationFailure, WritesUnknownForAMissingSize) {
    EXPECT_EQ((Failure{Failure::DimensionMismatch{PixelSize{10, 20}, std::nullopt}}).message(),
              "The output dimensions (unknown) did not match the previewed dimensions (10 × 20).");
}

} // namespace
} // namespace quorvelle::test
