/*
 * Checks the ExifTool command line that strips metadata, what it does to real images, and how
 * ExifTool's output is read back. Flag sets go into the argument builder and are compared word for
 * word; the fixture then runs the same builder on tagged images and compares their metadata
 * categories before and after. Those categories come from ExifTool's JSON through MetadataSummary,
 * whose own rules are tested last. Failed runs and fixed phrases both pass through the error
 * interpreter.
 */
#include "execution/adapters/ExifToolAdapter.h"

#include "execution/operations/MetadataSummary.h"
#include "execution/process/ProcessRunner.h"
#include "support/ColourProfile.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

// Leaves removeAll at its default, which the expected "-all=" shows to be on. The three flags then
// choose what is copied back after everything has been deleted.
StripMetadataParameters removeAllKeeping(bool profile, bool copyright, bool dates) {
    StripMetadataParameters p;
    p.preserveColorProfile = profile;
    p.preserveCopyright = copyright;
    p.preserveEmbeddedDates = dates;
    return p;
}

// Turns removeAll off so that the five category flags take effect. No expected list for these
// parameters copies anything back, even where preserveOrientation is true: what is not named for
// deletion simply stays in the file.
StripMetadataParameters removeOnly(bool location, bool camera, bool descriptive, bool history,
                                   bool thumbnails) {
    StripMetadataParameters p;
    p.removeAll = false;
    p.removeLocation = location;
    p.removeCamera = camera;
    p.removeDescriptive = descriptive;
    p.removeEditingHistory = history;
    p.removeThumbnails = thumbnails;
    return p;
}

TEST(ExifToolStrip, BuildsTheArgumentsFromTheFlags) {
    struct Case {
        const char* name;
        StripMetadataParameters parameters;
        bool preserveOrientation;
        QStringList arguments;
        // Without a format the builder gives the plain list, the same as for JPEG in the privacy
        // clean rows. Only TIFF adds the IFD0 deletions.
        std::optional<ImageFormat> format = std::nullopt;
    };
    // A TIFF's main directory, which "-all=" leaves alone, by category.
    const QStringList tiffCamera = {"-IFD0:Make=", "-IFD0:Model=", "-IFD0:Software=", "-IFD0:HostComputer="};
    // With "-all=" these deletions stand alone, but when only the descriptive category is removed
    // they follow the JPEG list, because nothing else would clear the XMP, IPTC and EXIF fields.
    const QStringList tiffDescriptive = {
        "-IFD0:DocumentName=", "-IFD0:ImageDescription=", "-IFD0:PageName=",     "-IFD0:Artist=",
        "-IFD0:XPTitle=",      "-IFD0:XPComment=",        "-IFD0:XPAuthor=",     "-IFD0:XPKeywords=",
        "-IFD0:XPSubject=",    "-IFD0:Rating=",           "-IFD0:RatingPercent="};
    const QStringList jpegDescriptive = {
        "-XMP-dc:all=",   "-IPTC:all=",       "-EXIF:ImageDescription=", "-EXIF:UserComment=",
        "-EXIF:XPTitle=", "-EXIF:XPComment=", "-EXIF:XPKeywords="};
    const std::vector<Case> cases = {
        {"TIFF privacy clean", StripMetadataParameters::privacyClean(), true,
         QStringList{"-all="} + tiffCamera + tiffDescriptive +
             QStringList{"-IFD0:Copyright=", "-IFD0:ModifyDate=", "-tagsfromfile", "@", "-icc_profile",
                         "-Orientation", "-overwrite_original", "/w/a.jpg"},
         ImageFormat::tiff},
        {"TIFF keeping copyright and dates, orientation cleared", removeAllKeeping(false, true, true), false,
         QStringList{"-all="} + tiffCamera + tiffDescriptive +
             QStringList{"-IFD0:Orientation=", "-tagsfromfile", "@", "-EXIF:Copyright", "-XMP-dc:Rights",
                         "-IPTC:CopyrightNotice", "-EXIF:DateTimeOriginal", "-EXIF:CreateDate",
                         "-EXIF:ModifyDate", "-overwrite_original", "/w/a.jpg"},
         ImageFormat::tiff},
        {"TIFF descriptive only", removeOnly(false, false, true, false, false), false,
         jpegDescriptive + tiffDescriptive + QStringList{"-overwrite_original", "/w/a.jpg"},
         ImageFormat::tiff},
        {"JPEG privacy clean",
         StripMetadataParameters::privacyClean(),
         false,
         {"-all=", "-tagsfromfile", "@", "-icc_profile", "-overwrite_original", "/w/a.jpg"},
         ImageFormat::jpeg},
        {"privacy clean",
         StripMetadataParameters::privacyClean(),
         false,
         {"-all=", "-tagsfromfile", "@", "-icc_profile", "-overwrite_original", "/w/a.jpg"}},
        {"remove all, keep nothing",
         removeAllKeeping(false, false, false),
         false,
         {"-all=", "-overwrite_original", "/w/a.jpg"}},
        {"keep everything and the orientation",
         removeAllKeeping(true, true, true),
         true,
         {"-all=", "-tagsfromfile", "@", "-icc_profile", "-EXIF:Copyright", "-XMP-dc:Rights",
          "-IPTC:CopyrightNotice", "-EXIF:DateTimeOriginal", "-EXIF:CreateDate", "-EXIF:ModifyDate",
          "-Orientation", "-overwrite_original", "/w/a.jpg"}},
        {"orientation only",
         removeAllKeeping(false, false, false),
         true,
         {"-all=", "-tagsfromfile", "@", "-Orientation", "-overwrite_original", "/w/a.jpg"}},
        {"location and thumbnails",
         removeOnly(true, false, false, false, true),
         true,
         {"-gps:all=", "-ThumbnailImage=", "-PreviewImage=", "-overwrite_original", "/w/a.jpg"}},
        {"every category",
         removeOnly(true, true, true, true, true),
         false,
         {"-gps:all=",
          "-EXIF:Make=",
          "-EXIF:Model=",
          "-EXIF:LensMake=",
          "-EXIF:LensModel=",
          "-EXIF:SerialNumber=",
          "-EXIF:LensSerialNumber=",
          "-EXIF:Software=",
          "-MakerNotes:all=",
          "-XMP-dc:all=",
          "-IPTC:all=",
          "-EXIF:ImageDescription=",
          "-EXIF:UserComment=",
          "-EXIF:XPTitle=",
          "-EXIF:XPComment=",
          "-EXIF:XPKeywords=",
          "-XMP-xmpMM:all=",
          "-Photoshop:all=",
          "-ThumbnailImage=",
          "-PreviewImage=",
          "-overwrite_original",
          "/w/a.jpg"}},
        {"nothing chosen",
         removeOnly(false, false, false, false, false),
         true,
         {"-overwrite_original", "/w/a.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolInvocation invocation = exifToolStripInvocation(
            "/opt/bin/exiftool", "/w/a.jpg", c.parameters, c.preserveOrientation, c.format);
        // Order matters here, so the whole list is compared. Joined with "|", which no expected
        // argument contains, a mismatch prints as one readable line.
        EXPECT_EQ(invocation.arguments.join(u'|').toStdString(), c.arguments.join(u'|').toStdString());
        EXPECT_EQ(invocation.executableURL, "/opt/bin/exiftool");
        EXPECT_EQ(invocation.environment, ToolInvocation::defaultEnvironment());
        EXPECT_EQ(invocation.currentDirectoryURL, std::nullopt);
    }
}

// Runs the strip on real images. GoogleTest builds a new fixture object for each test, so each one
// starts with its own folder and runner and cannot see files another test left.
class ExifToolOnRealFiles : public ::testing::Test {
protected:
    std::filesystem::path folder = makeTempFolder();
    ProcessRunner runner;

    void SetUp() override {
        for (const char* tool : {"magick", "exiftool"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    // A 64 × 48 image carrying libvips' sRGB profile, a location, a camera and an orientation.
    std::filesystem::path taggedImage(const char* name) {
        const QString profile = toQString(folder / "srgb.icc");
        QFile file(profile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::srgbProfile());
        // Closing flushes the profile to disk before makeImage passes its path on; otherwise the
        // image could be given a partial profile.
        file.close();

        const std::filesystem::path path = folder / name;
        makeImage(path, 64, 48, {"-profile", profile});
        // "-n" makes ExifTool take raw values, so the orientation is the number 6 and not a phrase
        // to be looked up. "-overwrite_original" keeps it from leaving a backup copy beside the
        // image.
        const CommandResult tagged =
            runTool("exiftool", {"-q", "-overwrite_original", "-n", "-GPSLatitude=48.1", "-GPSLatitudeRef=N",
                                 "-Make=Quorvelle Cam", "-Orientation=6", "-Copyright=Ann", toQString(path)});
        EXPECT_EQ(tagged.exitCode, 0) << tagged.output.toStdString();
        return path;
    }

    // Reads back what a file still carries. "-G" puts the group before each tag, as in
    // "EXIF:Make", and the summary sorts tags into categories by such keys.
    std::set<MetadataCategory> categoriesOf(const std::filesystem::path& path) {
        ToolInvocation probe{toolPath("exiftool"),
                             {"-json", "-G", toQString(path)},
                             ToolInvocation::defaultEnvironment(),
                             std::nullopt};
        const auto result = runner.run(probe, {});
        EXPECT_TRUE(result.has_value());
        const auto summary = MetadataSummary::fromExifToolJSON(result->stdoutBytes);
        EXPECT_TRUE(summary.has_value() && summary->has_value());
        // There are two layers: the outer one is empty when the bytes are not JSON, the inner one
        // when the JSON holds no object to read. Either way the expectation above has already
        // failed, and the empty set only lets the test run on.
        return summary && *summary ? (*summary)->categories : std::set<MetadataCategory>{};
    }

    // Passes no format, so the builder's plain argument list is used for both JPEG and PNG. A
    // failed ASSERT leaves only this function; the calling test goes on with its own checks.
    void strip(const std::filesystem::path& path, const StripMetadataParameters& parameters,
               bool orientation) {
        const auto result = runner.run(
            exifToolStripInvocation(toolPath("exiftool"), toQString(path), parameters, orientation), {});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->terminationStatus, 0) << result->stderrText().toStdString();
    }
};

TEST_F(ExifToolOnRealFiles, PrivacyCleanKeepsTheColourProfile) {
    using enum MetadataCategory;
    for (const char* name : {"photo.jpg", "photo.png"}) {
        SCOPED_TRACE(name);
        const auto path = taggedImage(name);
        const std::set<MetadataCategory> before = categoriesOf(path);
        // Proves that the tags were there to begin with. Without this, a tag that was never
        // written would later pass as removed.
        for (MetadataCategory c : {location, camera, colorProfile, orientation, copyright})
            EXPECT_TRUE(before.contains(c)) << toRaw(c).toStdString();

        strip(path, StripMetadataParameters::privacyClean(), true);
        const std::set<MetadataCategory> after = categoriesOf(path);
        EXPECT_FALSE(after.contains(location));
        EXPECT_FALSE(after.contains(camera));
        EXPECT_TRUE(after.contains(colorProfile));
        EXPECT_TRUE(after.contains(orientation));
        EXPECT_EQ(runTool("exiftool", {"-s3", "-EXIF:Copyright", toQString(path)}).output.trimmed(), "");
        const CommandResult description =
            runTool("exiftool", {"-s3", "-ProfileDescription", toQString(path)});
        // Reading the name from inside the profile shows that its content survived, not merely
        // that some profile tag is present.
        EXPECT_EQ(description.output.trimmed(), "sRGB");
    }
}

TEST_F(ExifToolOnRealFiles, RemovesOnlyTheChosenCategories) {
    using enum MetadataCategory;
    const auto path = taggedImage("photo.jpg");
    // Only the location flag is set, so the four other categories checked below must come through
    // untouched.
    strip(path, removeOnly(true, false, false, false, false), false);
    const std::set<MetadataCategory> after = categoriesOf(path);
    EXPECT_FALSE(after.contains(location));
    for (MetadataCategory c : {camera, colorProfile, orientation, copyright})
        EXPECT_TRUE(after.contains(c)) << toRaw(c).toStdString();

    strip(path, removeAllKeeping(false, true, false), false);
    EXPECT_EQ(categoriesOf(path), (std::set{copyright}));
}

// Each file fails in a different way and so takes a different path through the interpreter: a JPEG
// cut short, a GIF cut short, and plain text under a JPEG name.
TEST_F(ExifToolOnRealFiles, ExplainsFailures) {
    QFile text(toQString(folder / "notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just words\n");
    text.close();
    const auto jpeg = makeImage(folder / "cut.jpg");
    QFile cut(toQString(jpeg));
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Keeps the first 200 bytes, so the file still begins as a JPEG but ends too early.
    cut.resize(200);
    cut.close();
    // An animation cut short: the strip reads its tags back from it first, and cannot.
    const auto gif = test::magickImage(
        folder / "cut.gif", {"-size", "40x40", "xc:red", "-size", "40x40", "xc:blue", "-delay", "10"});
    // Multiplies before dividing, as 2 / 5 alone is 0 in whole numbers. A 1000-byte file would be
    // cut to 400 bytes.
    std::filesystem::resize_file(gif, std::filesystem::file_size(gif) * 2 / 5);

    const auto run = [&](const std::filesystem::path& path) {
        const auto result = runner.run(
            exifToolStripInvocation(toolPath("exiftool"), toQString(path), StripMetadataParameters{}, false),
            {});
        EXPECT_TRUE(result.has_value());
        EXPECT_NE(result->terminationStatus, 0);
        return exifToolErrorMessage(result->terminationStatus, result->stderrText());
    };
    EXPECT_EQ(run(folder / "cut.jpg"), "The image metadata could not be parsed. The file may be damaged.");
    EXPECT_EQ(run(gif), "This image is damaged or incomplete.");
    // No fixed phrase fits this failure, so ExifTool's own words are shown, with the path of the
    // file cut from the end.
    EXPECT_EQ(run(folder / "notes.jpg"),
              "ExifTool reported an error: Not a valid JPG (looks more like a TXT).");
}

TEST(ExifToolErrorMessage, MatchesPhrasesInOrder) {
    struct Case {
        QString standardError, additional, sentence;
    };
    const std::vector<Case> cases = {
        {"Error: Unknown File Type - x.foo", "", "This format does not support removable metadata."},
        {"", "Error: File format error - x", "This image is damaged or incomplete."},
        {"Error: Format error in file - x.gif", "", "This image is damaged or incomplete."},
        {"Error: file not writable; permission denied, corrupt", "", "The staged file is not writable."},
        {"Error: Corrupted JPEG image", "",
         "The image metadata could not be parsed. The file may be damaged."},
        {"Warning: Bad format (2) for IFD0 entry", "",
         "The image metadata could not be parsed. The file may be damaged."},
        {"", "", "ExifTool exited unexpectedly (status 1)."},
        {"Warning: [minor] Ignored empty box - /w/a.jxl", "", "ExifTool exited unexpectedly (status 1)."},
        // No phrase matches: ExifTool's own first error line, without the file it names.
        {"Warning: [minor] x - /w/a.jxl\nError: Can't currently handle JPEG 2000 boxes > 4 GB - /w/a - "
         "b.jxl\n"
         "Error: second",
         "", "ExifTool reported an error: Can't currently handle JPEG 2000 boxes > 4 GB."},
        {"", "Error: Nothing to write?", "ExifTool reported an error: Nothing to write?"},
        {"Error: Can't open /home/ann/Private Trip/a.jxl for ann.jxl", "",
         "ExifTool reported an error: Can't open <path> <file> for <file>."},
        {"Error: " + QString(200, 'x') + " tail", "",
         "ExifTool reported an error: " + QString(159, 'x') + "…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exifToolErrorMessage(1, c.standardError, c.additional).toStdString(),
                  c.sentence.toStdString())
            << c.standardError.toStdString();
}

TEST(MetadataSummary, ReadsTheFirstObjectsKeys) {
    using enum MetadataCategory;
    // Folds both empty layers into one nullopt, so it cannot tell bad JSON from JSON without an
    // object. The last check below calls the parser directly for that reason.
    const auto categories = [](const char* json) -> std::optional<std::set<MetadataCategory>> {
        const auto summary = MetadataSummary::fromExifToolJSON(json);
        if (!summary || !*summary)
            return std::nullopt;
        return (*summary)->categories;
    };
    // The make gives camera, the GPS position location and the profile description colorProfile.
    // Reading the second object too would add descriptive through its title and break the
    // comparison.
    EXPECT_EQ(
        categories(
            R"([{"SourceFile":"a.jpg","EXIF:Make":"X","Composite:GPSPosition":"1","ICC_Profile:ProfileDescription":"sRGB"},
                             {"XMP:Title":"ignored, second object"}])"),
        (std::set{camera, location, colorProfile}));
    EXPECT_EQ(categories(R"([{"XMP:Rights":"me"}])"), (std::set{descriptive, copyright}));
    EXPECT_EQ(categories(R"([{"EXIF:DateTimeOriginal":1,"IFD0:Orientation":1,"EXIF:ThumbnailImage":1,
                              "XMP-xmpMM:History":1,"Photoshop:Quality":1,"MakerNotes:Lens":1}])"),
              (std::set{dates, orientation, thumbnails, editingHistory, camera}));
    // An object whose keys fit no category gives an empty set, which means a file without
    // removable metadata and differs from nullopt.
    EXPECT_EQ(categories(R"([{"SourceFile":"a.jpg","File:FileSize":"1 kB"}])"), std::set<MetadataCategory>{});
    // An empty list, a bare object and a list of numbers have no object as first element, so there
    // is no summary at all.
    EXPECT_EQ(categories("[]"), std::nullopt);
    EXPECT_EQ(categories(R"({"EXIF:Make":"X"})"), std::nullopt);
    EXPECT_EQ(categories(R"([1, 2])"), std::nullopt);
    // Here the outer layer itself must be empty, since the text cannot be parsed.
    EXPECT_FALSE(MetadataSummary::fromExifToolJSON("not json").has_value());
}

} // namespace
} // namespace quorvelle::test
