#include "core/probes/ImageProbe.h"

#include "core/probes/JPEGXLHeader.h"
#include "core/probes/VipsRuntime.h"

#include <QHashFunctions>
#include <QString>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

namespace quorvelle {

namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPointer = std::unique_ptr<T, GObjectRelease>;

std::optional<std::int64_t> intField(VipsImage* image, const char* name) {
    if (vips_image_get_typeof(image, name) == 0)
        return std::nullopt;
    int value = 0;
    if (vips_image_get_int(image, name, &value) != 0)
        return std::nullopt;
    return value;
}

std::optional<QString> stringField(VipsImage* image, const char* name) {
    if (vips_image_get_typeof(image, name) == 0)
        return std::nullopt;
    const char* value = nullptr;
    if (vips_image_get_string(image, name, &value) != 0 || value == nullptr)
        return std::nullopt;
    return QString::fromUtf8(value);
}

struct LoaderFacts {
    std::optional<ImageFormat> format;
    bool appliesOrientation = false; // the loader reports the size already turned upright
};

// The loader's nickname is the image's type; a HEIF file is HEIC or AVIF by its compression, and a
// HEIF of any other coding is neither.
LoaderFacts loaderFacts(VipsImage* image) {
    const QString loader = stringField(image, VIPS_META_LOADER).value_or(QString());
    const auto is = [&](const char* prefix) { return loader.startsWith(QLatin1String(prefix)); };
    if (is("jpegload"))
        return {ImageFormat::jpeg, false};
    if (is("pngload"))
        return {ImageFormat::png, false};
    if (is("webpload"))
        return {ImageFormat::webp, false};
    if (is("tiffload"))
        return {ImageFormat::tiff, false};
    if (is("gifload"))
        return {ImageFormat::gif, false};
    if (is("jxlload"))
        return {ImageFormat::jxl, true};
    if (is("heifload")) {
        const QString compression = stringField(image, "heif-compression").value_or(QString());
        if (compression == QLatin1String("hevc"))
            return {ImageFormat::heic, true};
        if (compression == QLatin1String("av1"))
            return {ImageFormat::avif, true};
        return {std::nullopt, true};
    }
    return {};
}

JPEGXLHeaderFacts jpegXLHeaderFacts(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    const JPEGXLHeaderFacts facts = readJPEGXLHeaderFacts(descriptor);
    ::close(descriptor);
    return facts;
}

} // namespace

std::size_t qHash(const ImageProbeResult& result, std::size_t seed) {
    const PixelSize size = result.pixelSize.value_or(PixelSize{-1, -1});
    return qHashMulti(seed, size.width, size.height, result.frameCount.value_or(-1),
                      result.hasAlpha ? int(*result.hasAlpha) : -1, result.orientation.value_or(-1),
                      result.format ? toRaw(*result.format) : QString(),
                      result.isLosslessJPEGXL ? int(*result.isLosslessJPEGXL) : -1);
}

std::optional<ImageProbeResult> probeImage(const std::filesystem::path& path) {
    // Only regular files: a FIFO or a device named like an image would block or never end.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;

    ensureVipsStarted();
    // A source, not vips_image_new_from_file: that one reads "[...]" in a file name as load options.
    GObjectPointer<VipsSource> source(vips_source_new_from_file(path.c_str()));
    if (!source) {
        vips_error_clear();
        return std::nullopt;
    }
    GObjectPointer<VipsImage> image(vips_image_new_from_source(source.get(), "", nullptr));
    if (!image) {
        vips_error_clear();
        return std::nullopt;
    }

    ImageProbeResult result;
    const int pages = vips_image_get_n_pages(image.get());
    if (pages < 1)
        return std::nullopt;
    result.frameCount = pages;
    result.orientation = intField(image.get(), VIPS_META_ORIENTATION);
    const LoaderFacts loader = loaderFacts(image.get());

    const std::int64_t width = vips_image_get_width(image.get());
    const std::int64_t height = vips_image_get_height(image.get());
    const bool turned = !loader.appliesOrientation && result.orientation && *result.orientation >= 5 &&
                        *result.orientation <= 8;
    result.pixelSize = turned ? PixelSize{height, width} : PixelSize{width, height};
    result.hasAlpha = vips_image_hasalpha(image.get()) != 0;
    result.format = loader.format;
    if (result.format == ImageFormat::jxl) {
        const JPEGXLHeaderFacts header = jpegXLHeaderFacts(path);
        result.isLosslessJPEGXL = header.isLossless;
        // libvips reads only the first frame of an animated JPEG XL and counts one page; the header
        // says it is animated but not how many frames follow, so it counts as the least animation.
        if (header.isAnimated == true)
            result.frameCount = std::max<std::int64_t>(*result.frameCount, 2);
    }
    return result;
}

} // namespace quorvelle
