/*
 * Checks the command line built for jpegoptim and the sentences that failures of jpegoptim and
 * oxipng are turned into. Fixed texts pin which phrase leads to which sentence, without starting a
 * tool. The other tests run the real programs through ProcessRunner on files in a temporary
 * folder, then hand the exit status and output to the same interpreter functions, so a change in a
 * tool's wording shows up here. Those tests first require the tools they use, magick among them
 * for making the pictures.
 */
#include "execution/adapters/OptimizerAdapters.h"

#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

// Sets the three fields the jpegoptim arguments are tested with; the others keep the defaults of
// OptimizeParameters.
OptimizeParameters parameters(OptimizeMode mode, std::int64_t quality, bool progressive) {
    OptimizeParameters p;
    p.mode = mode;
    p.jpegMaxQuality = quality;
    p.jpegProgressive = progressive;
    return p;
}

// QStringList compares element by element, so these checks fix the order of the arguments as well
// as their presence, with the file last.
TEST(JpegOptimInvocation, BuildsTheArguments) {
    const auto arguments = [](const OptimizeParameters& p) {
        return jpegOptimInvocation("/opt/bin/jpegoptim", "/w/a.jpg", p).arguments;
    };
    // Lossless mode leaves the quality out: 82 is given, yet no -m option appears.
    EXPECT_EQ(arguments(parameters(OptimizeMode::lossless, 82, false)),
              (QStringList{"--strip-none", "/w/a.jpg"}));
    EXPECT_EQ(arguments(parameters(OptimizeMode::lossless, 0, true)),
              (QStringList{"--strip-none", "--all-progressive", "/w/a.jpg"}));
    // Only here does the quality reach the command line, joined to its option as the single
    // argument "-m82".
    EXPECT_EQ(arguments(parameters(OptimizeMode::smallerFile, 82, true)),
              (QStringList{"--strip-none", "-m82", "--all-progressive", "/w/a.jpg"}));
    const ToolInvocation invocation = jpegOptimInvocation("/opt/bin/jpegoptim", "/w/a.jpg", {});
    EXPECT_EQ(invocation.executableURL, "/opt/bin/jpegoptim");
    EXPECT_EQ(invocation.environment, ToolInvocation::defaultEnvironment());
    EXPECT_EQ(invocation.currentDirectoryURL, std::nullopt);
}

TEST(JpegOptimInvocation, OptimizesARealJPEGInPlace) {
    QUORVELLE_REQUIRE_TOOL("jpegoptim");
    QUORVELLE_REQUIRE_TOOL("magick");
    // Saved at quality 98 so that a limit of 60 has something to remove; a picture already below
    // the limit might not shrink.
    const auto jpeg = makeImage(makeTempFolder() / "a.jpg", 64, 48, {"-quality", "98"});
    // Taken before the run, because jpegoptim replaces the file under the same path.
    const auto before = std::filesystem::file_size(jpeg);
    ProcessRunner runner;
    const auto result = runner.run(jpegOptimInvocation(toolPath("jpegoptim"), toQString(jpeg),
                                                       parameters(OptimizeMode::smallerFile, 60, true)),
                                   {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->terminationStatus, 0) << result->stdoutText().toStdString();
    EXPECT_LT(std::filesystem::file_size(jpeg), before);
}

TEST(JpegOptimErrorMessage, ReadsTheErrorLinesJpegoptimWritesToStandardOutput) {
    QUORVELLE_REQUIRE_TOOL("jpegoptim");
    QUORVELLE_REQUIRE_TOOL("magick");
    const auto folder = makeTempFolder();
    // Made as .png and then renamed, since ImageMagick picks the format from the extension: asking
    // for picture.jpg directly would give a real JPEG and no failure.
    makeImage(folder / "picture.png");
    std::filesystem::rename(folder / "picture.png", folder / "picture.jpg");
    // Verbose, so jpegoptim names the reason beside its "[ERROR]".
    ToolInvocation invocation =
        jpegOptimInvocation(toolPath("jpegoptim"), toQString(folder / "picture.jpg"), {});
    invocation.arguments.prepend("-v");
    ProcessRunner runner;
    const auto result = runner.run(invocation, {});
    ASSERT_TRUE(result.has_value());
    // The sentences below only mean something for a failed run, so a zero status ends the test
    // here.
    ASSERT_NE(result->terminationStatus, 0);
    EXPECT_EQ(jpegOptimErrorMessage(result->terminationStatus, result->stderrText(), result->stdoutText()),
              "This file is not a valid JPEG.");
    // The same failure without standard output falls back to the general sentence, which shows
    // that the reason was found in standard output alone. The status comes from the result, so the
    // test does not depend on its number.
    EXPECT_EQ(jpegOptimErrorMessage(result->terminationStatus, result->stderrText()),
              QStringLiteral("jpegoptim exited unexpectedly (status %1).").arg(result->terminationStatus));
}

TEST(OptimizerErrorMessages, MatchPhrasesInOrder) {
    struct Case {
        // Holds the jpegoptim lambda as well as the plain oxiPNGErrorMessage function.
        std::function<QString(std::int32_t, const QString&)> interpreter;
        QString text, sentence;
    };
    // Leaves out the third argument, standard output, so the rows are read as standard error
    // alone.
    const auto jpegoptim = [](std::int32_t s, const QString& e) { return jpegOptimErrorMessage(s, e); };
    // Rows with two phrases fix which one wins: "Invalid JPEG file structure; permission" is an
    // invalid JPEG, not a write failure. Near misses matter too: "[ERROR]" means an invalid JPEG
    // but "[Compress ERROR]" does not, and "header" alone does not make a file "not a valid PNG".
    // Text with no known phrase, or none at all, gives the sentence with the status.
    const std::vector<Case> cases = {
        {jpegoptim, "x.jpg (Not a JPEG file: starts with 0x89 0x50) [ERROR]",
         "This file is not a valid JPEG."},
        {jpegoptim, "Invalid JPEG file structure; permission", "This file is not a valid JPEG."},
        {jpegoptim, "jpegoptim: can't open x.jpg", "jpegoptim could not write the staged file."},
        {jpegoptim, "Permission denied", "jpegoptim could not write the staged file."},
        {jpegoptim, "x.jpg  [ERROR]", "This file is not a valid JPEG."},
        {jpegoptim, "x.jpg 64x48 24bit N JFIF  [Compress ERROR]",
         "jpegoptim exited unexpectedly (status 1)."},
        {jpegoptim, "", "jpegoptim exited unexpectedly (status 1)."},
        {oxiPNGErrorMessage, "Not a PNG file: too small", "This file is not a valid PNG."},
        {oxiPNGErrorMessage, "Invalid header detected", "This file is not a valid PNG."},
        {oxiPNGErrorMessage, "CRC mismatch: corrupt chunk; permission", "This file is not a valid PNG."},
        {oxiPNGErrorMessage, "Permission denied (os error 13)", "oxipng could not write the staged file."},
        {oxiPNGErrorMessage, "Invalid data found; unable to read PNG file",
         "This image is damaged or incomplete."},
        {oxiPNGErrorMessage, "Unexpected color type in header", "This image is damaged or incomplete."},
        {oxiPNGErrorMessage, "", "oxipng exited unexpectedly (status 1)."},
    };
    // Each row runs with status 1, hence "(status 1)" in the fallback sentences.
    for (const Case& c : cases)
        EXPECT_EQ(c.interpreter(1, c.text), c.sentence) << c.text.toStdString();
}

// Each optimizer as a run calls it, on files that are not what their names say or are damaged.
TEST(OptimizerErrorMessages, ExplainRealFailures) {
    QUORVELLE_REQUIRE_TOOL("oxipng");
    QUORVELLE_REQUIRE_TOOL("jpegoptim");
    QUORVELLE_REQUIRE_TOOL("magick");
    namespace fs = std::filesystem;
    const auto folder = makeTempFolder();
    QFile text(toQString(folder / "notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello\n");
    // Closed so that the bytes are on disk before oxipng reads them.
    text.close();
    const fs::path whole = makeImage(folder / "whole.png", 200, 150);
    fs::copy_file(whole, folder / "cut.png");
    // Keeps the first two fifths, so the file still begins as a PNG but its picture data stops
    // early. The size is multiplied first: 1000 bytes give 2000 / 5 = 400, while 2 / 5 by itself
    // would be 0 in whole numbers.
    fs::resize_file(folder / "cut.png", fs::file_size(whole) * 2 / 5);
    // One byte of the header chunk's data changed, so its checksum no longer matches.
    fs::copy_file(whole, folder / "crc.png");
    QFile changed(toQString(folder / "crc.png"));
    // WriteOnly would empty the file; ReadWrite keeps the other bytes.
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    // A PNG has 8 signature bytes, then 4 of length and 4 of chunk type, so the header's data
    // starts at 16. The width takes 16 to 19, and 20 is the first byte of the height, 0 for a
    // picture this small.
    changed.seek(20);
    changed.write("\x7f");
    changed.close();
    fs::copy_file(whole, folder / "picture.jpg");

    // A PNG named .jpg goes to jpegoptim, which without -v prints only "[ERROR]" after the name.
    const std::pair<const char*, QString> cases[] = {
        {"notes.png", "This file is not a valid PNG."},
        {"cut.png", "This image is damaged or incomplete."},
        {"crc.png", "This image is damaged or incomplete."},
        {"picture.jpg", "This file is not a valid JPEG."},
    };
    ProcessRunner runner;
    for (const auto& [file, sentence] : cases) {
        SCOPED_TRACE(file);
        const QString path = toQString(folder / file);
        // The name picks the tool, not the content, which is how the PNG in picture.jpg reaches
        // jpegoptim.
        const bool png = path.endsWith(".png");
        const auto result =
            runner.run(png ? ToolInvocation{toolPath("oxipng"),
                                            {"--out", toQString(folder / "o.png"), path},
                                            ToolInvocation::defaultEnvironment(),
                                            std::nullopt}
                           : jpegOptimInvocation(toolPath("jpegoptim"), path, OptimizeParameters{}),
                       {});
        ASSERT_TRUE(result.has_value());
        EXPECT_NE(result->terminationStatus, 0);
        // jpegoptim's interpreter needs standard output as well, where its "[ERROR]" stands;
        // oxipng's reads standard error only.
        EXPECT_EQ(png ? oxiPNGErrorMessage(result->terminationStatus, result->stderrText())
                      : jpegOptimErrorMessage(result->terminationStatus, result->stderrText(),
                                              result->stdoutText()),
                  sentence)
            << result->stderrText().toStdString() << result->stdoutText().toStdString();
    }
}

} // namespace
} // namespace quorvelle::test
