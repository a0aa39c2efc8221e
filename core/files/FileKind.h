#pragma once

#include "core/files/ImageFormat.h"
#include "core/text/JsonDecodingError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <expected>
#include <optional>
#include <variant>

namespace quorvelle {

// What a file is to the pipeline. `Other` is a file only renaming handles; `Unsupported` is a
// package or a folder.
struct FileKind {
    struct Image {
        ImageFormat format = ImageFormat::jpeg;
        friend bool operator==(const Image&, const Image&) = default;
    };
    struct PDF {
        friend bool operator==(const PDF&, const PDF&) = default;
    };
    struct Video {
        friend bool operator==(const Video&, const Video&) = default;
    };
    struct Audio {
        friend bool operator==(const Audio&, const Audio&) = default;
    };
    struct Other {
        friend bool operator==(const Other&, const Other&) = default;
    };
    struct Unsupported {
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    using Value = std::variant<Image, PDF, Video, Audio, Other, Unsupported>;

    Value value = Other{};

    FileKind() = default;
    FileKind(Value kind) : value(kind) {}

    static FileKind image(ImageFormat format) { return {Image{format}}; }
    static FileKind pdf() { return {PDF{}}; }
    static FileKind video() { return {Video{}}; }
    static FileKind audio() { return {Audio{}}; }
    static FileKind other() { return {Other{}}; }
    static FileKind unsupported() { return {Unsupported{}}; }

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }

    // The format of an image kind; nothing for the other kinds.
    std::optional<ImageFormat> imageFormat() const;

    // "image", "pdf", "video", "audio", "other" or "unsupported".
    QString caseName() const;

    friend bool operator==(const FileKind&, const FileKind&) = default;

    // One key, the case name, holding an object of the payloads under "_0", "_1", …:
    // {"image":{"_0":"jpeg"}}, {"pdf":{}}.
    QJsonObject toJson() const;
    static std::expected<FileKind, JsonDecodingError> fromJson(const QJsonValue& json);
};

std::size_t qHash(const FileKind& kind, std::size_t seed = 0);

} // namespace quorvelle
