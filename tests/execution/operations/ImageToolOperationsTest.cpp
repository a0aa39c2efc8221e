/*
 * Runs metadata stripping and optimizing through the real command-line tools and checks the files
 * that come out. A test makes an image in the fixture's source folder, plans steps for it with the
 * expected format and size, runs the plan, and then examines the final state, the statistics and
 * the delivered file. ExifTool writes the tags into the sources and also reads them back, so
 * values are compared before and after a run. The argument checks at the end build command lines
 * without starting a tool.
 */
#include "OperationTestRun.h"
#include "execution/operations/ExifToolOperation.h"
#include "execution/operations/OptimizeOperation.h"
#include "support/ColourProfile.h"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using Kind = RunFileState::Kind;
using test::describe;
using test::toQString;

// The tags ExifTool reads from a file, one "Group:Tag=value" per line.
QString tags(const fs::path& file) {
    // Duplicates are listed too (-a), since a value removed from one group may survive in another.
    // The listing includes the file's name and folder, so values searched for in it must not occur
    // in the path.
    return QString::fromUtf8(
        test::runTool("exiftool", {"-G", "-s", "-n", "-S", "-a", "-f", "-all", toQString(file)}).output);
}

QString tag(const fs::path& file, const QString& name) {
    // Only the value is printed, and nothing for an absent tag, so an empty string means the tag
    // is not there. With -n an orientation reads as "6" and not as a phrase.
    return QString::fromUtf8(test::runTool("exiftool", {"-s3", "-n", "-" + name, toQString(file)}).output)
        .trimmed();
}

class ImageToolOperationsTest : public test::OperationTestRun {
protected:
    void SetUp() override {
        OperationTestRun::SetUp();
        for (const char* tool : {"magick", "exiftool", "jpegoptim", "oxipng", "cjxl"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    // A camera JPEG: colour profile, GPS, camera and description tags, stored turned (orientation 6).
    fs::path cameraPhoto(const std::string& name) {
        // Stored as 64 by 48. Orientation 6 is a quarter turn, so the picture is seen as 48 by 64,
        // which is the size the plans expect.
        const fs::path photo = test::makeImage(sources / name, 64, 48, {"-profile", iccProfile()});
        // Without -overwrite_original ExifTool would leave a backup of the untagged photo beside
        // it.
        const auto tagged =
            test::runTool("exiftool", {"-q", "-n", "-Orientation=6", "-GPSLatitude=48.85",
                                       "-GPSLatitudeRef=N", "-Make=Quorvelle Cam", "-Model=QC-1",
                                       "-ImageDescription=Holiday", "-overwrite_original", toQString(photo)});
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // and the test goes on.
        EXPECT_EQ(tagged.exitCode, 0) << tagged.output.toStdString();
        return photo;
    }

    // libvips' sRGB profile as a file ImageMagick can embed.
    QString iccProfile() {
        const fs::path profile = root / "srgb.icc";
        // Written on the first call and reused by later ones under the same root.
        if (!fs::exists(profile)) {
            writeFile(profile, test::srgbProfile());
        }
        return toQString(profile);
    }
};

TEST_F(ImageToolOperationsTest, PrivacyCleanRemovesWhatIdentifiesButKeepsProfileAndOrientation) {
    const fs::path photo = cameraPhoto("photo.jpg");
    // Without a profile in the source, the last comparison below would pass as empty against
    // empty.
    ASSERT_FALSE(tag(photo, "ICC_Profile:ProfileDescription").isEmpty()) << tags(photo).toStdString();
    const auto outcome = run(plan(
        photo, "clean.jpg", {ExecutionStep::stripMetadata(StripMetadataParameters::privacyClean(), true)},
        ImageFormat::jpeg, PixelSize{48, 64}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
    EXPECT_TRUE(outcome.stats.strippedMetadata);
    const fs::path clean = delivered("clean.jpg");
    // The whole listing is searched, so an identifying value counts as left over whichever group
    // it is in.
    const QString left = tags(clean);
    EXPECT_FALSE(left.contains("GPS")) << left.toStdString();
    EXPECT_FALSE(left.contains("Quorvelle Cam")) << left.toStdString();
    EXPECT_FALSE(left.contains("Holiday")) << left.toStdString();
    EXPECT_EQ(tag(clean, "Orientation"), "6");
    // Compared with the source and not with a fixed text, so the test does not depend on how the
    // profile describes itself.
    EXPECT_EQ(tag(clean, "ICC_Profile:ProfileDescription"), tag(photo, "ICC_Profile:ProfileDescription"));
    // No ExifTool leftovers were delivered or kept: the work folder is checked by the fixture.
}

// "-all=" leaves a TIFF's main image directory in place; the strip clears its tags by name.
TEST_F(ImageToolOperationsTest, StripClearsTheTagsOfATIFFsMainDirectory) {
    // These lists are used by position when the file is tagged: make, model, software and host
    // computer here, then document name, artist and description below. The values are distinctive
    // enough to be found by plain text search.
    const QStringList camera = {"Quorvelle Cam", "QC-1", "PaintShop 9", "ann-laptop"};
    const QStringList descriptive = {"C:\\Users\\ann\\Secret.tif", "Ann Artist", "Holiday"};
    const QString copyright = "(c) Ann";
    const QString date = "2021:02:03 04:05:06";
    // Starts from the full clean and switches on two exceptions, so that everything else must
    // still go.
    StripMetadataParameters keepingCopyrightAndDates = StripMetadataParameters::privacyClean();
    keepingCopyrightAndDates.preserveCopyright = true;
    keepingCopyrightAndDates.preserveEmbeddedDates = true;
    // With removeAll and the other removals off, only the camera tags are still to be removed,
    // which the case below relies on.
    StripMetadataParameters cameraOnly;
    cameraOnly.removeAll = false;
    cameraOnly.removeLocation = cameraOnly.removeDescriptive = false;
    cameraOnly.removeEditingHistory = cameraOnly.removeThumbnails = false;
    struct Case {
        const char* name;
        StripMetadataParameters parameters;
        QStringList gone, kept;
    };
    // The cases sort the same nine values in different ways: all nine gone, then seven gone and
    // two kept, then four gone and five kept. A tag cleared or spared by mistake therefore fails
    // at least one of them.
    const std::vector<Case> cases = {
        {"privacy clean",
         StripMetadataParameters::privacyClean(),
         camera + descriptive + QStringList{copyright, date},
         {}},
        {"keeping copyright and dates", keepingCopyrightAndDates, camera + descriptive, {copyright, date}},
        {"camera only", cameraOnly, camera, descriptive + QStringList{copyright, date}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path scan = test::makeImage(sources / "scan.tif", 64, 48, {"-profile", iccProfile()});
        // The IFD0 prefix puts the tags in the TIFF's main directory, the one that needs clearing
        // by name. Without it ExifTool would choose the place itself.
        const auto tagged = test::runTool(
            "exiftool",
            {"-q", "-n", "-overwrite_original", "-Orientation=6", "-GPSLatitude=48.85", "-GPSLatitudeRef=N",
             "-IFD0:Make=" + camera[0], "-IFD0:Model=" + camera[1], "-IFD0:Software=" + camera[2],
             "-IFD0:HostComputer=" + camera[3], "-IFD0:DocumentName=" + descriptive[0],
             "-IFD0:Artist=" + descriptive[1], "-IFD0:ImageDescription=" + descriptive[2],
             "-IFD0:Copyright=" + copyright, "-IFD0:ModifyDate=" + date, toQString(scan)});
        ASSERT_EQ(tagged.exitCode, 0) << tagged.output.toStdString();
        const QString before = tags(scan);
        // Both groups must be present beforehand; otherwise a value that was never written would
        // count as removed.
        for (const QString& value : c.gone + c.kept)
            ASSERT_TRUE(before.contains(value)) << value.toStdString() << "\n" << before.toStdString();

        const auto outcome = run(plan(scan, "clean.tif", {ExecutionStep::stripMetadata(c.parameters, true)},
                                      ImageFormat::tiff, PixelSize{48, 64}));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
        const fs::path clean = delivered("clean.tif");
        const QString left = tags(clean);
        for (const QString& value : c.gone)
            EXPECT_FALSE(left.contains(value)) << value.toStdString() << "\n" << left.toStdString();
        for (const QString& value : c.kept)
            EXPECT_TRUE(left.contains(value)) << value.toStdString() << "\n" << left.toStdString();
        // Location is checked by tag because its number could be printed in several forms. It must
        // be gone exactly when the case removes locations, so the camera-only case has to keep it.
        EXPECT_EQ(tag(clean, "GPSLatitude").isEmpty(), c.parameters.removeLocation);
        // Still the same readable image, turned by its kept orientation, with its colour profile.
        EXPECT_EQ(tag(clean, "Orientation"), "6");
        EXPECT_EQ(tag(clean, "ICC_Profile:ProfileDescription"), tag(scan, "ICC_Profile:ProfileDescription"));
        // The stored 64 by 48 pixels are reported as 48 by 64, so the probe takes the orientation
        // into account. A lost orientation would show here as well.
        EXPECT_EQ(probeImage(clean)->pixelSize, (PixelSize{48, 64}));
        // The next round uses the same two names, so both files are cleared for a fresh start.
        fs::remove(scan);
        fs::remove(clean);
    }
}

TEST_F(ImageToolOperationsTest, StripWorksOnAJPEGXLCodestream) {
    const fs::path png = test::makeImage(sources / "art.png", 64, 48);
    const fs::path jxl = sources / "art.jxl";
    // No container is asked for, in contrast to the JPEG XL file of the next test.
    ASSERT_EQ(test::runTool("cjxl", {toQString(png), toQString(jxl), "--quiet"}).exitCode, 0);
    const auto outcome = run(plan(
        jxl, "art clean.jxl", {ExecutionStep::stripMetadata(StripMetadataParameters::privacyClean(), false)},
        ImageFormat::jxl, PixelSize{64, 48}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
    // The probe reads the contents, so this shows that the stripped file is still a readable JPEG
    // XL.
    EXPECT_EQ(probeImage(delivered("art clean.jxl"))->format, ImageFormat::jxl);

    // Only JPEG XL files are written past ExifTool's minor errors.
    engine.toolExecutables[ToolID::exifTool] = "/bin/exiftool";
    // Only the command line is built from here on; nothing is started at the given path.
    const PlannedOperation::ExifTool strip{StripMetadataParameters::privacyClean(), false};
    // -m makes ExifTool carry on past minor errors. It is looked for in first place, and for the
    // PNG that place must hold something else.
    EXPECT_EQ(exifToolStripInvocationFor("/bin/exiftool", jxl, strip).arguments.first(), "-m");
    EXPECT_NE(exifToolStripInvocationFor("/bin/exiftool", png, strip).arguments.first(), "-m");
}

TEST_F(ImageToolOperationsTest, AStripThatExifToolRefusesFailsWithItsSentence) {
    const fs::path text = sources / "notes.xyz";
    writeFile(text, "not an image at all\n");
    // A JPEG XL that libvips reads but ExifTool will not rewrite: a trailing box with a 64-bit size.
    const fs::path refused = sources / "refused.jxl";
    ASSERT_EQ(test::runTool("cjxl", {toQString(test::makeImage(sources / "art.png", 64, 48)),
                                     toQString(refused), "--container=1", "--quiet"})
                  .exitCode,
              0);
    QFile appended(toQString(refused));
    ASSERT_TRUE(appended.open(QIODevice::Append));
    // A 32-bit size of 1 announces that the real size follows the box type as 64 bits. The value
    // given is 4,294,967,312, just over 4 GiB, though only this 16-byte header is appended.
    appended.write(QByteArray::fromHex("00000001") + "free" + QByteArray::fromHex("0000000100000010"));
    appended.close();
    // The failure must come from ExifTool, so the file has to be readable for the probe first.
    ASSERT_TRUE(probeImage(refused).has_value());

    struct Case {
        fs::path source;
        QString message;
    };
    // The first message is a sentence about the format; the second passes on ExifTool's own words
    // behind a fixed beginning.
    const std::vector<Case> cases = {
        {text, "This format does not support removable metadata."},
        {refused, "ExifTool reported an error: Can't currently handle JPEG 2000 boxes > 4 GB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.filename().string());
        const auto outcome =
            run(plan(c.source, "clean " + toQString(c.source.filename()),
                     {ExecutionStep::stripMetadata(StripMetadataParameters::privacyClean(), true)}));
        EXPECT_EQ(outcome.state.kind, Kind::failed);
        // A failed strip must not be counted in the statistics as metadata removed.
        EXPECT_FALSE(outcome.stats.strippedMetadata);
        EXPECT_EQ(outcome.state.message, c.message) << describe(outcome.state);
        EXPECT_TRUE(outcome.state.technicalDetails.startsWith("Tool: exiftool ")) << describe(outcome.state);
    }
}

TEST_F(ImageToolOperationsTest, OptimizersShrinkOnceAndThenFindNothing) {
    struct Case {
        std::string name;
        ExecutionStep step;
        ImageFormat format;
    };
    // The JPEG source is written at quality 98, above this limit of 60, so the first run has
    // quality to give up and the second finds the file within the limit.
    OptimizeParameters smaller;
    smaller.mode = OptimizeMode::smallerFile;
    smaller.jpegMaxQuality = 60;
    smaller.jpegProgressive = true;
    OptimizeParameters maximum;
    maximum.pngEffort = CompressionEffort::maximum;
    maximum.pngInterlace = PNGInterlace::none;
    const std::vector<Case> cases = {
        {"photo.jpg", ExecutionStep::optimizeJPEG(OptimizeParameters{}), ImageFormat::jpeg},
        {"photo-small.jpg", ExecutionStep::optimizeJPEG(smaller), ImageFormat::jpeg},
        {"art.png", ExecutionStep::optimizePNG(OptimizeParameters{}), ImageFormat::png},
        {"art-max.png", ExecutionStep::optimizePNG(maximum), ImageFormat::png},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written at high quality with metadata, uncompressed for PNG: room to save.
        const QStringList extra = c.format == ImageFormat::jpeg
                                      ? QStringList{"-quality", "98", "-define", "jpeg:optimize-coding=false"}
                                      : QStringList{"-define", "png:compression-level=0"};
        const fs::path source = test::makeImage(sources / c.name, 64, 48, extra);
        const QString once = "once-" + QString::fromStdString(c.name);
        // The same step serves both runs; only the input changes, from the wasteful source to the
        // first run's own output.
        const auto first = run(plan(source, once, {c.step}, c.format, PixelSize{64, 48}));
        ASSERT_EQ(first.state.kind, Kind::completed) << describe(first.state);
        EXPECT_TRUE(first.stats.optimizeReducedBytes);
        EXPECT_FALSE(first.stats.optimizeFoundNothing);
        // A run that saves bytes carries no note; the note is kept for the case where nothing was
        // gained.
        EXPECT_EQ(first.state.note, std::nullopt);
        EXPECT_LT(fs::file_size(delivered(once)), fs::file_size(source));

        // Finding nothing to save is still a completed run, told apart by its own flag and by the
        // note. Reporting it as a failure, or as a saving, would break this second half.
        const auto second = run(plan(delivered(once), "twice-" + QString::fromStdString(c.name), {c.step},
                                     c.format, PixelSize{64, 48}));
        ASSERT_EQ(second.state.kind, Kind::completed) << describe(second.state);
        EXPECT_FALSE(second.stats.optimizeReducedBytes);
        EXPECT_TRUE(second.stats.optimizeFoundNothing);
        EXPECT_EQ(second.state.note, "Already optimized");
    }
}

TEST_F(ImageToolOperationsTest, OptimizersRefuseFilesThatAreNotTheirFormat) {
    struct Case {
        std::string name;
        ExecutionStep step;
        QString message;
    };
    const std::vector<Case> cases = {
        // jpegoptim only says "[ERROR]" of a file that is not a JPEG.
        {"fake.jpg", ExecutionStep::optimizeJPEG(OptimizeParameters{}), "This file is not a valid JPEG."},
        {"fake.png", ExecutionStep::optimizePNG(OptimizeParameters{}), "This file is not a valid PNG."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path fake = sources / c.name;
        // These bytes begin neither like a JPEG (FF D8) nor like a PNG (89 50), so only the file
        // name claims the format.
        writeFile(fake, QByteArray(3000, '\x7f'));
        const auto outcome = run(plan(fake, "out-" + QString::fromStdString(c.name), {c.step}));
        EXPECT_EQ(outcome.state.kind, Kind::failed);
        EXPECT_EQ(outcome.state.message, c.message) << describe(outcome.state);
        // After a failure neither flag may be set, since "found nothing" would pass the file off
        // as already optimal.
        EXPECT_FALSE(outcome.stats.optimizeReducedBytes || outcome.stats.optimizeFoundNothing);
    }
}

TEST_F(ImageToolOperationsTest, InPlaceToolsWorkOnTheEarlierArtifactWithoutCopying) {
    // Resize, strip, optimize: one magick artifact rewritten twice in place, delivered as previewed.
    const fs::path photo = cameraPhoto("chain.jpg");
    // Half of the picture as seen, 48 by 64, is 24 by 32. Halving the stored sides without the
    // turn would give 32 by 24 and miss the planned size.
    ResizeParameters half;
    half.mode = ResizeMode::percentage;
    half.percentage = 50;
    const auto outcome =
        run(plan(photo, "chain small.jpg",
                 {ExecutionStep::resize(half),
                  ExecutionStep::stripMetadata(StripMetadataParameters::privacyClean(), false),
                  ExecutionStep::optimizeJPEG(OptimizeParameters{})},
                 ImageFormat::jpeg, PixelSize{24, 32}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
    // One running state per step, so all three steps took their turn.
    EXPECT_EQ(outcome.count(Kind::running), 3);
    EXPECT_TRUE(outcome.stats.strippedMetadata);
    // The strip comes second, so this shows that it acted on the resized picture and that the
    // optimizer delivered that same result.
    EXPECT_TRUE(tag(delivered("chain small.jpg"), "GPSLatitude").isEmpty());
}

TEST(OptimizeArguments, OxiPNGLevelsAndInterlace) {
    OptimizeParameters parameters;
    // The default effort is level 2, with fast at 1 and maximum at 4. "--strip none" leaves
    // metadata to the strip step, and the file comes last.
    EXPECT_EQ(oxiPNGArguments(parameters, "/w/a.png"),
              (QStringList{"-o", "2", "--strip", "none", "/w/a.png"}));
    parameters.pngEffort = CompressionEffort::fast;
    EXPECT_EQ(oxiPNGArguments(parameters, "/w/a.png"),
              (QStringList{"-o", "1", "--strip", "none", "/w/a.png"}));
    parameters.pngEffort = CompressionEffort::maximum;
    parameters.pngInterlace = PNGInterlace::none;
    // "-i 0" is added only when interlacing is to be removed; in the lists above no -i appears, so
    // the choice is left to oxipng.
    EXPECT_EQ(oxiPNGArguments(parameters, "/w/a.png"),
              (QStringList{"-o", "4", "--strip", "none", "-i", "0", "/w/a.png"}));
}

} // namespace
} // namespace quorvelle
