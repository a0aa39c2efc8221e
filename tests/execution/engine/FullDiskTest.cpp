#include "execution/adapters/ImageMagickAdapter.h"
#include "execution/operations/OperationTestRun.h"
#include "support/ScratchMount.h"

#include <QScopeGuard>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using test::describe;
using test::toQString;
using Kind = RunFileState::Kind;

constexpr std::uint64_t scratchSize = 16ull << 20;

std::vector<ExecutionStep> convertTo(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    std::vector<ExecutionStep> steps{ExecutionStep::convert(parameters)};
    if (format == OutputImageFormat::jpeg)
        steps.push_back(ExecutionStep::encodeJPEG(parameters));
    if (format == OutputImageFormat::jxl)
        steps.push_back(ExecutionStep::encodeJXL(
            JPEGXLEncoding{parameters.jxlQuality, parameters.jxlLossless, parameters.jxlEffort}));
    return steps;
}

ExecutionStep halfSize() {
    ResizeParameters parameters;
    parameters.mode = ResizeMode::percentage;
    parameters.percentage = 50;
    return ExecutionStep::resize(parameters);
}

// A full disk is named as such wherever it stops a file, whichever tool met it; the details keep
// what the tool or the system said.
class FullDiskTest : public test::OperationTestRun {
protected:
    void SetUp() override {
        OperationTestRun::SetUp();
        for (const char* tool : {"magick", "cjpeg", "cjxl", "qpdf", "ffmpeg", "jpegoptim", "exiftool"})
            QUORVELLE_REQUIRE_TOOL(tool);
        // Noise keeps every encoder's output about as large as its input.
        noise = test::magickImage(sources / "noise.png",
                                  {"-size", "300x300", "xc:", "+noise", "Random", "-depth", "8"});
        // Huffman tables left unoptimised, so jpegoptim has something to write.
        photo = test::magickImage(sources / "photo.jpg", {toQString(noise), "-quality", "95", "-define",
                                                          "jpeg:optimize-coding=false"});
    }

    // The size of what ImageMagick writes for the steps, as the file's first operation writes it.
    std::uint64_t imageMagickOutputSize(const fs::path& source, const ExecutionStep& step,
                                        const std::string& extension) {
        const fs::path probe = test::makeTempFolder() / ("probe." + extension);
        const auto written =
            ProcessRunner().run(imageMagickInvocation(test::toolPath("magick"), toQString(source), {step},
                                                      toQString(probe), std::nullopt, std::nullopt),
                                {});
        EXPECT_TRUE(written && written->terminationStatus == 0);
        return fs::file_size(probe);
    }

    // The file's run with the temporary folder on a fresh tmpfs that has only about `room` bytes
    // free; none when no scratch file system can be mounted here.
    std::optional<Outcome> runWithTemporaryRoom(const PlannedFile& file, std::uint64_t room) {
        const auto scratch = test::ScratchMount::tmpfs(scratchSize);
        if (!scratch)
            return std::nullopt;
        EXPECT_TRUE(scratch->fillLeaving(room));
        const QByteArray temporary = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", temporary); });
        qputenv("TMPDIR", toQString(scratch->path()).toLocal8Bit());
        return run(file);
    }

    fs::path noise, photo;
};

TEST_F(FullDiskTest, AToolThatRunsOutOfRoomInTheTemporaryFolderSaysTheDiskIsFull) {
    const fs::path pdf = test::writeTextPDF(sources / "report.pdf", {"one", "two"});
    const fs::path clip = test::makeClip(sources / "clip.mp4", 1.0);
    const std::uint64_t page = 4096;
    struct Case {
        const char* name;
        fs::path source;
        std::vector<ExecutionStep> steps;
        std::uint64_t room; // what the earlier steps need; the failing tool's output does not fit
        QString tool;       // the tool's own name in the details
        QString said;       // and some of what it said, kept there
    };
    const std::uint64_t copyOfPhoto = fs::file_size(photo) + page;
    const std::uint64_t beforeMozJPEG =
        imageMagickOutputSize(noise, convertTo(OutputImageFormat::jpeg)[0], "jpg") + page;
    const std::uint64_t beforeJPEGXL =
        imageMagickOutputSize(noise, convertTo(OutputImageFormat::jxl)[0], "png") + page;
    const StripMetadataParameters clean = StripMetadataParameters::privacyClean();
    const std::vector<Case> cases = {
        {"ImageMagick", noise, {halfSize()}, 0, "magick", ""},
        {"MozJPEG", noise, convertTo(OutputImageFormat::jpeg), beforeMozJPEG, "cjpeg", "out of disk space"},
        {"JPEG XL", noise, convertTo(OutputImageFormat::jxl), beforeJPEGXL, "cjxl",
         "No space left on device"},
        {"qpdf, which exits 0 and leaves an empty file", pdf, {ExecutionStep::compressPDF()}, 0, "", ""},
        {"FFmpeg", clip, {ExecutionStep::convertVideo({})}, 0, "ffmpeg", "No space left on device"},
        {"jpegoptim", photo, {ExecutionStep::optimizeJPEG({})}, copyOfPhoto, "jpegoptim", "write failed"},
        {"ExifTool",
         photo,
         {ExecutionStep::stripMetadata(clean, true)},
         copyOfPhoto,
         "exiftool",
         "Error writing output file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString result = QString::fromLatin1(c.name).section(' ', 0, 0);
        const std::optional<Outcome> ran = runWithTemporaryRoom(plan(c.source, result, c.steps), c.room);
        QUORVELLE_REQUIRE_MOUNT(ran);
        const Outcome& outcome = *ran;
        EXPECT_EQ(outcome.state.kind, Kind::failed);
        EXPECT_EQ(outcome.state.message, "The disk is full.") << describe(outcome.state);
        if (!c.tool.isEmpty()) {
            EXPECT_TRUE(outcome.state.technicalDetails.startsWith("Tool: " + c.tool))
                << describe(outcome.state);
            EXPECT_TRUE(outcome.state.technicalDetails.contains(c.said)) << describe(outcome.state);
        }
        EXPECT_FALSE(fs::exists(delivered(result)));
    }
}

// With no room left in the temporary folder, a failure the tool or the file explains keeps its own
// sentence: the disk stands in only where nothing else was said.
TEST_F(FullDiskTest, AFailureWithACauseOfItsOwnIsNotBlamedOnAFullDisk) {
    const std::uint64_t page = 4096;
    writeFile(sources / "notes.png", "just words\n");
    QFile whole(toQString(test::makeImage(sources / "whole.png", 400, 300)));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    writeFile(sources / "cut.png", whole.read(whole.size() / 2));
    fs::copy_file(noise, sources / "picture.jpg"); // a PNG named as a JPEG
    struct Case {
        const char* name;
        fs::path source;
        std::vector<ExecutionStep> steps;
        std::uint64_t room; // the copy jpegoptim works on fits
        QString sentence;
    };
    const std::vector<Case> cases = {
        {"text named .png", sources / "notes.png", {halfSize()}, 0, "This image is damaged or incomplete."},
        {"cut PNG", sources / "cut.png", {halfSize()}, 0, "This image is damaged or incomplete."},
        {"PNG named .jpg",
         sources / "picture.jpg",
         {ExecutionStep::optimizeJPEG({})},
         fs::file_size(noise) + page,
         "This file is not a valid JPEG."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Outcome> outcome =
            runWithTemporaryRoom(plan(c.source, "result", c.steps), c.room);
        QUORVELLE_REQUIRE_MOUNT(outcome);
        EXPECT_EQ(outcome->state.kind, Kind::failed);
        EXPECT_EQ(outcome->state.message, c.sentence) << describe(outcome->state);
    }
}

TEST_F(FullDiskTest, AResultThatDoesNotFitTheOutputFolderSaysTheDiskIsFull) {
    auto scratch = test::ScratchMount::tmpfs(scratchSize);
    QUORVELLE_REQUIRE_MOUNT(scratch);
    ASSERT_TRUE(scratch->fillLeaving(0));
    output = scratch->path();

    const Outcome outcome = run(plan(noise, "smaller.png", {halfSize()}));
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    EXPECT_EQ(outcome.state.message, "The disk is full.") << describe(outcome.state);
    EXPECT_TRUE(outcome.state.technicalDetails.contains("No space left on device"))
        << describe(outcome.state);
    // Nothing half written is left beside the filler.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(output))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"filler"});
}

} // namespace
} // namespace quorvelle
