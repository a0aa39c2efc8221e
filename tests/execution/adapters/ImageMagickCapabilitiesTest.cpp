/*
 * Checks how the writable formats and the version are read from the text ImageMagick prints about
 * itself. The first test feeds in the output of the installed tool, the second uses stored output
 * of a version 7 build, and the tables try single lines against each parser. fromOutputs joins
 * both parsers and supplies a fallback when no version is found.
 */
#include "execution/adapters/ImageMagickCapabilities.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using Formats = std::set<ImageFormat>;

// A missing fixture is reported here but does not stop the test; the unopened file then reads as
// empty text.
QString fixture(const char* name) {
    QFile file(QStringLiteral(QUORVELLE_SOURCE_DIR "/tests/execution/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

TEST(ImageMagickCapabilities, ReadsTheInstalledBuild) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const auto version = test::runTool("magick", {"--version"});
    const auto formats = test::runTool("magick", {"-list", "format"});
    const ImageMagickCapabilities capabilities = ImageMagickCapabilities::fromOutputs(
        QString::fromUtf8(version.output), QString::fromUtf8(formats.output));

    // Ties this test to an installed 6.9 release; the version 7 output is covered by the fixtures
    // instead.
    EXPECT_TRUE(capabilities.version.startsWith("6.9.")) << capabilities.version.toStdString();
    for (ImageFormat format :
         {ImageFormat::jpeg, ImageFormat::png, ImageFormat::gif, ImageFormat::tiff, ImageFormat::webp})
        EXPECT_TRUE(capabilities.writableFormats.contains(format)) << toRaw(format).toStdString();
    EXPECT_FALSE(capabilities.writableFormats.contains(ImageFormat::jxl));
}

TEST(ImageMagickCapabilities, ReadsAnImageMagick7Build) {
    const ImageMagickCapabilities capabilities = ImageMagickCapabilities::fromOutputs(
        fixture("imagemagick7-version.txt"), fixture("imagemagick7-list-format.txt"));
    EXPECT_EQ(capabilities.version, "7.1.1-29");
    // HEIC and AVIF are read-only in this build; JXL is never taken from ImageMagick.
    EXPECT_EQ(capabilities.writableFormats, (Formats{ImageFormat::jpeg, ImageFormat::png, ImageFormat::gif,
                                                     ImageFormat::tiff, ImageFormat::webp}));
}

TEST(ImageMagickCapabilities, Version) {
    const struct {
        const char* output;
        std::optional<QString> expected;
    } cases[] = {
        {"Version: ImageMagick 7.1.1-29 Q16-HDRI", "7.1.1-29"},
        {"Version:  ImageMagick   6.9.11-60 Q16\n", "6.9.11-60"},
        {"Copyright: ImageMagick\nVersion: ImageMagick 7.0.10-1 Q8", "7.0.10-1"},
        {"Version: ImageMagick\n", std::nullopt},
        {"Version: imagemagick 7.1", std::nullopt},
        {"Version: ImageMagick\t7.1", std::nullopt},
        {"GraphicsMagick 1.3.42", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageMagickCapabilities::parseVersion(c.output), c.expected) << c.output;
    // parseVersion reports a missing version as empty, which fromOutputs turns into the word
    // "unknown".
    EXPECT_EQ(ImageMagickCapabilities::fromOutputs("no version here", "").version, "unknown");
}

TEST(ImageMagickCapabilities, WritableFormatLines) {
    const struct {
        const char* line;
        Formats expected;
    } cases[] = {
        {"     JPEG* JPEG      rw-   Joint Photographic Experts Group", {ImageFormat::jpeg}},
        {"HEIC HEIC r-- High Efficiency Image Format", {}},
        // The upper-case W of the module name is no write flag.
        {"WEBP* WEBP rw+ WebP Image Format", {ImageFormat::webp}},
        {"WEBP* WEBP r-- WebP Image Format", {}},
        {"JXL* JXL rw+ JPEG XL", {}},
        {"JPG* JPEG rw- Joint Photographic Experts Group", {}},
        {"**png** PNG -w- Portable Network Graphics", {ImageFormat::png}},
        // Only the first short word with a "w" is looked for, wherever it stands.
        {"TIFF TIFF r-- raw tagged image", {ImageFormat::tiff}},
        {"GIF GIFFORMAT r-- rewritten", {}},
        {"PNG rw-", {}},
        {"GIF\tGIF rw+ CompuServe", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageMagickCapabilities::parseWritableFormats(c.line), c.expected) << c.line;
}

} // namespace
} // namespace quorvelle
