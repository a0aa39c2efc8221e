/*
 * Covers FileKind as a value: equality, hashing, and the JSON that toJson writes and fromJson
 * reads. A kind is written as an object with one key, the case name, whose value is an object; for
 * an image that inner object holds the format under _0, and for the other kinds it is empty. The
 * tests fix the written text exactly, then what reading forgives, then which error each broken
 * form gives.
 */
#include "core/files/FileKind.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// A JSON document has to be an array or object at the top for QJsonDocument, so a bare value such
// as "pdf" is wrapped in brackets and taken out again as element 0.
QJsonValue parse(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// The compact form has no spaces or line breaks, so it can be compared byte for byte with the
// literals below.
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(FileKind, EqualityAndHashTellFormatsApart) {
    EXPECT_NE(FileKind::image(ImageFormat::jpeg), FileKind::image(ImageFormat::png));
    EXPECT_EQ(FileKind::pdf(), FileKind::pdf());
    EXPECT_NE(FileKind::video(), FileKind::audio());
    QSet<FileKind> all;
    for (ImageFormat format : allImageFormats)
        all.insert(FileKind::image(format));
    for (const FileKind& kind : {FileKind::pdf(), FileKind::video(), FileKind::audio(), FileKind::other(),
                                 FileKind::unsupported(), FileKind::pdf()})
        all.insert(kind);
    // The list above names pdf twice, so its six entries add five kinds; the other eight are the
    // image formats. Adding a format changes this number.
    EXPECT_EQ(all.size(), 13);
}

TEST(FileKind, EncodesEveryCaseAndReadsItBack) {
    const std::pair<FileKind, const char*> cases[] = {
        {FileKind::image(ImageFormat::jpeg), R"({"image":{"_0":"jpeg"}})"},
        {FileKind::image(ImageFormat::jxl), R"({"image":{"_0":"jxl"}})"},
        {FileKind::pdf(), R"({"pdf":{}})"},
        {FileKind::video(), R"({"video":{}})"},
        {FileKind::audio(), R"({"audio":{}})"},
        {FileKind::other(), R"({"other":{}})"},
        {FileKind::unsupported(), R"({"unsupported":{}})"},
    };
    for (const auto& [kind, json] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(compact(kind.toJson()), QByteArray(json));
        EXPECT_EQ(FileKind::fromJson(parse(json)), kind) << json;
    }
    // The table spells out the text of two formats only; this loop adds the round trip for every
    // format, without fixing its text.
    for (ImageFormat format : allImageFormats) {
        SCOPED_TRACE(toRaw(format).toStdString());
        EXPECT_EQ(FileKind::fromJson(FileKind::image(format).toJson()), FileKind::image(format));
    }
}

TEST(FileKind, ReadingIgnoresKeysThatNameNoCase) {
    // A key that names no case is left out of the count, so this object still has exactly one.
    EXPECT_EQ(FileKind::fromJson(parse(R"({"pdf":{},"note":1})")), FileKind::pdf());
    EXPECT_EQ(FileKind::fromJson(parse(R"({"pdf":{"_0":"extra"}})")), FileKind::pdf());
    EXPECT_EQ(FileKind::fromJson(parse(R"({"image":{"_0":"png","_1":2}})")),
              FileKind::image(ImageFormat::png));
}

TEST(FileKind, ReadingRejectsMalformedForms) {
    using Kind = JsonDecodingError::Kind;
    const QString keyCount = "Invalid number of keys found, expected one.";
    // Names that are no case, such as folder or PDF, leave zero keys and so give the key count
    // error. Once one case is found its payload decides: no _0 is keyNotFound, the number 7 is
    // typeMismatch, and a string that names no format, such as bmp or JPEG, is dataCorrupted.
    const struct {
        const char* json;
        Kind kind;
        QString description; // empty: any description
    } cases[] = {
        {R"({"image":{"_0":"jpeg"},"pdf":{}})", Kind::typeMismatch, keyCount},
        {R"({})", Kind::typeMismatch, keyCount},
        {R"({"folder":{}})", Kind::typeMismatch, keyCount},
        {R"({"PDF":{}})", Kind::typeMismatch, keyCount},
        {R"("pdf")", Kind::typeMismatch, {}},
        {R"(["pdf"])", Kind::typeMismatch, {}},
        {R"({"pdf":true})", Kind::typeMismatch, {}},
        {R"({"image":"jpeg"})", Kind::typeMismatch, {}},
        {R"({"image":{}})", Kind::keyNotFound, {}},
        {R"({"image":{"_0":7}})", Kind::typeMismatch, {}},
        {R"({"image":{"_0":"bmp"}})", Kind::dataCorrupted, {}},
        {R"({"image":{"_0":"JPEG"}})", Kind::dataCorrupted, {}},
    };
    for (const auto& c : cases) {
        const auto result = FileKind::fromJson(parse(c.json));
        // This has to end the test on failure, because the lines below read an error that exists
        // only when decoding failed.
        ASSERT_FALSE(result) << c.json;
        EXPECT_EQ(result.error().kind, c.kind) << c.json;
        if (!c.description.isEmpty()) {
            EXPECT_EQ(result.error().description, c.description) << c.json;
        }
        EXPECT_FALSE(result.error().description.isEmpty()) << c.json;
    }
}

} // namespace
} // namespace quorvelle
