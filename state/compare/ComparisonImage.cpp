#include "state/compare/ComparisonImage.h"

#include "core/probes/DecodedImage.h"

namespace quorvelle {

QImage loadComparisonImage(const std::filesystem::path& path, std::optional<int> longestSide,
                           std::stop_token stop) {
    std::optional<DecodedImage> decoded = decodeImage(path, longestSide, std::move(stop));
    if (!decoded)
        return {};
    // The image reads the decoded buffer in place; the buffer goes when the last copy of the image does.
    auto* pixels = new QByteArray(std::move(decoded->pixels));
    return QImage(
        reinterpret_cast<const uchar*>(pixels->constData()), decoded->width, decoded->height,
        qsizetype(decoded->width) * decoded->channels,
        decoded->channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
        [](void* buffer) { delete static_cast<QByteArray*>(buffer); }, pixels);
}

} // namespace quorvelle
