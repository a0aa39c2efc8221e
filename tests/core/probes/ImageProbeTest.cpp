/*
 * Checks probeImage and imageHasTransparentPixels on files that magick, exiftool and cjxl make for
 * a test, or that writeBytes fills by hand. The helpers return the path they wrote, so calls nest:
 * make an image, set its orientation, encode it as JPEG XL, probe it. The tests cover what is
 * reported for good files, std::nullopt for files that are no image of the accepted formats,
 * damaged input that only has to yield some answer, and probing from several threads at once.
 */
#include "core/probes/ImageProbe.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

namespace quorvelle::test {
namespace {

class ImageProbe : public ::testing::Test {
protected:
    std::filesystem::path folder = makeTempFolder();

    void SetUp() override {
        for (const char* tool : {"magick", "exiftool", "cjxl"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    // Rewrites the tag in place and returns the same path, so it can wrap makeImage; the stored
    // pixels are not touched. A failed tool is reported with EXPECT_EQ, since ASSERT_EQ doesn't
    // compile in a function that returns a value.
    std::filesystem::path withOrientation(const std::filesystem::path& path, int orientation) {
        const CommandResult result =
            runTool("exiftool", {"-q", "-overwrite_original", "-n",
                                 QStringLiteral("-Orientation=%1").arg(orientation), toQString(path)});
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        return path;
    }

    // The options decide what kind of JPEG XL results: -d 0 is lossless, -d 1 lossy, and with none
    // cjxl transcodes a JPEG without loss but encodes other input lossily.
    std::filesystem::path jpegXL(const char* name, const std::filesystem::path& input,
                                 const QStringList& options) {
        const std::filesystem::path out = folder / name;
        const CommandResult result = runTool("cjxl", QStringList{toQString(input), toQString(out)} + options);
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        return out;
    }

    // Overwrites a file that already has this name. The bytes are flushed when file goes out of
    // scope on return, before the caller can probe the path.
    std::filesystem::path writeBytes(const char* name, const QByteArray& bytes) {
        QFile file(toQString(folder / name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder / name;
    }
};

TEST_F(ImageProbe, ReadsEveryFormatMadeByTheTools) {
    const std::filesystem::path png = makeImage(folder / "still.png");
    const std::vector<std::pair<std::filesystem::path, ImageFormat>> cases = {
        {makeImage(folder / "a.jpg"), ImageFormat::jpeg},
        {png, ImageFormat::png},
        {makeImage(folder / "a.heic"), ImageFormat::heic},
        {makeImage(folder / "a.webp"), ImageFormat::webp},
        {makeImage(folder / "a.tiff"), ImageFormat::tiff},
        {makeImage(folder / "a.gif"), ImageFormat::gif},
        {makeImage(folder / "a.avif"), ImageFormat::avif},
        {jpegXL("a.jxl", png, {"-d", "1"}), ImageFormat::jxl},
    };
    for (const auto& [path, format] : cases) {
        SCOPED_TRACE(path.filename().string());
        const std::optional<ImageProbeResult> result = probeImage(path);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->format, format);
        EXPECT_EQ(result->pixelSize, (PixelSize{64, 48}));
        EXPECT_EQ(result->frameCount, 1);
        EXPECT_EQ(result->hasAlpha, false);
        // The flag has a value for JPEG XL alone; for other formats it stays empty, which is not
        // the same as false.
        EXPECT_EQ(result->isLosslessJPEGXL.has_value(), format == ImageFormat::jxl);
    }
}

TEST_F(ImageProbe, ReportsTheDisplayedSizeOfAnOrientedImage) {
    const auto turned = withOrientation(makeImage(folder / "six.jpg"), 6);
    const auto upsideDown = withOrientation(makeImage(folder / "three.jpg"), 3);
    // Orientation 6 is a quarter turn and swaps 64x48 to 48x64; 3 is a half turn and keeps the
    // size.
    EXPECT_EQ(probeImage(turned)->pixelSize, (PixelSize{48, 64}));
    EXPECT_EQ(probeImage(turned)->orientation, 6);
    EXPECT_EQ(probeImage(upsideDown)->pixelSize, (PixelSize{64, 48}));
    EXPECT_EQ(probeImage(upsideDown)->orientation, 3);

    const auto plainPNG = makeImage(folder / "plain.png");
    // A file without the tag gives an empty value, not the default orientation 1.
    EXPECT_EQ(probeImage(plainPNG)->orientation, std::nullopt);
    EXPECT_EQ(probeImage(plainPNG)->pixelSize, (PixelSize{64, 48}));

    // The JPEG XL decoder turns the image itself; the size must not be exchanged a second time.
    const auto orientedPNG = withOrientation(makeImage(folder / "six.png"), 6);
    EXPECT_EQ(probeImage(orientedPNG)->pixelSize, (PixelSize{48, 64}));
    // Two ways into JPEG XL, from pixels and from a transcoded JPEG; both must give the size
    // turned once.
    EXPECT_EQ(probeImage(jpegXL("six.jxl", orientedPNG, {"-d", "0"}))->pixelSize, (PixelSize{48, 64}));
    EXPECT_EQ(probeImage(jpegXL("six-from-jpeg.jxl", turned, {}))->pixelSize, (PixelSize{48, 64}));

    // HEIF turns its images by its own transform boxes, which libheif applies; an EXIF orientation
    // inside must not turn the size a second time.
    const auto heic = withOrientation(makeImage(folder / "six.heic"), 6);
    EXPECT_EQ(probeImage(heic)->pixelSize, (PixelSize{64, 48}));
}

TEST_F(ImageProbe, CountsFramesAndReadsAlpha) {
    const QStringList frames{
        "-delay", "10", "-size", "64x48", "gradient:red-blue", "gradient:blue-red", "gradient:green-blue"};
    for (const char* name : {"anim.gif", "anim.webp"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(runTool("magick", frames + QStringList{toQString(folder / name)}).exitCode, 0);
        EXPECT_EQ(probeImage(folder / name)->frameCount, 3);
    }
    const auto alpha = folder / "alpha.png";
    ASSERT_EQ(runTool("magick", {"-size", "64x48", "xc:none", "-fill", "red", "-draw", "circle 20,20 30,30",
                                 toQString(alpha)})
                  .exitCode,
              0);
    EXPECT_EQ(probeImage(alpha)->hasAlpha, true);
    EXPECT_EQ(probeImage(jpegXL("alpha.jxl", alpha, {"-d", "0"}))->hasAlpha, true);
}

// libvips counts one page in an animated JPEG XL; the header's animation flag makes it animated.
TEST_F(ImageProbe, TakesAnAnimatedJPEGXLAsAnimated) {
    QUORVELLE_REQUIRE_TOOL("ffmpeg");
    const auto apng = makeClip(folder / "anim.png", 0.4, true, false, {"-f", "apng", "-plays", "0"});
    const auto animated = probeImage(jpegXL("anim.jxl", apng, {}));
    ASSERT_TRUE(animated.has_value());
    // At least 2 is all that is asked, as the flag tells that there is an animation but not how
    // many frames it has. value_or(0) makes a missing count fail.
    EXPECT_GE(animated->frameCount.value_or(0), 2);
    EXPECT_EQ(animated->pixelSize, (PixelSize{64, 48}));
    EXPECT_EQ(animated->isLosslessJPEGXL, false);
    EXPECT_GE(probeImage(jpegXL("lossless-anim.jxl", apng, {"-d", "0"}))->frameCount.value_or(0), 2);
    EXPECT_EQ(probeImage(jpegXL("still.jxl", makeImage(folder / "still.png"), {}))->frameCount, 1);
}

// Real transparency, not the presence of an alpha channel; an embedded colour profile.
TEST_F(ImageProbe, ReadsRealTransparencyAndTheColourProfile) {
    // The coder fixes how the file is written: PNG32: keeps an alpha channel even when the picture
    // is opaque, and PNG64: does so with 16 bits a sample.
    const auto magick = [&](const char* name, const QStringList& arguments, const QString& coder = {}) {
        return magickImage(folder / name, arguments, coder);
    };
    const QStringList gradient{"-size", "64x48", "gradient:red-blue"};
    // An empty value means the file could not be read; false is an answer about a file that was.
    struct Case {
        std::filesystem::path file;
        std::optional<bool> transparent, profiled;
    };
    // A pixel short of opaque is enough: half transparency counts, and so does one clear pixel at
    // 3,3 among the 3072 of a 64x48 image, so looking at a sample of the pixels would not do.
    const std::vector<Case> cases = {
        {makeTransparentImage(folder / "drawing.png"), true, false},
        {magick("opaque-alpha.png", gradient, "PNG32:"), false, false},
        {magick("plain.png", gradient), false, false},
        {magick("half-16-bit.png", {"-size", "64x48", "xc:rgba(255,0,0,0.5)", "-depth", "16"}, "PNG64:"),
         true, false},
        {magick("one-pixel.tif",
                gradient + QStringList{"-alpha", "set", "-fill", "none", "-draw", "matte 3,3 point"}),
         true, false},
        {magick("opaque.gif", gradient), false, false},
        {makeWideGamutImage(folder / "p3.jpg"), false, true},
        {writeBytes("words.png", "not an image\n"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        EXPECT_EQ(imageHasTransparentPixels(c.file), c.transparent);
        const std::optional<ImageProbeResult> probe = probeImage(c.file);
        EXPECT_EQ(probe ? probe->hasColorProfile : std::nullopt, c.profiled);
    }
    // A channel, but nothing see-through.
    EXPECT_EQ(probeImage(folder / "opaque-alpha.png").value_or(ImageProbeResult{}).hasAlpha, true);
}

TEST_F(ImageProbe, TellsLosslessJPEGXLFromLossyAndTranscodedFiles) {
    const auto png = makeImage(folder / "source.png");
    const auto jpeg = makeImage(folder / "source.jpg");
    const auto alpha = makeImage(folder / "alpha.png", 64, 48,
                                 {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%"});
    const auto deep = makeImage(folder / "deep.png", 64, 48, {"-depth", "16"});
    const auto withExif = withOrientation(makeImage(folder / "exif.png"), 6); // cjxl writes a container
    struct Case {
        const char* name;
        std::filesystem::path input;
        QStringList options;
        bool lossless;
    };
    // The transcoded JPEG must give false although cjxl loses nothing of it. Alpha and the
    // container must not change the answer: alpha.jxl and alpha-lossy.jxl differ only in -d.
    const std::vector<Case> cases = {
        {"lossless.jxl", png, {"-d", "0"}, true},
        {"lossy.jxl", png, {"-d", "1"}, false},
        {"transcoded.jxl", jpeg, {}, false},
        {"alpha.jxl", alpha, {"-d", "0"}, true},
        {"alpha-lossy.jxl", alpha, {"-d", "1"}, false},
        {"deep.jxl", deep, {"-d", "0"}, true},
        {"container.jxl", withExif, {"-d", "0"}, true},
        {"container-lossy.jxl", withExif, {"-d", "1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ImageProbeResult> result = probeImage(jpegXL(c.name, c.input, c.options));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->isLosslessJPEGXL, c.lossless);
    }
}

TEST_F(ImageProbe, GivesNothingForWhatIsNotAnImage) {
    EXPECT_EQ(probeImage(writeBytes("text.jpg", "just some words\n")), std::nullopt);
    EXPECT_EQ(probeImage(writeBytes("empty.png", {})), std::nullopt);
    EXPECT_EQ(probeImage(folder / "missing.png"), std::nullopt);
    EXPECT_EQ(probeImage(folder), std::nullopt);
    const QString fifo = toQString(folder / "pipe.jpg");
    ASSERT_EQ(runCommand("/usr/bin/mkfifo", {fifo}).exitCode, 0);
    EXPECT_EQ(probeImage(folder / "pipe.jpg"), std::nullopt); // returns instead of waiting for a writer
}

TEST_F(ImageProbe, OnlyTheLoadersOfOurFormatsReadAFile) {
    // Named as one of our formats, these hold pictures that only a loader we do not allow would read
    // (ImageMagick's, or libvips' own PPM and SVG loaders): such a file is no image here.
    const auto bitmap = folder / "bitmap.jpg";
    // The bmp: prefix makes magick write a BMP in spite of the .jpg ending.
    ASSERT_EQ(runTool("magick", {"-size", "64x48", "gradient:", "bmp:" + toQString(bitmap)}).exitCode, 0);
    // The PPM is complete, as 2 x 2 pixels of 3 bytes need just the 12 bytes given, so its refusal
    // can't be put down to damage.
    const std::vector<std::filesystem::path> cases = {
        bitmap,
        writeBytes("pixmap.png", QByteArray("P6\n2 2\n255\n") + QByteArray(12, '\x7f')),
        writeBytes("drawing.webp", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\"/>"),
    };
    for (const std::filesystem::path& path : cases) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(probeImage(path), std::nullopt);
    }
    // The loaders of our formats still read them after refusing those.
    EXPECT_EQ(probeImage(makeImage(folder / "after.avif"))->format, ImageFormat::avif);
}

TEST_F(ImageProbe, SurvivesHostileFiles) {
    // A PNG whose header declares 2^31-1 × 2^31-1 pixels and holds no image data.
    QByteArray ihdr = QByteArray("IHDR") + QByteArray::fromHex("7fffffff7fffffff0806000000");
    // Bitwise CRC-32 as PNG uses it. With a correct checksum the header can't be refused for a
    // mismatch before its size matters.
    const auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xFFFFFFFFu;
        for (char byte : bytes) {
            c ^= static_cast<quint8>(byte);
            // A step shifts out the low bit. If that bit was 1, 0u - 1u is all ones and lets the
            // polynomial through; if it was 0, the mask is zero.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        const quint32 v = c ^ 0xFFFFFFFFu;
        // number() drops leading zeros, so 0x00ab12cd would give only three bytes. Padding to 8
        // digits keeps all four, most significant first.
        return QByteArray::fromHex(QByteArray::number(v, 16).rightJustified(8, '0'));
    };
    const QByteArray hugePNG = QByteArray::fromHex("89504e470d0a1a0a0000000d") + ihdr + crc(ihdr);
    probeImage(writeBytes("huge.png", hugePNG)); // any answer, but an answer

    for (const char* name : {"a.jpg", "a.png", "a.webp", "a.heic", "a.tiff", "a.gif", "a.avif"}) {
        SCOPED_TRACE(name);
        QFile file(toQString(makeImage(folder / name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        // Keeps four bytes, a third, and all but the last ten. No result is checked: the test
        // passes if the calls return. The name has no extension to hint at the format.
        for (qsizetype length : {qsizetype(4), whole.size() / 3, whole.size() - 10})
            probeImage(writeBytes("cut", whole.left(length)));
    }

    // The extension says JPEG, the bytes say PNG: the bytes decide.
    const auto png = makeImage(folder / "real.png");
    std::filesystem::rename(png, folder / "renamed.jpg");
    EXPECT_EQ(probeImage(folder / "renamed.jpg")->format, ImageFormat::png);
}

TEST_F(ImageProbe, ReadsARewrittenFileAfresh) {
    const auto path = makeImage(folder / "a.png");
    ASSERT_EQ(probeImage(path)->pixelSize, (PixelSize{64, 48}));
    makeImage(folder / "b.png", 20, 10);
    // The rename puts another file at the same path, so an answer remembered by path, in libvips'
    // operation cache for example, would still say 64x48.
    std::filesystem::rename(folder / "b.png", path);
    EXPECT_EQ(probeImage(path)->pixelSize, (PixelSize{20, 10}));
}

TEST_F(ImageProbe, TakesBracketsInAFileNameLiterally) {
    // libvips reads "name[options]" as load options when given a file name.
    makeImage(folder / "x.png");
    // Made under a plain name and renamed afterwards, so that only probeImage meets the brackets.
    std::filesystem::rename(folder / "x.png", folder / "shot[page=2].png");
    const std::optional<ImageProbeResult> result = probeImage(folder / "shot[page=2].png");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->format, ImageFormat::png);
}

TEST_F(ImageProbe, GivesTheSameAnswersFromManyThreads) {
    const auto jpeg = withOrientation(makeImage(folder / "t.jpg"), 6);
    const auto webp = makeImage(folder / "t.webp");
    const auto jxl = jpegXL("t.jxl", makeImage(folder / "t.png"), {"-d", "0"});
    // Reference answers, taken on one thread before the others start. They are dereferenced
    // unchecked, so these three files must be readable.
    const std::array expected = {*probeImage(jpeg), *probeImage(webp), *probeImage(jxl)};
    std::atomic<int> mismatches = 0;
    {
        // The threads are joined when this vector is destroyed at the end of the block, so
        // mismatches is final when it is checked. What they capture by reference is declared
        // outside and outlives them.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 30; ++i) {
                    const std::array paths = {jpeg, webp, jxl};
                    // 30 rounds over 3 files read each file ten times per thread, 180 reads in all
                    // for the 6 threads.
                    const std::size_t k = static_cast<std::size_t>(i) % paths.size();
                    if (probeImage(paths[k]) != expected[k])
                        ++mismatches;
                }
            });
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ImageProbe, ImagesReadWhileLibvipsLoadsItsModulesAreAllRead) {
    // libvips starts without its modules; a file no built-in loader claims (a clip's thumbnail, say)
    // loads them while other files are read on other threads.
    const auto png = makeImage(folder / "t.png");
    const auto jpeg = makeImage(folder / "t.jpg");
    ASSERT_TRUE(probeImage(png).has_value());
    const auto words = writeBytes("notes.bin", "just some words\n");
    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    std::atomic<int> failures = 0;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&, t] {
                const auto& path = t % 2 ? png : jpeg;
                // Runs on until the main thread is done and 60 reads have been counted over all
                // threads together.
                while (!done || reads < 60) {
                    if (!probeImage(path))
                        ++failures;
                    ++reads;
                }
            });
        // Waits for 30 reads in total, so that the file no loader claims is probed while the
        // readers are under way.
        while (reads < 30)
            std::this_thread::yield();
        // EXPECT_EQ and not ASSERT_EQ: returning here would leave done false, and the jthread
        // destructors would wait forever for readers that never stop.
        EXPECT_EQ(probeImage(words), std::nullopt);
        done = true;
    }
    EXPECT_EQ(failures, 0) << "of " << reads << " reads";
    // The modules' formats are read once loaded.
    EXPECT_EQ(probeImage(makeImage(folder / "after.avif"))->format, ImageFormat::avif);
}

} // namespace
} // namespace quorvelle::test
