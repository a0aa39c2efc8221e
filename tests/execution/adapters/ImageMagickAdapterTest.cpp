/*
 * Checks the ImageMagick adapter at two levels. The first tests compare plain values: the options
 * for a resize or a format, the whole command line, the sentence for an error text and the parsed
 * size limits. The fixture tests then run such command lines with the real tool in a temporary
 * folder and read the results back, so a wrong option shows up as a wrong size, format,
 * orientation or frame count. Both levels build their parameters with the same small helpers,
 * which leave unset options at their defaults.
 */
#include "execution/adapters/ImageMagickAdapter.h"

#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using test::toQString;

// Callers pass 1 for a dimension the mode does not use. The expected geometry then shows that it
// is ignored: width mode with 800 and 1 gives "800>", with no trace of the 1.
ResizeParameters resize(ResizeMode mode, std::int64_t width, std::int64_t height, bool neverUpscale = true,
                        std::int64_t percentage = 50) {
    ResizeParameters parameters;
    parameters.mode = mode;
    parameters.width = width;
    parameters.height = height;
    parameters.percentage = percentage;
    parameters.neverUpscale = neverUpscale;
    return parameters;
}

// Sets the format and nothing else, so a table row built straight from this helper also pins the
// default options of that format. Changing a default in ConvertParameters breaks those rows, such
// as AVIF at quality 50 or TIFF with LZW.
ConvertParameters convertTo(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return parameters;
}

TEST(ImageMagickAdapter, ResizeGeometryFollowsTheMode) {
    // In ImageMagick geometry ">" means shrink only and "!" means ignore the aspect ratio. Exact
    // mode gets "!" whether or not upscaling is allowed, so it can enlarge. A percentage above 100
    // is lowered to 100 when upscaling is off: 250 gives "100%>", but stays "250%" when upscaling
    // is allowed.
    const std::vector<std::pair<ResizeParameters, QString>> cases = {
        {resize(ResizeMode::fitWithin, 1920, 1080), "1920x1080>"},
        {resize(ResizeMode::fitWithin, 1920, 1080, false), "1920x1080"},
        {resize(ResizeMode::width, 800, 1), "800>"},
        {resize(ResizeMode::height, 1, 600, false), "x600"},
        {resize(ResizeMode::exact, 640, 480, true), "640x480!"},
        {resize(ResizeMode::exact, 640, 480, false), "640x480!"},
        {resize(ResizeMode::percentage, 1, 1, true, 25), "25%>"},
        {resize(ResizeMode::percentage, 1, 1, false, 250), "250%"},
        {resize(ResizeMode::percentage, 1, 1, true, 250), "100%>"},
    };
    for (const auto& [parameters, geometry] : cases)
        EXPECT_EQ(imageMagickArguments(parameters), (QStringList{"-filter", "Lanczos", "-resize", geometry}))
            << geometry.toStdString();
}

TEST(ImageMagickAdapter, OutputOptionsFollowTheFormat) {
    // JPEG has no transparency, so the image is flattened onto the chosen background before the
    // alpha channel is switched off. Sampling factor 1x1 keeps colour at full resolution.
    ConvertParameters jpeg = convertTo(OutputImageFormat::jpeg);
    jpeg.jpegBackground = FlattenBackground::black;
    ConvertParameters png = convertTo(OutputImageFormat::png);
    png.pngEffort = CompressionEffort::maximum;
    ConvertParameters lossyWebP = convertTo(OutputImageFormat::webp);
    lossyWebP.webpQuality = 0.8;
    lossyWebP.webpEffort = CompressionEffort::fast;
    // Copied from the lossy case with its quality of 0.8 still set. The expected arguments hold no
    // "-quality", which shows that lossless mode leaves the stored quality out, while the effort
    // still sets the method.
    ConvertParameters losslessWebP = lossyWebP;
    losslessWebP.webpLossless = true;
    ConvertParameters avif = convertTo(OutputImageFormat::avif);
    // 0.005 is half a percent and must come out as quality 1, not 0.
    avif.avifQuality = 0.005;
    avif.avifEffort = CompressionEffort::maximum;
    avif.avifFullColor = true;
    ConvertParameters heic = convertTo(OutputImageFormat::heic);
    // 0.555 is 55.5 percent and is rounded up to 56. The full colour copy below differs from this
    // one only by the added chroma option.
    heic.heicQuality = 0.555;
    ConvertParameters fullColorHEIC = heic;
    fullColorHEIC.heicFullColor = true;
    ConvertParameters tiff = convertTo(OutputImageFormat::tiff);
    tiff.tiffCompression = TIFFCompressionOption::zip;

    // For PNG the "-quality" number is no picture quality: its tens digit is the compression level
    // and its last digit the filter, so 95 packs hard and 10 packs lightly. The JXL row uses 10
    // because ImageMagick writes a PNG at that point, as the extension in
    // WritesEveryOutputFormatAtTheResizedSize shows.
    const std::vector<std::pair<ConvertParameters, QStringList>> cases = {
        {jpeg,
         {"-background", "black", "-alpha", "remove", "-alpha", "off", "-quality", "100", "-sampling-factor",
          "1x1"}},
        {png, {"-quality", "95"}},
        {lossyWebP, {"-quality", "80", "-define", "webp:method=2"}},
        {losslessWebP, {"-define", "webp:lossless=true", "-define", "webp:method=2"}},
        {avif, {"-quality", "1", "-define", "heic:speed=3", "-define", "heic:chroma=444"}},
        {convertTo(OutputImageFormat::avif),
         {"-quality", "50", "-define", "heic:speed=6", "-define", "heic:chroma=420"}},
        {convertTo(OutputImageFormat::jxl), {"-quality", "10"}},
        {heic, {"-quality", "56"}},
        {fullColorHEIC, {"-quality", "56", "-define", "heic:chroma=444"}},
        {tiff, {"-compress", "Zip"}},
        {convertTo(OutputImageFormat::tiff), {"-compress", "LZW"}},
    };
    for (const auto& [parameters, arguments] : cases)
        EXPECT_EQ(imageMagickArguments(parameters), arguments) << arguments.join(' ').toStdString();
}

TEST(ImageMagickAdapter, CommandLineReadsOnceAppliesStepsInOrderAndWritesOnce) {
    ConvertParameters webp = convertTo(OutputImageFormat::webp);
    webp.webpQuality = 0.8;
    // The orientation is applied ahead of the steps, so that the resize box of 1920x1080 is
    // measured against the upright picture. The encoder options come last, just before the output
    // path. The effort was left at its default, which gives method 4.
    const auto invocation = imageMagickInvocation(
        "/prefix/bin/magick", "/work/in.png",
        {ExecutionStep::resize(resize(ResizeMode::fitWithin, 1920, 1080)), ExecutionStep::convert(webp)},
        "/work/artifact-1.webp", std::nullopt, ImageFormat::webp);
    EXPECT_EQ(invocation.executableURL, "/prefix/bin/magick");
    EXPECT_EQ(invocation.arguments,
              (QStringList{"/work/in.png", "-auto-orient", "-filter", "Lanczos", "-resize", "1920x1080>",
                           "-quality", "80", "-define", "webp:method=4", "/work/artifact-1.webp"}));
    EXPECT_EQ(invocation.environment, ToolInvocation::defaultEnvironment());
    EXPECT_FALSE(invocation.currentDirectoryURL);

    // Two resizes stay two separate operations in their given order. The decodeJXL step between
    // them adds no argument, and without a convert step there are no encoder options before the
    // output path.
    const auto twoResizes = imageMagickInvocation(
        "/m", "/in.png",
        {ExecutionStep::resize(resize(ResizeMode::width, 100, 1)), ExecutionStep::decodeJXL(),
         ExecutionStep::resize(resize(ResizeMode::height, 1, 50, false))},
        "/out.png", 1, ImageFormat::png);
    EXPECT_EQ(twoResizes.arguments,
              (QStringList{"/in.png", "-auto-orient", "-filter", "Lanczos", "-resize", "100>", "-filter",
                           "Lanczos", "-resize", "x50", "/out.png"}));
}

TEST(ImageMagickAdapter, OnlyTheFirstFrameIsReadWhenTheResultCannotAnimate) {
    struct Case {
        std::optional<std::int64_t> frames;
        std::optional<ImageFormat> finalFormat;
        QString input;
    };
    // "[0]" needs both a known count above one and a known final format that holds a single
    // picture. With one frame, an unknown count or no final format the path is passed unchanged,
    // so nothing is dropped on a guess.
    const std::vector<Case> cases = {
        {12, ImageFormat::png, "/in.gif[0]"}, {12, ImageFormat::jpeg, "/in.gif[0]"},
        {12, ImageFormat::webp, "/in.gif"},   {12, ImageFormat::gif, "/in.gif"},
        {1, ImageFormat::png, "/in.gif"},     {std::nullopt, ImageFormat::png, "/in.gif"},
        {12, std::nullopt, "/in.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << testing::PrintToString(c.frames) << " frames to "
                     << (c.finalFormat ? toRaw(*c.finalFormat).toStdString() : "no format"));
        // With no steps given, the input path is still the first argument, which is where the
        // frame selector is attached.
        EXPECT_EQ(
            imageMagickInvocation("/m", "/in.gif", {}, "/out", c.frames, c.finalFormat).arguments.first(),
            c.input);
    }
}

TEST(ImageMagickAdapter, ErrorSentenceFollowsThePhraseOrder) {
    // The first row holds two known phrases, and the missing decoder must win over the premature
    // end, so the order of the checks matters. Letter case does not: "IMPROPER IMAGE HEADER" is
    // still recognised. The exit status appears only when no phrase matches, as with 139 and
    // "something else".
    const std::vector<std::tuple<int, QString, QString>> cases = {
        {1, "convert: no decode delegate for this image format `XYZ'; Premature End Of file",
         "The installed ImageMagick can't read this format."},
        {1, "convert-im6.q16: Premature end of JPEG file `in.jpg'", "This image is damaged or incomplete."},
        {1, "IMPROPER IMAGE HEADER", "This image is damaged or incomplete."},
        {1, "tiff: Not a TIFF file, bad version number", "This image is damaged or incomplete."},
        {1, "no encode delegate for this image format `HEIC'",
         "This format is not supported by the installed ImageMagick build."},
        {1, "unable to open image `/gone.png': No such file or directory",
         "The file could not be opened. Check that it still exists and is readable."},
        {1, "Permission denied", "The file could not be opened. Check that it still exists and is readable."},
        {1, "convert-im6.q16: width or height exceeds limit `in.png' @ error/cache.c/OpenPixelCache/4039.",
         "The image is too large for ImageMagick's limits."},
        {1, "convert-im6.q16: cache resources exhausted `in.jpg' @ error/cache.c/OpenPixelCache/4246.",
         "The image is too large for ImageMagick's limits."},
        {1, "memory allocation failed", "The image is too large for the available memory."},
        {1, "", "The conversion process exited unexpectedly (status 1)."},
        {139, "something else", "The conversion process exited unexpectedly (status 139)."},
    };
    for (const auto& [status, text, sentence] : cases)
        EXPECT_EQ(imageMagickErrorMessage(status, text), sentence) << text.toStdString();
    // Fixes the length of the damage list, so adding or removing a phrase has to be matched here.
    EXPECT_EQ(imageMagickDamagePhrases().size(), 14);
}

// "no images defined" alone is all ImageMagick 6 says when its PNG reader refuses an image.
TEST(ImageMagickAdapter, ANoImageReadWithoutAReasonIsToldApart) {
    // The phrase counts only when no other message explains it. In the second text the line about
    // insufficient image data gives the reason, and in the third the phrase is absent, so both are
    // false.
    EXPECT_TRUE(imageMagickReadNothingUnexplained(
        "convert-im6.q16: no images defined `out.png' @ error/convert.c/ConvertImageCommand/3234."));
    EXPECT_FALSE(imageMagickReadNothingUnexplained("convert-im6.q16: insufficient image data in file "
                                                   "`t.png'\nconvert-im6.q16: no images defined `o.png'"));
    EXPECT_FALSE(imageMagickReadNothingUnexplained("convert-im6.q16: unable to write file `o.png'"));
}

TEST(ImageMagickAdapter, PixelLimitsAreReadFromTheResourceList) {
    using Limits = ImageMagickPixelLimits;
    // Suffixes are decimal: 16KP is 16,000 and 214.7MP is 214,700,000. Only width and height are
    // kept, so area and memory lines change nothing. "unlimited" and a missing line both give an
    // empty limit, and one side can be limited without the other.
    const std::vector<std::pair<QString, Limits>> cases = {
        {"Resource limits:\n  Width: 16KP\n  Height: 16KP\n  List length: unlimited\n  Area: 128MP\n",
         {16'000, 16'000}},
        {"Resource limits:\n  Width: 214.7MP\n  Height: 214.7MP\n  Area: 34.36GP\n",
         {214'700'000, 214'700'000}},
        {"  Width: 1000P\n  Height: unlimited\n", {1'000, std::nullopt}},
        {"Resource limits:\n  Memory: 256MiB\n", {}},
    };
    for (const auto& [output, limits] : cases)
        EXPECT_EQ(parseImageMagickPixelLimits(output), limits) << output.toStdString();
    // A limit is inclusive, so 16,000 passes and 16,001 fails. Each side is compared with its own
    // limit, which is why a height of 100,000 is refused even at a width of 9. Empty limits admit
    // the large image.
    EXPECT_TRUE((Limits{16'000, 16'000}.admit({16'000, 9})));
    EXPECT_FALSE((Limits{16'000, 16'000}.admit({16'001, 9})));
    EXPECT_FALSE((Limits{16'000, 16'000}.admit({9, 100'000})));
    EXPECT_TRUE(Limits{}.admit({100'000, 100'000}));

    // The installed ImageMagick's own list reads as some limit or none, never as zero.
    QUORVELLE_REQUIRE_TOOL("magick");
    const auto listed = ProcessRunner().run(imageMagickResourceListInvocation(test::toolPath("magick")), {});
    ASSERT_TRUE(listed && listed->terminationStatus == 0);
    const Limits installed = parseImageMagickPixelLimits(listed->stdoutText());
    EXPECT_TRUE(installed.admit({64, 48})) << listed->stdoutText().toStdString();
}

// Runs the adapter's command line with the real ImageMagick and reads back what it wrote.
class ImageMagickRun : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the tests do not share a folder or
    // its output files.
    void SetUp() override {
        QUORVELLE_REQUIRE_TOOL("magick");
        folder = test::makeTempFolder();
    }

    // For runs that must succeed: a nonzero exit fails the test and prints what the tool wrote to
    // its error stream. EXPECT is used because the fatal ASSERT forms cannot be used in a function
    // that returns a value.
    ProcessResult run(const std::filesystem::path& input, const std::vector<ExecutionStep>& steps,
                      const std::filesystem::path& output, std::optional<std::int64_t> frames = std::nullopt,
                      std::optional<ImageFormat> finalFormat = std::nullopt) {
        const auto result =
            ProcessRunner().run(imageMagickInvocation(test::toolPath("magick"), toQString(input), steps,
                                                      toQString(output), frames, finalFormat),
                                {});
        EXPECT_TRUE(result.has_value());
        EXPECT_EQ(result->terminationStatus, 0) << result->stderrText().toStdString();
        return *result;
    }

    // "width height format frames" of the file.
    QString describe(const std::filesystem::path& file) {
        // ImageMagick prints this format once for each frame, so an animation of three frames
        // gives three lines. Only the first is kept, and its last field already holds the total
        // count.
        const auto result = test::runTool("magick", {toQString(file), "-format", "%w %h %m %n\\n", "info:"});
        return QString::fromUtf8(result.output).section('\n', 0, 0);
    }

    std::filesystem::path folder;
};

TEST_F(ImageMagickRun, WritesEveryOutputFormatAtTheResizedSize) {
    const auto input = test::makeImage(folder / "in.png", 64, 48, {"-alpha", "on"});
    // The 64x48 input fits a 32x32 box at half size, hence 32x24 throughout. ImageMagick reports
    // AVIF as HEIC too, so only the leading bytes tell those two files apart.
    const std::vector<std::tuple<OutputImageFormat, const char*, QString, QByteArray>> cases = {
        {OutputImageFormat::jpeg, "jpg", "32 24 JPEG 1", "\xff\xd8\xff"},
        {OutputImageFormat::png, "png", "32 24 PNG 1", "\x89PNG"},
        {OutputImageFormat::webp, "webp", "32 24 WEBP 1", "RIFF"},
        {OutputImageFormat::avif, "avif", "32 24 HEIC 1", "ftypavif"},
        {OutputImageFormat::jxl, "png", "32 24 PNG 1", "\x89PNG"},
        {OutputImageFormat::heic, "heic", "32 24 HEIC 1", "ftypheic"},
        {OutputImageFormat::tiff, "tiff", "32 24 TIFF 1", "II*"},
    };
    for (const auto& [format, extension, description, magic] : cases) {
        // The format goes into the name because PNG and JXL share the png extension here and would
        // otherwise be told apart by nothing.
        const auto output = folder / (toRaw(format).toStdString() + "." + extension);
        run(input,
            {ExecutionStep::resize(resize(ResizeMode::fitWithin, 32, 32)),
             ExecutionStep::convert(convertTo(format))},
            output);
        EXPECT_EQ(describe(output), description) << extension;
        QFile file(toQString(output));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << extension;
        // A search within the first bytes is used, not a comparison at the start, because the
        // "ftyp" marks of AVIF and HEIC come after a four-byte length.
        EXPECT_TRUE(file.read(16).contains(magic)) << extension;
    }
}

TEST_F(ImageMagickRun, GeometryOnARealImage) {
    const auto input = test::makeImage(folder / "in.png", 64, 48);
    // Sizes follow from the 4:3 input. Fitting 64x48 into 100x100 scales by 100/64, giving 100x75,
    // and a width of 16 gives a height of 12. At 200 percent the result stays 64x48 unless
    // upscaling is allowed, when it doubles to 128x96.
    const std::vector<std::pair<ResizeParameters, QString>> cases = {
        {resize(ResizeMode::fitWithin, 100, 100), "64 48"}, // never upscaled
        {resize(ResizeMode::fitWithin, 100, 100, false), "100 75"},
        {resize(ResizeMode::width, 16, 1), "16 12"},
        {resize(ResizeMode::height, 1, 24), "32 24"},
        {resize(ResizeMode::exact, 10, 30), "10 30"},
        {resize(ResizeMode::exact, 128, 128), "128 128"}, // exact ignores never-upscale
        {resize(ResizeMode::percentage, 1, 1, true, 25), "16 12"},
        {resize(ResizeMode::percentage, 1, 1, true, 200), "64 48"},
        {resize(ResizeMode::percentage, 1, 1, false, 200), "128 96"},
    };
    int n = 0;
    for (const auto& [parameters, size] : cases) {
        const auto output = folder / ("out-" + std::to_string(++n) + ".png");
        run(input, {ExecutionStep::resize(parameters)}, output);
        EXPECT_EQ(describe(output).section(' ', 0, 1), size)
            << imageMagickArguments(parameters).join(' ').toStdString();
    }
}

TEST_F(ImageMagickRun, StoresTheImageUpright) {
    QUORVELLE_REQUIRE_TOOL("exiftool");
    const auto input = test::makeImage(folder / "rotated.jpg", 64, 48);
    // The "#" makes exiftool take 6 as a raw value, which means the picture must be turned by 90
    // degrees for display. Only the tag changes; the stored pixels stay 64x48.
    ASSERT_EQ(test::runTool("exiftool", {"-q", "-Orientation#=6", "-overwrite_original", toQString(input)})
                  .exitCode,
              0);
    const auto output = folder / "upright.jpg";
    run(input, {ExecutionStep::convert(convertTo(OutputImageFormat::jpeg))}, output);
    const auto result =
        test::runTool("magick", {toQString(output), "-format", "%w %h %[orientation]", "info:"});
    // Width and height have swapped, so the pixels themselves were turned. The tag must read
    // TopLeft as well, or a viewer would turn the picture a second time.
    EXPECT_EQ(QString::fromUtf8(result.output).trimmed(), "48 64 TopLeft");
}

TEST_F(ImageMagickRun, AnimationKeepsItsFramesOnlyWhereTheFormatCanAnimate) {
    const auto input = folder / "anim.gif";
    ASSERT_EQ(test::runTool("magick", {"-delay", "10", "-size", "64x48", "gradient:red-blue",
                                       "gradient:blue-green", "gradient:green-red", toQString(input)})
                  .exitCode,
              0);
    const auto png = folder / "first.png";
    // The frame count is handed in by the caller. With 3 and PNG the command reads only the first
    // frame; otherwise ImageMagick would write a numbered file for each one.
    run(input, {ExecutionStep::convert(convertTo(OutputImageFormat::png))}, png, 3, ImageFormat::png);
    EXPECT_EQ(describe(png), "64 48 PNG 1");
    EXPECT_FALSE(std::filesystem::exists(folder / "first-1.png")); // one file, not one per frame

    const auto webp = folder / "all.webp";
    run(input, {ExecutionStep::convert(convertTo(OutputImageFormat::webp))}, webp, 3, ImageFormat::webp);
    // Field 3 counts from zero, so this is the frame count alone.
    EXPECT_EQ(describe(webp).section(' ', 3), "3");
}

TEST_F(ImageMagickRun, DamagedInputGivesTheDamageSentence) {
    const auto input = test::makeImage(folder / "whole.jpg", 64, 48);
    QFile whole(toQString(input));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(toQString(folder / "cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first third still begins with the JPEG signature, so the file is taken for a JPEG whose
    // data stops early.
    cut.write(bytes.left(bytes.size() / 3));
    // Closing writes out the buffered bytes before the other process opens the file.
    cut.close();

    // Started directly and not through run(), which would fail the test on a nonzero exit status.
    const auto result = ProcessRunner().run(
        imageMagickInvocation(test::toolPath("magick"), cut.fileName(),
                              {ExecutionStep::convert(convertTo(OutputImageFormat::png))},
                              toQString(folder / "out.png"), std::nullopt, ImageFormat::png),
        {});
    ASSERT_TRUE(result.has_value());
    // ImageMagick may write what it could decode and still warn; the sentence is what matters here.
    EXPECT_EQ(imageMagickErrorMessage(result->terminationStatus, result->stderrText()),
              "This image is damaged or incomplete.")
        << result->stderrText().toStdString();
}

} // namespace
} // namespace quorvelle
