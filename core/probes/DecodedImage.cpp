#include "core/probes/DecodedImage.h"

#include "core/probes/VipsRuntime.h"
#include "core/probes/VipsSRGB.h"

#include <limits>
#include <sys/stat.h>

namespace quorvelle {

namespace {

// The file's first frame, upright and scaled by libvips' thumbnail path (its colour profile still
// attached), read by one of the loaders of our formats.
GObjectPointer<VipsImage> thumbnail(const VipsCalls& vips, const std::filesystem::path& path, int limit) {
    GObjectPointer<VipsImage> image(nullptr, GObjectRelease(&vips));
    // A source, not a file name: libvips would read "[...]" in a name as load options.
    const GObjectPointer<VipsSource> source(vips.sourceNewFromFile(path.c_str()), GObjectRelease(&vips));
    if (!source || claimingVipsLoader(vips, source.get()) == 0)
        return image;
    VipsImage* out = nullptr;
    bool outOfMemory = false;
    if (guardedVipsCall(vips, outOfMemory, [&] {
            return vips.thumbnailSource(source.get(), &out, limit, "height", limit, "size", VIPS_SIZE_DOWN,
                                        nullptr);
        }) == 0)
        image.reset(out);
    return image;
}

} // namespace

std::optional<DecodedImage> decodeImage(const std::filesystem::path& path, std::optional<int> longestSide,
                                        std::stop_token stop) {
    // Only regular files: a FIFO or a device named like an image would block or never end.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || stop.stop_requested())
        return std::nullopt;
    const VipsCalls* vips = startedVips();
    if (!vips)
        return std::nullopt;

    const int limit =
        longestSide && *longestSide > 0 ? std::min(*longestSide, VIPS_MAX_COORD) : VIPS_MAX_COORD;
    GObjectPointer<VipsImage> image = thumbnail(*vips, path, limit);
    if (!image || !makeSRGB8(*vips, image)) {
        vips->errorClear();
        return std::nullopt;
    }

    DecodedImage decoded;
    decoded.width = vips->imageGetWidth(image.get());
    decoded.height = vips->imageGetHeight(image.get());
    decoded.channels = vips->imageGetBands(image.get());
    const std::size_t size =
        std::size_t(decoded.width) * std::size_t(decoded.height) * std::size_t(decoded.channels);
    if (size == 0 || size > std::size_t(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    // The pixels are written straight into the buffer we return, so a large image is held once.
    decoded.pixels = QByteArray(qsizetype(size), Qt::Uninitialized);
    const GObjectPointer<VipsImage> target(vips->imageNewFromMemory(decoded.pixels.data(), size,
                                                                    decoded.width, decoded.height,
                                                                    decoded.channels, VIPS_FORMAT_UCHAR),
                                           GObjectRelease(vips));
    if (!target)
        return std::nullopt;
    int written = -1;
    {
        // Decoding happens here; a stop ends it early.
        const std::stop_callback kill(stop, [&] { vips->imageSetKill(image.get(), TRUE); });
        bool outOfMemory = false;
        written =
            guardedVipsCall(*vips, outOfMemory, [&] { return vips->imageWrite(image.get(), target.get()); });
    }
    if (written != 0 || stop.stop_requested()) {
        vips->errorClear();
        return std::nullopt;
    }
    return decoded;
}

} // namespace quorvelle
