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

    std::filesystem::path writeBytes(const char* name, const QByteArray& bytes) {
        QFile file(toQString(folder / name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder / name;
    }

    static QString messageOf(const std::expected<std::int64_t, Failure>& result) {
        return result ? QStringLiteral("success") : result.error().message();
    }
};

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
    const auto png = makeImage(folder / "a.png", 1600, 1199);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(png));
    EXPECT_EQ(verifyOutput(png, ImageFormat::png, PixelSize{1600, 1199}, false), size);
    EXPECT_EQ(verifyOutput(png, {}, PixelSize{1600, 1199}, false), size);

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
    EXPECT_EQ(messageOf(verifyOutput(other, {}, PixelSize{64, 48}, false)),
              "The output file could not be read back as an image.");
    EXPECT_EQ((Failure{Failure::FormatMismatch{ImageFormat::webp, std::nullopt}}).message(),
              "The output format (unknown) did not match the previewed format (WebP).");
}

TEST_F(OutputVerification, ComparesTheDisplayedSize) {
    QUORVELLE_REQUIRE_TOOL("exiftool");
    const auto jpeg = makeImage(folder / "tall.jpg", 300, 400);
    ASSERT_EQ(
        runTool("exiftool", {"-q", "-overwrite_original", "-n", "-Orientation=6", toQString(jpeg)}).exitCode,
        0);
    EXPECT_TRUE(verifyOutput(jpeg, ImageFormat::jpeg, PixelSize{400, 300}, false).has_value());
    EXPECT_EQ(verifyOutput(jpeg, ImageFormat::jpeg, PixelSize{300, 400}, false).error(),
              (Failure{Failure::DimensionMismatch{PixelSize{300, 400}, PixelSize{400, 300}}}));
}

TEST(OutputVerificationFailure, WritesUnknownForAMissingSize) {
    EXPECT_EQ((Failure{Failure::DimensionMismatch{PixelSize{10, 20}, std::nullopt}}).message(),
              "The output dimensions (unknown) did not match the previewed dimensions (10 × 20).");
}

} // namespace
} // namespace quorvelle::test
