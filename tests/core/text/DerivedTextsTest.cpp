/*
 * Checks the short texts shown for an input file and the number texts beneath them. The helpers
 * assemble an InputFile in memory, layer page or media facts onto it, and the tables compare the
 * resulting kind, page and media lines. Durations are checked in a clock form and in words, the
 * latter also under the C locale, and sizes as a sentence and as plain dimensions.
 */
#include "core/files/InputFile.h"
#include "core/text/NumberTexts.h"

#include <QLocale>
#include <QMimeDatabase>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

// The path is only a name here and no file needs to exist. Without a typeName the content type
// stays as InputFile initialises it, which is how the cases reach the fallback to the extension.
InputFile input(FileKind kind, const char* name, const char* typeName = nullptr) {
    InputFile file;
    file.fileKind = kind;
    file.displayName = QString::fromUtf8(name);
    file.sourceURL = std::filesystem::path("/files") / name;
    if (typeName)
        file.contentType = QMimeDatabase().mimeTypeForName(typeName);
    return file;
}

// Takes the file by value and returns it, so that calls can be nested inside a table row.
InputFile withPages(InputFile file, std::int64_t pages) {
    file.facts.pageCount = pages;
    return file;
}

// Either fact may be nullopt, which lets a row show that the media line leaves out the missing
// part along with its separator.
InputFile withMedia(InputFile file, std::optional<double> duration, std::optional<PixelSize> size) {
    file.facts.duration = duration;
    file.facts.pixelSize = size;
    return file;
}

TEST(DerivedTexts, InputTexts) {
    const std::optional<QString> none;
    // The kind text comes from the first source that has one: the image format, the MIME type's
    // description with a capital first letter, the last extension in capitals, then "Unknown". So
    // a.tar.gz without a type gives GZ. Zero pages still give a text, while an unknown count gives
    // none. The descriptions come from the MIME database that Qt uses, so their wording depends on
    // it.
    const struct {
        const char* label;
        InputFile file;
        QString kind;
        std::optional<QString> pages;
        std::optional<QString> media;
    } cases[] = {
        {"image format wins over type", input(FileKind::image(ImageFormat::jxl), "a.png", "image/png"),
         "JPEG XL", none, none},
        {"HEIC", input(FileKind::image(ImageFormat::heic), "a.heif"), "HEIC", none, none},
        {"type description, capitalised", input(FileKind::other(), "a.ts", "text/vnd.trolltech.linguist"),
         "Message catalog", none, none},
        {"extension when the type is absent", input(FileKind::other(), "a.tar.gz"), "GZ", none, none},
        {"no extension", input(FileKind::other(), "notes"), "Unknown", none, none},
        {"one page", withPages(input(FileKind::pdf(), "a.pdf", "application/pdf"), 1), "PDF document",
         "1 page", none},
        {"twelve pages", withPages(input(FileKind::pdf(), "a.pdf"), 12), "PDF", "12 pages", none},
        {"zero pages", withPages(input(FileKind::pdf(), "a.pdf"), 0), "PDF", "0 pages", none},
        {"page count unknown", input(FileKind::pdf(), "a.pdf"), "PDF", none, none},
        {"pages only for PDFs", withPages(input(FileKind::other(), "a.xps"), 3), "XPS", none, none},
        {"video", withMedia(input(FileKind::video(), "a.mp4", "video/mp4"), 75, PixelSize{1920, 1080}),
         "MPEG-4 video", none, "1:15 · 1920×1080"},
        {"video size only", withMedia(input(FileKind::video(), "a.mov"), std::nullopt, PixelSize{640, 480}),
         "MOV", none, "640×480"},
        {"audio, duration unknown", input(FileKind::audio(), "a.mp3"), "MP3", none, none},
        {"audio", withMedia(input(FileKind::audio(), "a.mp3"), 3725.2, std::nullopt), "MP3", none, "1:02:05"},
        {"media line only for video and audio",
         withMedia(input(FileKind::image(ImageFormat::gif), "a.gif"), 2, PixelSize{1, 1}), "GIF", none, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.file.kindText(), c.kind) << c.label;
        EXPECT_EQ(c.file.pageCountText(), c.pages) << c.label;
        EXPECT_EQ(c.file.mediaDetailText(), c.media) << c.label;
    }
}

TEST(DerivedTexts, Durations) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Seconds are rounded to a whole number before being split: 59.5 becomes 60 and reads 1:00,
    // while 3599.4 becomes 3599 and reads 59:59. The words leave out parts that are zero, as in "1
    // hour, 5 seconds", and group large hour counts, which the clock form doesn't. Negative,
    // non-finite and absurdly large values all read as zero.
    const struct {
        double seconds;
        const char* shortText;
        const char* words;
    } cases[] = {
        {0, "0:00", "0 seconds"},
        {0.4, "0:00", "0 seconds"},
        {1, "0:01", "1 second"},
        {59.5, "1:00", "1 minute"},
        {61, "1:01", "1 minute, 1 second"},
        {75, "1:15", "1 minute, 15 seconds"},
        {3599.4, "59:59", "59 minutes, 59 seconds"},
        {3600, "1:00:00", "1 hour"},
        {3605, "1:00:05", "1 hour, 5 seconds"},
        {3661, "1:01:01", "1 hour, 1 minute, 1 second"},
        {90000, "25:00:00", "25 hours"},
        {3600000, "1000:00:00", "1,000 hours"},
        {-3, "0:00", "0 seconds"},
        {-0.5, "0:00", "0 seconds"},
        {nan, "0:00", "0 seconds"},
        {infinity, "0:00", "0 seconds"},
        {1e300, "0:00", "0 seconds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortDurationText(c.seconds), c.shortText) << c.seconds;
        EXPECT_EQ(durationText(c.seconds), c.words) << c.seconds;
    }
}

// A program started with no locale (LANG=C) still says "1 minute": C's texts are English ones.
TEST(DerivedTexts, DurationsInTheCLocaleKeepTheirPluralForms) {
    // A default-constructed QLocale copies the current default, so it must be taken before
    // setDefault replaces it.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(durationText(61), QStringLiteral("1 minute, 1 second"));
    EXPECT_EQ(durationText(120), QStringLiteral("2 minutes"));
    // The default locale is shared by the whole process, so leaving C in place would affect later
    // tests. The checks above use EXPECT, which lets a failure still reach this line.
    QLocale::setDefault(before);
}

// The second size is mentioned only when it is given and differs in at least one side. Dimensions
// carry no thousands separator, so 12000 stays in plain digits.
TEST(DerivedTexts, Sizes) {
    EXPECT_EQ(describeSizeChange({4000, 3000}, PixelSize{1600, 1200}), "4000 by 3000, becomes 1600 by 1200");
    EXPECT_EQ(describeSizeChange({4000, 3000}, PixelSize{4000, 1200}), "4000 by 3000, becomes 4000 by 1200");
    EXPECT_EQ(describeSizeChange({4000, 3000}, PixelSize{4000, 3000}), "4000 by 3000");
    EXPECT_EQ(describeSizeChange({4000, 3000}), "4000 by 3000");
    EXPECT_EQ(formatDimensions(12000, 800), "12000 × 800");
}

} // namespace
} // namespace quorvelle
