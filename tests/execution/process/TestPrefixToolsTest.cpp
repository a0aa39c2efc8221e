// Runs every tool of the test prefix once on a tiny real input, so a broken install shows at once.
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

// Gives each test a temporary folder of its own, in which the inputs are made and the tools leave
// their output.
class TestPrefixTools : public ::testing::Test {
protected:
    std::filesystem::path folder = makeTempFolder();
    QString at(const char* name) const { return toQString(folder / name); }
    // Returns at most count bytes from the start of a file, enough to compare its signature. A
    // file that is missing or can't be opened gives an empty array, so the comparison fails as an
    // ordinary expectation.
    static QByteArray head(const QString& path, int count) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
    }
};

TEST_F(TestPrefixTools, ImageToolsProduceRealOutput) {
    for (const char* tool : {"magick", "cjpeg", "exiftool", "jpegoptim", "oxipng", "cjxl", "djxl", "gifski"})
        QUORVELLE_REQUIRE_TOOL(tool);
    makeImage(folder / "a.png");
    // The same size as a.png but flipped, so gifski gets two frames that fit together.
    makeImage(folder / "b.png", 64, 48, {"-flip"});

    // Turns a success into an empty string and a failure into the tool's output, so comparing with
    // "" puts the tool's own words into the test report.
    auto ok = [](const CommandResult& r) { return r.exitCode == 0 ? std::string() : r.output.toStdString(); };
    EXPECT_EQ(ok(runTool("cjpeg", {"-quality", "80", "-outfile", at("a.jpg"), at("a.png")})), "");
    // A JPEG file starts with FF D8. Checking the signature shows that the tool wrote the format
    // and did not just exit with 0.
    EXPECT_EQ(head(at("a.jpg"), 2), QByteArray("\xFF\xD8"));

    const CommandResult exif = runTool("exiftool", {"-s", "-ImageWidth", at("a.jpg")});
    EXPECT_EQ(exif.exitCode, 0);
    EXPECT_TRUE(exif.output.contains("64")) << exif.output.toStdString();

    // jpegoptim rewrites a.jpg in place, so the size check at the end of this test reads the
    // optimized file.
    EXPECT_EQ(ok(runTool("jpegoptim", {"--strip-none", at("a.jpg")})), "");
    EXPECT_EQ(ok(runTool("oxipng", {"-o", "2", "--out", at("a-opt.png"), at("a.png")})), "");
    EXPECT_EQ(head(at("a-opt.png"), 4), QByteArray("\x89PNG"));

    // Distance 0 asks for lossless JPEG XL. djxl then reads what cjxl wrote, so the pair is tested
    // as a round trip.
    EXPECT_EQ(ok(runTool("cjxl", {at("a.png"), at("a.jxl"), "-d", "0"})), "");
    EXPECT_EQ(ok(runTool("djxl", {at("a.jxl"), at("a-back.png")})), "");
    EXPECT_EQ(head(at("a-back.png"), 4), QByteArray("\x89PNG"));

    EXPECT_EQ(ok(runTool("gifski", {"--quiet", "-o", at("a.gif"), at("a.png"), at("b.png")})), "");
    EXPECT_EQ(head(at("a.gif"), 3), QByteArray("GIF"));

    const CommandResult size = runTool("magick", {at("a.jpg"), "-format", "%w %h", "info:"});
    EXPECT_EQ(size.output.trimmed(), "64 48");
}

TEST_F(TestPrefixTools, DocumentAndMediaToolsProduceRealOutput) {
    for (const char* tool : {"qpdf", "pdftotext", "ffmpeg"})
        QUORVELLE_REQUIRE_TOOL(tool);
    // The two words are what pdftotext must find again below, which proves that text was extracted
    // and not just a file written.
    writeTextPDF(folder / "doc.pdf", {"Hello", "World"});
    EXPECT_EQ(runTool("qpdf", {"--check", at("doc.pdf")}).exitCode, 0);
    EXPECT_EQ(runTool("qpdf", {at("doc.pdf"), "--rotate=+90", at("rotated.pdf")}).exitCode, 0);
    EXPECT_EQ(runTool("pdftotext", {at("doc.pdf"), at("doc.txt")}).exitCode, 0);
    QFile text(at("doc.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray extracted = text.readAll();
    EXPECT_TRUE(extracted.contains("Hello") && extracted.contains("World")) << extracted.toStdString();

    makeClip(folder / "clip.mp4");
    // The -vn option drops the video, so the clip needs an audio track for this to write anything.
    // The loglevel keeps the output down to errors, which the expectation below prints.
    const CommandResult audio = runTool(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-i", at("clip.mp4"), "-vn", at("clip.m4a")});
    EXPECT_EQ(audio.exitCode, 0) << audio.output.toStdString();
    // QFile reports size 0 for a file that doesn't exist, so this covers a missing output too.
    EXPECT_GT(QFile(at("clip.m4a")).size(), 0);
}

} // namespace
} // namespace quorvelle::test
