/*
 * Pins down how a file's kind is decided from an optional MIME type, its name and two flags,
 * package first and folder second. With no type the name decides, with a type the type decides,
 * and a set flag overrides both. The types come from Qt's MIME database through type(), so the
 * expectations lean on what that database knows.
 */
#include "core/files/FileClassification.h"

#include <QMimeDatabase>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// A name the database does not know gives a filled optional holding an invalid QMimeType, not an
// empty one, so a misspelt name here would not act like an unread type.
std::optional<QMimeType> type(const char* name) {
    if (!name)
        return std::nullopt;
    return QMimeDatabase().mimeTypeForName(QString::fromLatin1(name));
}

const FileKind jpeg = FileKind::image(ImageFormat::jpeg);

TEST(FileClassification, ByExtensionWhenTheTypeIsUnknown) {
    // Endings match in either letter case, so Photo.JPG is a jpeg. A leading dot starts no
    // extension, so .jpg alone is other, as are a name that ends in its dot and one without a dot.
    const std::pair<const char*, FileKind> cases[] = {
        {"Photo.JPG", jpeg},
        {"a.jpeg", jpeg},
        {"a.png", FileKind::image(ImageFormat::png)},
        {"a.heic", FileKind::image(ImageFormat::heic)},
        {"a.HEIF", FileKind::image(ImageFormat::heic)},
        {"a.webp", FileKind::image(ImageFormat::webp)},
        {"a.tif", FileKind::image(ImageFormat::tiff)},
        {"a.gif", FileKind::image(ImageFormat::gif)},
        {"a.avif", FileKind::image(ImageFormat::avif)},
        {"a.jxl", FileKind::image(ImageFormat::jxl)},
        {"scan.pdf", FileKind::pdf()},
        {"a.mp4", FileKind::video()},
        {"a.MOV", FileKind::video()},
        {"a.mkv", FileKind::video()},
        {"a.webm", FileKind::video()},
        {"a.ts", FileKind::video()},    // also a Qt translation file by name
        {"a.mjpeg", FileKind::video()}, // Motion JPEG is filed under image/jpeg
        {"a.mp3", FileKind::audio()},
        {"a.m4a", FileKind::audio()},
        {"a.wav", FileKind::audio()},
        {"a.flac", FileKind::audio()},
        {"a.ogg", FileKind::audio()},
        {"a.m3u", FileKind::other()}, // playlists are filed under audio/
        {"a.m3u8", FileKind::other()},
        {"a.pls", FileKind::other()},
        {"a.asx", FileKind::other()},
        {"a.m4u", FileKind::other()},
        {"a.nef", FileKind::other()}, // camera raw is filed under image/tiff
        {"a.dng", FileKind::other()},
        {"a.txt", FileKind::other()},
        {"archive.tar.gz", FileKind::other()},
        {"notes", FileKind::other()},
        {".jpg", FileKind::other()},
        {"photo.", FileKind::other()},
        {"a.qzx", FileKind::other()},
    };
    for (const auto& [name, kind] : cases) {
        const FileClassification result =
            classifyFileKind(std::nullopt, QString::fromUtf8(name), false, false);
        EXPECT_EQ(result.kind, kind) << name << " became " << result.kind.caseName().toStdString();
        // Even a name that ends up as other gets no reason; the reasons tested below belong to
        // packages and folders.
        EXPECT_FALSE(result.reason) << name;
    }
}

TEST(FileClassification, AReadTypeWinsOverTheName) {
    EXPECT_EQ(classifyFileKind(type("image/heif"), "a.bin", false, false).kind,
              FileKind::image(ImageFormat::heic));
    EXPECT_EQ(classifyFileKind(type("image/heic"), "a", false, false).kind,
              FileKind::image(ImageFormat::heic));
    // The type wins in both directions: it takes a.jpg out of the images here, and makes a.png a
    // video on the next line.
    EXPECT_EQ(classifyFileKind(type("text/plain"), "a.jpg", false, false).kind, FileKind::other());
    EXPECT_EQ(classifyFileKind(type("video/mp4"), "a.png", false, false).kind, FileKind::video());
    EXPECT_EQ(classifyFileKind(type("image/x-tiff-multipage"), "a", false, false).kind,
              FileKind::image(ImageFormat::tiff));
    // Like image/x-tiff-multipage above, this is not the plain name of its format, so comparing
    // type names with application/pdf alone would fail here.
    EXPECT_EQ(classifyFileKind(type("application/x-wwf"), "a", false, false).kind, FileKind::pdf());
}

TEST(FileClassification, PackagesAndFoldersAreUnsupportedWithAReason) {
    // Both flags are set and the package answer must win, so packages have to be tested for before
    // folders.
    const FileClassification package = classifyFileKind(type("image/jpeg"), "App.jpg", true, true);
    EXPECT_EQ(package.kind, FileKind::unsupported());
    EXPECT_EQ(package.reason, "Packages are treated as single items and can't be processed.");
    const FileClassification folder = classifyFileKind(type("image/jpeg"), "Album.jpg", false, true);
    EXPECT_EQ(folder.kind, FileKind::unsupported());
    EXPECT_EQ(folder.reason, "Folders are scanned for files, not processed directly.");
}

TEST(FileClassification, ContentTypeForFileName) {
    EXPECT_EQ(contentTypeForFileName("a.JPG")->name(), "image/jpeg");
    // The ending fits two types, and the video one has to win for a.ts to be classified as a video
    // above.
    EXPECT_EQ(contentTypeForFileName("a.ts")->name(), "video/mp2t");
    EXPECT_FALSE(contentTypeForFileName("a.qzx")); // the database's octet-stream default
    EXPECT_FALSE(contentTypeForFileName("notes"));
    // A default-built QMimeType is invalid and must map to no format.
    EXPECT_EQ(imageFormatForContentType(QMimeType()), std::nullopt);
}

} // namespace
} // namespace quorvelle
