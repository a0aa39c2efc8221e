/*
 * Checks the way from os-release text to the advice shown for missing tools. OsRelease reduces the
 * text to an ID and the IDs it is like; systemInstallHint turns that and one tool into either a
 * package command or a download page; missingSystemToolsSentence merges several tools into one
 * message. The tables feed literal text through osOf, so their results do not depend on the system
 * that runs the tests.
 */
#include "homebrew/SystemInstallHint.h"

#include "execution/process/ToolCatalog.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quorvelle;

namespace {

OsRelease osOf(const char* text) {
    return OsRelease::parse(QString::fromUtf8(text));
}

// The ID comes last, after two quoted values with spaces, so a parser that took the first line or
// split at spaces would fail. There is no ID_LIKE, which must give an empty list.
const char* debian = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n";

} // namespace

TEST(OsRelease, ReadsTheIDAndWhatItIsLikeQuotedOrBare) {
    EXPECT_EQ(osOf(debian), (OsRelease{"debian", {}}));
    // VERSION_ID ends in "ID" but must not replace it. Either kind of quote is stripped, and
    // ID_LIKE is split at spaces with its order kept, since the first known entry decides the
    // family.
    EXPECT_EQ(osOf("# a comment\nID=\"linuxmint\"\nID_LIKE='ubuntu debian'\nVERSION_ID=21\n"),
              (OsRelease{"linuxmint", {"ubuntu", "debian"}}));
    // The ID is lowercased: "Fedora" is read as "fedora".
    EXPECT_EQ(osOf("NAME=Fedora\nID=Fedora\n"), (OsRelease{"fedora", {}}));
    // A line without an equals sign and one without a key are both ignored, leaving a default
    // value.
    EXPECT_EQ(osOf("garbage without equals\n=value\n"), OsRelease{});

    const QString path = QString::fromStdString((test::makeTempFolder() / "os-release").string());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID=opensuse-tumbleweed\nID_LIKE=\"opensuse suse\"\n");
    // Closing flushes the buffered text; read() opens the path separately and could otherwise find
    // the file empty.
    file.close();
    EXPECT_EQ(OsRelease::read(path), (OsRelease{"opensuse-tumbleweed", {"opensuse", "suse"}}));
    // A missing file and an empty path give the same default value as unusable text, so callers
    // see an unknown system rather than an error.
    EXPECT_EQ(OsRelease::read(path + ".missing"), OsRelease{});
    EXPECT_EQ(OsRelease::read(QString()), OsRelease{});
}

// The family comes from the ID, else from the first ID it is like that is known.
TEST(SystemInstallHint, GivesTheFamilysCommandOrWhereTheProjectPublishesBuilds) {
    // An empty `command` is an expectation, that no command exists, while a null `sentence` means
    // the sentence is not checked in that row.
    const struct {
        const char* osRelease;
        ToolID tool;
        const char* command;
        const char* sentence;
    } cases[] = {
        {debian, ToolID::imageMagick, "sudo apt install imagemagick",
         "Install it with sudo apt install imagemagick"},
        {debian, ToolID::exifTool, "sudo apt install libimage-exiftool-perl", nullptr},
        {debian, ToolID::poppler, "sudo apt install poppler-utils", nullptr},
        {debian, ToolID::jpegXL, "sudo apt install libjxl-tools", nullptr},
        {"ID=ubuntu\nID_LIKE=debian\n", ToolID::ffmpeg, "sudo apt install ffmpeg", nullptr},
        {"ID=pop\nID_LIKE=\"ubuntu debian\"\n", ToolID::qpdf, "sudo apt install qpdf", nullptr},
        {"ID=fedora\n", ToolID::imageMagick, "sudo dnf install ImageMagick", nullptr},
        {"ID=fedora\n", ToolID::jpegXL, "sudo dnf install libjxl-utils", nullptr},
        {"ID=\"rocky\"\nID_LIKE=\"rhel centos fedora\"\n", ToolID::exifTool,
         "sudo dnf install perl-Image-ExifTool", nullptr},
        {"ID=arch\n", ToolID::gifski, "sudo pacman -S gifski", nullptr},
        {"ID=manjaro\nID_LIKE=arch\n", ToolID::poppler, "sudo pacman -S poppler", nullptr},
        {"ID=opensuse-leap\nID_LIKE=\"suse opensuse\"\n", ToolID::poppler,
         "sudo zypper install poppler-tools", nullptr},
        // Not packaged by the family (Debian's cjpeg is libjpeg-turbo), or an unknown system.
        {debian, ToolID::mozJPEG, "", "Get it from https://github.com/mozilla/mozjpeg"},
        {debian, ToolID::oxiPng, "", nullptr},
        {"ID=nixos\n", ToolID::imageMagick, "", "Get it from https://imagemagick.org"},
        {"", ToolID::qpdf, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.osRelease) + " " + toRaw(c.tool).toStdString());
        // For example, "pop" reaches apt through its ID_LIKE "ubuntu debian", and "rocky" reaches
        // dnf through "rhel centos fedora". "nixos" has no ID_LIKE to fall back on, so it gets no
        // command.
        const SystemInstallHint hint = systemInstallHint(c.tool, osOf(c.osRelease));
        EXPECT_EQ(hint.tool, c.tool);
        EXPECT_EQ(hint.command, c.command);
        EXPECT_EQ(hint.hasCommand(), *c.command != '\0');
        // Command and download page exclude each other: debian with qpdf's kind of packaged tool
        // leaves the URL empty, while debian with mozJPEG leaves the command empty and takes the
        // URL from the tool's definition.
        EXPECT_EQ(hint.downloadURL, hint.hasCommand() ? QString() : definition(c.tool).upstreamURL);
        if (c.sentence) {
            EXPECT_EQ(hint.sentence(), c.sentence);
        }
    }
}

// The wording depends on how the tools divide. If all have packages, one command lists them in the
// order given; if none has, each is paired with its own page. In a mix such as FFmpeg and MozJPEG
// on debian, the pages come first and the command follows a semicolon, with the tools named again
// because "them" would be unclear. One tool takes "isn't" and "it", several take "aren't".
TEST(SystemInstallHint, TheReadinessSentenceNamesTheToolsAndHowToGetThem) {
    using T = ToolID;
    const struct {
        const char* osRelease;
        std::vector<ToolID> tools;
        const char* sentence;
    } cases[] = {
        {debian,
         {T::imageMagick},
         "ImageMagick isn't installed. Install it with sudo apt install imagemagick"},
        {debian,
         {T::exifTool, T::imageMagick},
         "ExifTool and ImageMagick aren't installed. Install them with sudo apt install "
         "libimage-exiftool-perl "
         "imagemagick"},
        {debian, {T::mozJPEG}, "MozJPEG isn't installed. Get it from https://github.com/mozilla/mozjpeg"},
        {debian,
         {T::gifski, T::mozJPEG},
         "gifski and MozJPEG aren't installed. Get gifski from https://gif.ski and MozJPEG from "
         "https://github.com/mozilla/mozjpeg"},
        {debian,
         {T::ffmpeg, T::mozJPEG},
         "FFmpeg and MozJPEG aren't installed. Get MozJPEG from https://github.com/mozilla/mozjpeg; install "
         "FFmpeg "
         "with sudo apt install ffmpeg"},
        {"ID=arch\n",
         {T::ffmpeg, T::gifski},
         "FFmpeg and gifski aren't installed. Install them with sudo pacman -S "
         "ffmpeg gifski"},
        // Without a known family, Homebrew stays the way.
        {"", {T::ffmpeg}, "FFmpeg needs Homebrew, which wasn't found."},
        {"ID=nixos\n", {T::ffmpeg, T::qpdf}, "FFmpeg and qpdf need Homebrew, which wasn't found."},
        // Nothing missing: nothing to say, on either route.
        {debian, {}, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        // An unknown family differs here from the single hint: systemInstallHint still offers a
        // download page on nixos, whereas this sentence points to Homebrew. An empty tool list
        // gives an empty string for known and unknown systems alike.
        EXPECT_EQ(missingSystemToolsSentence(c.tools, osOf(c.osRelease)), c.sentence);
    }
}
