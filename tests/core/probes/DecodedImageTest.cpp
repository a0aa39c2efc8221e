/*
 * Checks decodeImage on files that the tests make in a temp folder with magick, exiftool and cjxl.
 * A result is packed 8-bit sRGB, three samples a pixel or four with transparency, turned upright
 * and scaled down to an optional longest side. The tests compare sizes or look at single samples
 * through pixel(). For input that can't be decoded, and for a stop already requested, the answer
 * has to be std::nullopt.
 */
#include "core/probes/DecodedImage.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

class DecodedImageTest : public ::testing::Test {
protected:
    std::filesystem::path folder = makeTempFolder();

    void SetUp() override {
        for (const char* tool : {"magick", "exiftool", "cjxl"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    // The sample values of the pixel at (x, y).
    static std::vector<int> pixel(const DecodedImage& image, int x, int y) {
        std::vector<int> samples;
        // Rows follow each other without padding and samples are interleaved, so (24, 8) in a
        // 48-wide image of 3 channels starts at (8 * 48 + 24) * 3 = 1224. The caller must keep x
        // and y inside the image.
        const qsizetype at = (qsizetype(y) * image.width + x) * image.channels;
        // Read through unsigned char, since a plain char may be signed and would turn 255 into -1.
        for (int c = 0; c < image.channels; ++c)
            samples.push_back(static_cast<unsigned char>(image.pixels[at + c]));
        return samples;
    }
};

TEST_F(DecodedImageTest, DecodesEveryFormatTheProbesRead) {
    const std::filesystem::path png = makeImage(folder / "a.png");
    const std::filesystem::path jxl = folder / "a.jxl";
    // The exit code is asserted, as a failed cjxl would otherwise show up below as a decoding
    // failure.
    ASSERT_EQ(runTool("cjxl", {toQString(png), toQString(jxl), "-d", "1"}).exitCode, 0);
    for (const std::filesystem::path& path :
         {makeImage(folder / "a.jpg"), png, makeImage(folder / "a.heic"), makeImage(folder / "a.webp"),
          makeImage(folder / "a.tiff"), makeImage(folder / "a.gif"), makeImage(folder / "a.avif"), jxl}) {
        SCOPED_TRACE(path.filename().string());
        const std::optional<DecodedImage> image = decodeImage(path);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 64);
        EXPECT_EQ(image->height, 48);
        EXPECT_EQ(image->channels, 3);
        EXPECT_EQ(image->pixels.size(), 64 * 48 * 3);
    }
}

TEST_F(DecodedImageTest, ScalesDownToTheLongestSideButNeverUp) {
    const std::filesystem::path wide = makeImage(folder / "wide.png", 400, 300);
    const std::filesystem::path tall = makeImage(folder / "tall.jpg", 300, 400);
    // The limit applies to the longer side and the other follows in proportion: 400x300 at 120 is
    // scaled by 0.3 to 120x90. Limits of 400 and 4000 leave the size alone, and 0 acts like no
    // limit.
    const struct {
        std::filesystem::path path;
        std::optional<int> limit;
        int width, height;
    } cases[] = {
        {wide, 120, 120, 90},  {tall, 120, 90, 120},   {wide, std::nullopt, 400, 300},
        {wide, 400, 400, 300}, {wide, 4000, 400, 300}, {wide, 0, 400, 300},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.filename().string() + " limit " + std::to_string(row.limit.value_or(-1)));
        const std::optional<DecodedImage> image = decodeImage(row.path, row.limit);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, row.width);
        EXPECT_EQ(image->height, row.height);
    }
}

// What the loader hands over in other layouts arrives as 8-bit sRGB, upright.
TEST_F(DecodedImageTest, GivesUprightEightBitSRGB) {
    // Left half red, right half blue; orientation 6 shows the left half at the top.
    const std::filesystem::path turned = magickImage(
        folder / "turned.jpg", {"-size", "32x48", "xc:red", "-size", "32x48", "xc:blue", "+append"});
    // -n makes exiftool take 6 as the raw tag value. Only the tag changes; the stored picture
    // stays 64x48, so the 48x64 below comes from turning it while decoding.
    ASSERT_EQ(runTool("exiftool", {"-q", "-overwrite_original", "-n", "-Orientation=6", toQString(turned)})
                  .exitCode,
              0);
    const std::optional<DecodedImage> upright = decodeImage(turned);
    ASSERT_TRUE(upright.has_value());
    EXPECT_EQ(upright->width, 48);
    EXPECT_EQ(upright->height, 64);
    // The colours meet at y = 32, so rows 8 and 56 lie well inside their halves. The bounds are
    // loose because JPEG doesn't keep exact samples.
    const std::vector<int> top = pixel(*upright, 24, 8), bottom = pixel(*upright, 24, 56);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);

    const std::filesystem::path grey16 =
        magickImage(folder / "grey16.png", {"-size", "8x8", "xc:gray50", "-depth", "16"});
    const std::optional<DecodedImage> grey = decodeImage(grey16);
    ASSERT_TRUE(grey.has_value());
    EXPECT_EQ(grey->channels, 3);
    for (int sample : pixel(*grey, 4, 4))
        EXPECT_NEAR(sample, 128, 3);

    const std::optional<DecodedImage> cmyk =
        decodeImage(magickImage(folder / "cmyk.jpg", {"-size", "8x8", "xc:red", "-colorspace", "cmyk"}));
    ASSERT_TRUE(cmyk.has_value());
    EXPECT_EQ(cmyk->channels, 3);
    EXPECT_GT(pixel(*cmyk, 4, 4)[0], 200);
    EXPECT_LT(pixel(*cmyk, 4, 4)[1], 80);

    const std::optional<DecodedImage> transparent = decodeImage(makeTransparentImage(folder / "alpha.png"));
    ASSERT_TRUE(transparent.has_value());
    EXPECT_EQ(transparent->channels, 4);
    EXPECT_EQ(pixel(*transparent, 0, 0)[3], 0);
    EXPECT_EQ(pixel(*transparent, 32, 24)[3], 255);

    // Display P3 samples read as sRGB would look duller: converted, a warm P3 colour becomes more red
    // and less blue in sRGB.
    makeWideGamutImage(folder / "gamut.png");
    // makeWideGamutImage has to run first: it leaves p3.icc in the folder, which -profile embeds
    // here.
    const std::filesystem::path p3 = magickImage(
        folder / "p3.png", {"-size", "8x8", "xc:rgb(153,102,51)", "-profile", toQString(folder / "p3.icc")});
    const std::optional<DecodedImage> converted = decodeImage(p3);
    ASSERT_TRUE(converted.has_value());
    const std::vector<int> warm = pixel(*converted, 4, 4);
    // Unconverted samples would stay at 153 and 51 and fail both bounds.
    EXPECT_GT(warm[0], 158);
    EXPECT_LT(warm[2], 48);
}

TEST_F(DecodedImageTest, GivesNothingForWhatItCannotDecode) {
    QFile text(toQString(folder / "notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image at all");
    text.close();
    const std::filesystem::path pdf = writeTextPDF(folder / "doc.pdf", {"page"});
    const std::filesystem::path bmp = magickImage(folder / "old.bmp", {"-size", "8x8", "xc:red"});
    // The PDF and the BMP are proper files of other formats, so they must be refused for their
    // format, not for damage.
    for (const std::filesystem::path& path :
         {folder / "notes.jpg", pdf, bmp, folder / "missing.png", folder}) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(decodeImage(path), std::nullopt);
    }

    // The PNG below is decodable, so only the stop requested beforehand can explain the empty
    // answer.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(decodeImage(makeImage(folder / "b.png"), std::nullopt, stopped.get_token()), std::nullopt);
}

} // namespace
} // namespace quorvelle::test
