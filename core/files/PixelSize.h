#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <cstdint>
#include <optional>

namespace quorvelle {

// An image's or a video's size in pixels.
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;

    // {"height":…,"width":…}; reading needs both keys, each an integer.
    QJsonObject toJson() const;
    static std::optional<PixelSize> fromJson(const QJsonValue& value);
};

inline std::size_t qHash(const PixelSize& size, std::size_t seed = 0) {
    return qHashMulti(seed, size.width, size.height);
}

} // namespace quorvelle
