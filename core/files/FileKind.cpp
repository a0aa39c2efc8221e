/*
 * Turns a file kind into a JSON object with one key, the case name, and back, and hashes it. The
 * position of a case in the variant links these: it selects the name in caseNames, the case built
 * by payloadFreeCase and the start of the hash. Only image carries a payload, its format under
 * "_0".
 */
#include "core/files/FileKind.h"

#include <QStringList>
#include <array>

namespace quorvelle {

namespace {

// Case names in the order of the variant's alternatives.
constexpr std::array<const char*, 6> caseNames = {"image", "pdf", "video", "audio", "other", "unsupported"};

// Stops the build when a case is added to the variant without a name. It compares only the counts,
// so the order must be kept by hand.
static_assert(std::variant_size_v<FileKind::Value> == caseNames.size());

// Index 0, image, must not be passed, since it needs a format; fromJson handles it separately.
FileKind payloadFreeCase(std::size_t index) {
    switch (index) {
    case 1:
        return FileKind::pdf();
    case 2:
        return FileKind::video();
    case 3:
        return FileKind::audio();
    case 4:
        return FileKind::other();
    default:
        return FileKind::unsupported();
    }
}

JsonDecodingError typeMismatch(const QString& description) {
    return {JsonDecodingError::Kind::typeMismatch, description};
}

} // namespace

std::optional<ImageFormat> FileKind::imageFormat() const {
    if (const auto* image = std::get_if<Image>(&value))
        return image->format;
    return std::nullopt;
}

QString FileKind::caseName() const {
    return QString::fromLatin1(caseNames[value.index()]);
}

QJsonObject FileKind::toJson() const {
    QJsonObject payload;
    // The other cases keep an empty object, so a PDF is written as {"pdf": {}}.
    if (const auto format = imageFormat())
        payload.insert("_0", toRaw(*format));
    return {{caseName(), payload}};
}

std::expected<FileKind, JsonDecodingError> FileKind::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::unexpected(typeMismatch("Expected to decode an object."));
    const QJsonObject object = json.toObject();
    // Keys that name no case are not counted, as the standard enumeration coding does.
    std::optional<std::size_t> found;
    int caseKeys = 0;
    for (std::size_t index = 0; index < caseNames.size(); ++index) {
        if (object.contains(QLatin1String(caseNames[index]))) {
            found = index;
            ++caseKeys;
        }
    }
    // {"pdf": {}, "audio": {}} counts 2 and {} counts 0, so both fail; {"pdf": {}, "note": 1}
    // counts 1 and decodes as a PDF.
    if (caseKeys != 1)
        return std::unexpected(typeMismatch("Invalid number of keys found, expected one."));
    const QString name = QString::fromLatin1(caseNames[*found]);
    const QJsonValue payload = object.value(name);
    if (!payload.isObject())
        return std::unexpected(
            typeMismatch(QString("Expected to decode an object for the case \"%1\".").arg(name)));
    // For these cases the payload must be an object, but its content is ignored.
    if (*found != 0)
        return payloadFreeCase(*found);

    // A missing key, a value that isn't a string and an unknown format name each give a different
    // error kind.
    const QJsonValue raw = payload.toObject().value("_0");
    if (raw.isUndefined())
        return std::unexpected(
            JsonDecodingError{JsonDecodingError::Kind::keyNotFound, "No value associated with key \"_0\"."});
    if (!raw.isString())
        return std::unexpected(typeMismatch("Expected to decode a string for key \"_0\"."));
    const auto format = imageFormatFromRaw(raw.toString());
    if (!format)
        return std::unexpected(JsonDecodingError{
            JsonDecodingError::Kind::dataCorrupted,
            QString("Cannot initialize ImageFormat from invalid value \"%1\".").arg(raw.toString())});
    return image(*format);
}

std::size_t qHash(const FileKind& kind, std::size_t seed) {
    using ::qHash;
    seed = qHash(static_cast<quint64>(kind.value.index()), seed);
    if (const auto format = kind.imageFormat())
        seed = qHash(*format, seed);
    return seed;
}

} // namespace quorvelle
