/*
 * Checks how the text a failed image encoder prints becomes one sentence for the user, first from
 * a table of fixed phrases and then from real runs. The table calls the two interpreters directly
 * with status 1, while the real runs pass a process's own status and standard error to the same
 * functions. The decoder's path is tested apart, since it is derived from the encoder's.
 */
#include "execution/adapters/EncoderAdapters.h"

#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

TEST(EncoderErrorMessages, MatchPhrasesInOrder) {
    // The function pointer lets both interpreters share one table. Text that matches no phrase
    // falls back to the status, so "" gives "(status 1)", and so does an unrecognized input
    // format, which is not taken for damage.
    struct Case {
        QString (*interpreter)(std::int32_t, const QString&);
        QString text, sentence;
    };
    const std::vector<Case> cases = {
        {jpegXLErrorMessage, "Input file is truncated", "This image is damaged or incomplete."},
        {jpegXLErrorMessage, "DecompressJxlToPackedPixelFile failed", "This image is damaged or incomplete."},
        {jpegXLErrorMessage, "Getting pixel data failed.", "This image is damaged or incomplete."},
        {jpegXLErrorMessage, "Failed to write output", "JPEG XL could not write the staged file."},
        {jpegXLErrorMessage, "Could not write x; permission denied",
         "JPEG XL could not write the staged file."},
        {jpegXLErrorMessage, "", "JPEG XL exited unexpectedly (status 1)."},
        {mozJPEGErrorMessage, "Not a JPEG file: starts with 0x89", "This image is damaged or incomplete."},
        {mozJPEGErrorMessage, "Premature end of JPEG file", "This image is damaged or incomplete."},
        {mozJPEGErrorMessage, "Empty input file", "This image is damaged or incomplete."},
        {mozJPEGErrorMessage, "cjpeg: can't open /w/out.jpg", "MozJPEG could not write the staged file."},
        {mozJPEGErrorMessage, "Unrecognized input file format", "MozJPEG exited unexpectedly (status 1)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.interpreter(1, c.text), c.sentence) << c.text.toStdString();
}

TEST(JPEGXLDecoderURL, IsBesideTheEncoder) {
    EXPECT_EQ(jpegXLDecoderURL("/home/linuxbrew/.linuxbrew/opt/jpeg-xl/bin/cjxl"),
              "/home/linuxbrew/.linuxbrew/opt/jpeg-xl/bin/djxl");
}

TEST(EncoderErrorMessages, ExplainRealFailures) {
    for (const char* tool : {"djxl", "cjxl", "cjpeg", "magick"})
        QUORVELLE_REQUIRE_TOOL(tool);
    const auto folder = makeTempFolder();
    const auto png = makeImage(folder / "a.png");
    ASSERT_EQ(runTool("cjxl", {toQString(png), toQString(folder / "a.jxl"), "-d", "0"}).exitCode, 0);
    QFile jxl(toQString(folder / "a.jxl"));
    ASSERT_TRUE(jxl.open(QIODevice::ReadWrite));
    // Keeps the first 40 bytes of a finished file, so the decoder meets an image cut short.
    jxl.resize(40);
    jxl.close();
    QFile empty(toQString(folder / "empty.ppm"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    ProcessRunner runner;
    const auto run = [&](const QString& tool, const QStringList& arguments, auto interpreter) {
        const auto result =
            runner.run({toolPath(tool), arguments, ToolInvocation::defaultEnvironment(), std::nullopt}, {});
        EXPECT_TRUE(result.has_value());
        // The interpreters explain failures, so a run that succeeds would make the sentence checks
        // below meaningless.
        EXPECT_NE(result->terminationStatus, 0);
        return interpreter(result->terminationStatus, result->stderrText());
    };
    EXPECT_EQ(run("djxl", {toQString(folder / "a.jxl"), toQString(folder / "b.png")}, jpegXLErrorMessage),
              "This image is damaged or incomplete.");
    EXPECT_EQ(run("cjpeg", {"-outfile", toQString(folder / "b.jpg"), toQString(folder / "empty.ppm")},
                  mozJPEGErrorMessage),
              "This image is damaged or incomplete.");
    // The input is the intact PNG and no/such was not created, so this failure comes from the
    // output side.
    EXPECT_EQ(run("cjpeg", {"-outfile", toQString(folder / "no/such/folder.jpg"), toQString(png)},
                  mozJPEGErrorMessage),
              "MozJPEG could not write the staged file.");
}

} // namespace
} // namespace quorvelle::test
