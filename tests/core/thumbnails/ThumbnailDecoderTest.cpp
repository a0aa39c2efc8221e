/*
 * Decodes small generated images, PDF pages and video frames with decodeThumbnail and checks the
 * size, colour and transparency of the pixels returned. The fixture gives each test a folder, and
 * the tests build their inputs there with external tools before decoding them. Most checks look at
 * single pixels through pixelAt, so a test first asserts that a picture came back. Inputs without
 * a readable picture, a stopped token and a side of zero must all give nullopt.
 */
#include "core/thumbnails/ThumbnailDecoder.h"

#include "support/ColourProfile.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

namespace fs = std::filesystem;

// Channels are held as int so that comparisons and tolerances work on plain numbers.
struct Pixel {
    int r, g, b, a;
};

// Rows follow each other without padding, four values to a pixel: at width 22, pixel (11, 21)
// starts at (21 × 22 + 11) × 4 = 1892. x and y must lie inside the picture.
Pixel pixelAt(const ThumbnailPixels& pixels, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * pixels.width + x) * 4;
    return {pixels.rgba[at], pixels.rgba[at + 1], pixels.rgba[at + 2], pixels.rgba[at + 3]};
}

class ThumbnailDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests call these programs to build inputs: exiftool sets an orientation, ffmpeg a
        // rotation, and qpdf a password.
        for (const char* tool : {"magick", "exiftool", "qpdf", "ffmpeg"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    // Returns the path so that a call can stand inside a case table. The file is closed, and its
    // data flushed, when the QFile goes out of scope, before the caller can read it.
    fs::path write(const char* name, const QByteArray& bytes) {
        QFile file(toQString(folder / name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder / name;
    }

    // GoogleTest builds a new fixture object for each test, so this call runs once per test.
    fs::path folder = makeTempFolder();
};

// Every picture covers the square: its shorter side is the side asked for (never enlarged), its
// proportions kept, upright, and its pixels are the content's.
TEST_F(ThumbnailDecoder, ImagesPagesAndVideoFramesCoverTheSquareUpright) {
    const fs::path turned = folder / "six.jpg";
    makeImage(turned, 64, 48);
    // Orientation 6 means the stored picture is shown a quarter turn clockwise, so 64 × 48 is
    // expected back as 48 × 64. With -n exiftool takes the number itself instead of its wording
    // for it.
    runTool("exiftool", {"-q", "-overwrite_original", "-n", "-Orientation=6", toQString(turned)});
    const fs::path pdf = writeTextPDF(folder / "doc.pdf", {"one", "two"});
    // A stream copy keeps the rotation as the display matrix, as phones write it.
    const fs::path portraitClip = folder / "turned.mp4";
    runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i",
                       toQString(makeClip(folder / "upright.mp4", 1.0, true, false)), "-c", "copy",
                       "-metadata:s:v:0", "rotate=90", toQString(portraitClip)});
    // The larger still images are cut to 22 × 22, while a PDF page and a video frame keep their
    // longer side: 22 × 792 / 612 is 28.47, expected as 28. Sources smaller than the side asked
    // for keep their own size, as 16 × 12 does for 22 and 48 × 64 for 100.
    const struct {
        const char* name;
        fs::path path;
        int side;
        int width, height;
    } cases[] = {
        {"PNG cut to the centre", makeImage(folder / "a.png", 64, 48), 22, 22, 22},
        {"WebP", makeImage(folder / "a.webp", 64, 48), 22, 22, 22},
        {"GIF", makeImage(folder / "a.gif", 64, 48), 22, 22, 22},
        {"small JPEG, not enlarged", makeImage(folder / "small.jpg", 16, 12), 22, 16, 12},
        {"JPEG turned by its orientation", turned, 100, 48, 64},
        {"PDF's first page (612 × 792)", pdf, 22, 22, 28},
        {"video frame", makeClip(folder / "clip.mp4", 1.0, true, false), 24, 32, 24},
        {"video turned by its display matrix", portraitClip, 24, 24, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pixels = decodeThumbnail(c.path, c.side);
        ASSERT_TRUE(pixels.has_value());
        EXPECT_EQ(pixels->width, c.width);
        EXPECT_EQ(pixels->height, c.height);
        // An assertion that ends the test, because pixelAt indexes into this buffer by width and
        // height.
        ASSERT_EQ(pixels->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
        EXPECT_EQ(pixelAt(*pixels, c.width / 2, c.height / 2).a, 255);
    }

    // The gradient runs red (top) to blue (bottom): the top row stays redder than the bottom one.
    const auto gradient = decodeThumbnail(folder / "a.png", 22);
    // Reads a.png, which the case table wrote, so this has to come after it. Rows 0 and 21 are the
    // first and last of the 22.
    EXPECT_GT(pixelAt(*gradient, 11, 0).r, pixelAt(*gradient, 11, 21).r);
    EXPECT_LT(pixelAt(*gradient, 11, 0).b, pixelAt(*gradient, 11, 21).b);
    // A page is drawn on white paper.
    const auto page = decodeThumbnail(pdf, 22);
    EXPECT_GT(pixelAt(*page, 1, 1).r, 240);
}

TEST_F(ThumbnailDecoder, TransparencyIsKeptAsStraightAlpha) {
    const auto pixels = decodeThumbnail(makeTransparentImage(folder / "disc.png"), 22);
    ASSERT_TRUE(pixels.has_value());
    // The corner lies outside the disc and must be fully transparent, while the centre must be
    // opaque and keep its strong red.
    EXPECT_EQ(pixelAt(*pixels, 0, 0).a, 0);
    const Pixel centre = pixelAt(*pixels, 11, 11);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.b, 60);
}

// A picture tagged with a colour profile is shown in sRGB as the profile means it: the same samples
// in Display P3 are a more saturated colour than in sRGB, and read untagged they would look duller.
TEST_F(ThumbnailDecoder, ImagesWithAColourProfileAreConvertedToSRGB) {
    const fs::path p3 = write("p3.icc", displayP3Profile());
    const fs::path srgb = write("srgb.icc", srgbProfile());
    // One flat colour over the whole canvas, so scaling from 8 × 8 to 4 × 4 cannot change it and
    // one sampled pixel stands for the picture.
    const QStringList warm = {"-size", "8x8", "xc:rgb(153,102,51)"};
    // What the colour is in sRGB, as ImageMagick's own colour management converts it.
    const fs::path reference =
        magickImage(folder / "reference.png", warm + QStringList{"-profile", toQString(p3), "-profile",
                                                                 toQString(srgb), "+profile", "*"});
    // The first -profile assigns Display P3, the second converts to sRGB, and +profile "*" then
    // removes the tag. The decoder thus reads finished sRGB samples with no profile left to apply.
    const auto expected = decodeThumbnail(reference, 4);
    ASSERT_TRUE(expected.has_value());
    const Pixel converted = pixelAt(*expected, 2, 2);
    // If both spaces gave nearly the same red, a decoder that ignored profiles would pass too. The
    // gap of more than 5 is wider than the tolerance of 2 used below.
    ASSERT_GT(converted.r, 153 + 5) << "the fixture's colour must differ between the two spaces";

    const struct {
        const char* name;
        fs::path path;
        Pixel colour;
    } cases[] = {
        {"Display P3 PNG", magickImage(folder / "p3.png", warm + QStringList{"-profile", toQString(p3)}),
         converted},
        {"Display P3 JPEG",
         magickImage(folder / "p3.jpg", warm + QStringList{"-quality", "100", "-profile", toQString(p3)}),
         converted},
        {"untagged, taken as sRGB", magickImage(folder / "plain.png", warm), {153, 102, 51, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pixels = decodeThumbnail(c.path, 4);
        ASSERT_TRUE(pixels.has_value());
        const Pixel shown = pixelAt(*pixels, 2, 2);
        // Two levels of slack allow for rounding in the conversion and for JPEG loss, which
        // remains even at quality 100.
        EXPECT_NEAR(shown.r, c.colour.r, 2);
        EXPECT_NEAR(shown.g, c.colour.g, 2);
        EXPECT_NEAR(shown.b, c.colour.b, 2);
        EXPECT_EQ(shown.a, 255);
    }
}

TEST_F(ThumbnailDecoder, GivesNothingForWhatHasNoPicture) {
    const fs::path source = writeTextPDF(folder / "source.pdf", {"secret"});
    const fs::path locked = folder / "locked.pdf";
    // qpdf takes the user password, the owner password and the key length in this order. As the
    // user password is not empty, the file cannot be opened without one.
    runTool("qpdf", {"--encrypt", "open-secret", "owner", "256", "--", toQString(source), toQString(locked)});
    fs::create_directories(folder / "folder.png");
    // The damaged files begin with a genuine PNG signature and PDF header, and the folder has an
    // image's extension, so neither the first bytes nor the name is enough to give a picture.
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        {"audio only", makeClip(folder / "tone.m4a", 1.0, false, true)},
        {"text", write("notes.txt", "hello\n")},
        {"damaged image", write("broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + "garbage")},
        {"damaged PDF", write("broken.pdf", "%PDF-1.7\nnot really")},
        {"locked PDF", locked},
        {"empty file", write("empty.jpg", {})},
        {"missing file", folder / "missing.png"},
        {"folder", folder / "folder.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeThumbnail(c.path, 22), std::nullopt);
    }
    std::stop_source stopped;
    stopped.request_stop();
    // The stop is requested before the call, so even a readable image gives nothing. The argument
    // also creates b.png, which the next check reuses with a side of 0.
    EXPECT_EQ(decodeThumbnail(makeImage(folder / "b.png"), 22, stopped.get_token()), std::nullopt);
    EXPECT_EQ(decodeThumbnail(folder / "b.png", 0), std::nullopt);
}

} // namespace
} // namespace quorvelle::test
