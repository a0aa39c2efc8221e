/*
 * Checks the values that planning starts from and produces: the first virtual state and the
 * original facts taken from an input file, then the texts, equality and hashes of execution steps
 * and outcomes. Input files are plain records filled in by a helper, so facts such as size or
 * orientation are whatever the test sets. Facts that weren't set show how missing information is
 * carried over, either as an absent value or as a plain default.
 */
#include "core/plan/VirtualFileState.h"

#include "core/files/InputFile.h"
#include "core/plan/PreviewContext.h"
#include "core/steps/ActionOutcome.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The parent folder's name matters, since the original facts report it. Passing no byte count
// stands for a file whose size isn't known.
InputFile input(const QString& name, FileKind kind, FileFacts facts = {},
                std::optional<std::int64_t> bytes = 10) {
    InputFile file;
    file.id = QUuid::createUuid();
    file.sourceURL = std::filesystem::path("/photos/Trip 2024") / name.toStdString();
    file.displayName = name;
    file.fileKind = kind;
    file.byteCount = bytes;
    file.facts = facts;
    return file;
}

TEST(VirtualFileState, FirstStateOfAnImage) {
    FileFacts facts;
    facts.pixelSize = PixelSize{4000, 3000};
    // Any orientation above 1 in these tests means the pixels still need turning. The pixel size
    // is nevertheless carried over as stored, 4000 by 3000, without swapping the sides.
    facts.orientation = 6;
    facts.hasAlpha = false;
    facts.frameCount = 1;
    facts.isLosslessJPEGXL = true; // only counts for JPEG XL
    const VirtualFileState state = VirtualFileState::initFromInputFile(
        input("Photo.JPG", FileKind::image(ImageFormat::jpeg), facts, 2'000'000));

    // Starts from the default state, so the comparison also requires every field not set below to
    // keep its default. The extension keeps its upper case.
    VirtualFileState expected;
    expected.stem = "Photo";
    expected.fileExtension = "JPG";
    expected.format = ImageFormat::jpeg;
    expected.pixelSize = PixelSize{4000, 3000};
    expected.hasAlpha = false;
    expected.frameCount = 1;
    expected.exactByteCount = 2'000'000;
    expected.orientationNormalized = false;
    expected.isLosslessSourceJPEGXL = false;
    EXPECT_EQ(state, expected);
    EXPECT_EQ(qHash(state), qHash(expected));
}

TEST(VirtualFileState, OrientationAndLosslessFlags) {
    // A missing orientation and the value 0 are treated like 1, as needing no correction; 2 and 8
    // are not.
    const struct {
        std::optional<std::int64_t> orientation;
        bool normalized;
    } orientations[] = {{std::nullopt, true}, {1, true}, {0, true}, {2, false}, {8, false}};
    for (const auto& c : orientations) {
        // Adds the orientation to a failure message, which would otherwise not say which row
        // failed.
        SCOPED_TRACE(testing::PrintToString(c.orientation));
        FileFacts facts;
        facts.orientation = c.orientation;
        EXPECT_EQ(
            VirtualFileState::initFromInputFile(input("a.png", FileKind::image(ImageFormat::png), facts))
                .orientationNormalized,
            c.normalized);
    }
    FileFacts lossless;
    lossless.isLosslessJPEGXL = true;
    EXPECT_TRUE(
        VirtualFileState::initFromInputFile(input("a.jxl", FileKind::image(ImageFormat::jxl), lossless))
            .isLosslessSourceJPEGXL);
    // Without the fact, a JPEG XL file isn't assumed to be lossless.
    EXPECT_FALSE(VirtualFileState::initFromInputFile(input("a.jxl", FileKind::image(ImageFormat::jxl)))
                     .isLosslessSourceJPEGXL);
}

TEST(VirtualFileState, NamesSplitAtTheLastExtension) {
    // The split is at the last dot, so archive.tar.gz keeps archive.tar as its stem. A dot at the
    // very start doesn't begin an extension, and one at the very end stays in the stem: splitting
    // "name." into "name" and nothing would lose the dot when the name is put together again.
    const struct {
        const char* name;
        const char* stem;
        const char* extension;
    } cases[] = {{"archive.tar.gz", "archive.tar", "gz"},
                 {"README", "README", ""},
                 {".profile", ".profile", ""},
                 {".hidden.txt", ".hidden", "txt"},
                 {"name.", "name.", ""}};
    for (const auto& c : cases) {
        const VirtualFileState state = VirtualFileState::initFromInputFile(input(c.name, FileKind::other()));
        EXPECT_EQ(state.stem, c.stem) << c.name;
        EXPECT_EQ(state.fileExtension, c.extension) << c.name;
        EXPECT_EQ(state.fileName(), c.name) << "the name survives the split";
        // A file of another kind still gets its name parts, but no format and no document, video
        // or audio part.
        EXPECT_FALSE(state.format || state.pdf || state.video || state.audio) << c.name;
    }
}

TEST(VirtualFileState, DocumentVideoAudioAndUnsupportedParts) {
    FileFacts pdfFacts;
    const VirtualFileState pdf =
        VirtualFileState::initFromInputFile(input("a.pdf", FileKind::pdf(), pdfFacts));
    ASSERT_TRUE(pdf.pdf);
    // An unknown page count stays absent instead of becoming 0, while an unknown password state
    // becomes false.
    EXPECT_EQ(*pdf.pdf, (PDFState{std::nullopt, false}));
    pdfFacts.pageCount = 12;
    pdfFacts.isPasswordProtected = true;
    EXPECT_EQ(*VirtualFileState::initFromInputFile(input("a.pdf", FileKind::pdf(), pdfFacts)).pdf,
              (PDFState{12, true}));

    FileFacts videoFacts;
    videoFacts.pixelSize = PixelSize{1920, 1080};
    videoFacts.duration = 180;
    videoFacts.hasAudio = true;
    const VirtualFileState video =
        VirtualFileState::initFromInputFile(input("a.mov", FileKind::video(), videoFacts));
    ASSERT_TRUE(video.video);
    // The last value is false because the facts don't say that the video size is stored; setting
    // that fact below turns it to true.
    EXPECT_EQ(*video.video, (VideoState{180.0, true, std::nullopt, false}));
    EXPECT_EQ(video.pixelSize, (PixelSize{1920, 1080}));
    // A video has a pixel size like an image, but the image format stays unset.
    EXPECT_FALSE(video.format);
    videoFacts.videoSizeIsStored = true;
    EXPECT_TRUE(VirtualFileState::initFromInputFile(input("a.mov", FileKind::video(), videoFacts))
                    .video->sizeIsPredictable);

    FileFacts audioFacts;
    audioFacts.duration = 3.5;
    EXPECT_EQ(VirtualFileState::initFromInputFile(input("a.m4a", FileKind::audio(), audioFacts)).audio,
              AudioState{3.5});

    const VirtualFileState folder =
        VirtualFileState::initFromInputFile(input("Folder", FileKind::unsupported(), {}, std::nullopt));
    // The missing byte count stays absent too, so it can't be mistaken for an empty file.
    EXPECT_FALSE(folder.format || folder.pdf || folder.video || folder.audio || folder.exactByteCount);
}

TEST(VirtualFileState, OriginalFactsComeFromTheSource) {
    FileFacts facts;
    facts.pixelSize = PixelSize{64, 48};
    facts.creationDate = QDateTime(QDate(2024, 3, 9), QTime(10, 0), Qt::UTC);
    const OriginalFileFacts original =
        OriginalFileFacts::fromInputFile(input("Photo.JPG", FileKind::image(ImageFormat::jpeg), facts));
    // The last value is the name of the folder the file lies in, not its full path. The creation
    // date is passed on unchanged.
    EXPECT_EQ(original, (OriginalFileFacts{"Photo", "JPG", PixelSize{64, 48}, facts.creationDate,
                                           std::nullopt, "Trip 2024"}));
}

TEST(ExecutionStep, DetailTexts) {
    StripMetadataParameters strip;
    OptimizeParameters smaller{OptimizeMode::smallerFile};
    OptimizeParameters maximum;
    // Effort decides the ending of the PNG text: maximum gives "smallest file", and the default
    // gives "balanced" even in smaller-file mode. That mode changes the JPEG text to lossy, but
    // PNG stays lossless.
    maximum.pngEffort = CompressionEffort::maximum;
    // Steps that have nothing to add give an empty text. Callers that list details can leave those
    // out, as the plan's detail lines do.
    const std::vector<std::pair<ExecutionStep, QString>> cases = {
        {ExecutionStep::stripMetadata(strip, false), "Remove all, keep color profile"},
        {ExecutionStep::stripMetadata(strip, true),
         u"Remove all, keep color profile · orientation kept for correct display"_qs},
        {ExecutionStep::optimizeJPEG(OptimizeParameters{}), "Lossless JPEG optimization"},
        {ExecutionStep::optimizeJPEG(smaller), "Lossy JPEG optimization, max quality 82"},
        {ExecutionStep::optimizePNG(maximum), "Lossless PNG optimization, smallest file"},
        {ExecutionStep::optimizePNG(smaller), "Lossless PNG optimization, balanced"},
        {ExecutionStep::rotatePDF({PageRotation::left}), u"Rotate all pages 90° left"_qs},
        {ExecutionStep::pdfToText({PDFTextLayout::readingOrder}), "Text from PDF, reading order"},
        {ExecutionStep::convertVideo({VideoPreset::gif}),
         u"Animated GIF · 640px · 12 fps · quality 90% with FFmpeg and gifski"_qs},
        {ExecutionStep::convertVideo({VideoPreset::audioOnly}), "Audio Only with FFmpeg"},
        {ExecutionStep::convertAudio({AudioFormat::flac}), "FLAC with FFmpeg"},
        {ExecutionStep::compressPDF(), "Lossless PDF compression"},
        {ExecutionStep::resize({}), ""},
        {ExecutionStep::convert({}), ""},
        {ExecutionStep::encodeJPEG({}), ""},
        {ExecutionStep::decodeJXL(), ""},
        {ExecutionStep::encodeJXL(JPEGXLEncoding{}), ""},
        {ExecutionStep::encodeGIF({}), ""},
    };
    // The case name is printed on failure because several rows share the same empty text.
    for (const auto& [step, text] : cases)
        EXPECT_EQ(step.detailText(), text) << step.caseName().toStdString();
}

TEST(ExecutionStep, EqualityAndHashingByCaseThenPayload) {
    EXPECT_EQ(ExecutionStep::encodeJXL(), ExecutionStep::encodeJXL());
    // Encoding without settings isn't the same as encoding with default settings, so the absence
    // of a payload must be kept when a step is copied or compared.
    EXPECT_NE(ExecutionStep::encodeJXL(), ExecutionStep::encodeJXL(JPEGXLEncoding{}));
    EXPECT_NE(ExecutionStep::encodeJXL(JPEGXLEncoding{0.75, true}),
              ExecutionStep::encodeJXL(JPEGXLEncoding{}));
    // Same payload, different case.
    EXPECT_NE(ExecutionStep::convert({}), ExecutionStep::encodeJPEG({}));
    EXPECT_NE(ExecutionStep::optimizeJPEG({}), ExecutionStep::optimizePNG({}));
    // The case goes into the hash as well, so steps with equal payloads but different cases don't
    // collide here.
    EXPECT_NE(qHash(ExecutionStep::convert({})), qHash(ExecutionStep::encodeJPEG({})));
    // The flag beside the parameters is part of the payload, and it also changes the detail text.
    EXPECT_NE(ExecutionStep::stripMetadata({}, true), ExecutionStep::stripMetadata({}, false));
    EXPECT_EQ(qHash(ExecutionStep::resize({})), qHash(ExecutionStep::resize({})));
    EXPECT_EQ(ExecutionStep::convertAudio({}).caseName(), "convertAudio");
    EXPECT_EQ(ExecutionStep::resize({}).caseName(), "resize");

    const ActionOutcome applied = ActionOutcome::applied({}, {{"w"}}, {ExecutionStep::decodeJXL()});
    EXPECT_TRUE(applied.isApplied());
    // State and warning are the same on both sides; only the step list differs.
    EXPECT_NE(applied, ActionOutcome::applied({}, {{"w"}}, {}));
    // The same reason with another kind is a different outcome. The kind has to be compared
    // because it separates a problem from a file type the step doesn't support.
    EXPECT_NE(ActionOutcome::skipped("r", ActionSkip::Kind::problem),
              ActionOutcome::skipped("r", ActionSkip::Kind::unsupportedInput));
}

} // namespace
} // namespace quorvelle
