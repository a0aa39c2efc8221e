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

namespace quorvelle {

namespace {

std::optional<std::int64_t> intField(const VipsCalls& vips, VipsImage* image, const char* name) {
    if (vips.imageGetTypeof(image, name) == 0)
        return std::nullopt;
    int value = 0;
    if (vips.imageGetInt(image, name, &value) != 0)
        return std::nullopt;
    return value;
}

std::optional<QString> stringField(const VipsCalls& vips, VipsImage* image, const char* name) {
    if (vips.imageGetTypeof(image, name) == 0)
        return std::nullopt;
    const char* value = nullptr;
    if (vips.imageGetString(image, name, &value) != 0 || value == nullptr)
        return std::nullopt;
    return QString::fromUtf8(value);
}

struct LoaderFacts {
    std::optional<ImageFormat> format;
    bool appliesOrientation = false; // the loader reports the size already turned upright
};

// The loader's nickname is the image's type; a HEIF file is HEIC or AVIF by its compression, and a
// HEIF of any other coding is neither.
LoaderFacts loaderFacts(const VipsCalls& vips, VipsImage* image) {
    const QString loader = stringField(vips, image, VIPS_META_LOADER).value_or(QString());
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
        const QString compression = stringField(vips, image, "heif-compression").value_or(QString());
        if (compression == QLatin1String("hevc"))
            return {ImageFormat::heic, true};
        if (compression == QLatin1String("av1"))
            return {ImageFormat::avif, true};
        return {std::nullopt, true};
    }
    return {};
}

// The image's header, read by the allowed loader that claims the file; null when none can read it,
// with `failure` saying why. Its pixels are decoded only when something reads them, in the given
// access pattern.
GObjectPointer<VipsImage> readHeader(const VipsCalls& vips, const std::filesystem::path& path,
                                     ImageReadFailure& failure, VipsAccess access = VIPS_ACCESS_RANDOM) {
    GObjectPointer<VipsImage> image(nullptr, GObjectRelease(&vips));
    failure = ImageReadFailure::unreadable;
    bool outOfMemory = false;
    // A source, not vips_image_new_from_file: that one reads "[...]" in a file name as load options.
    const GObjectPointer<VipsSource> source(vips.sourceNewFromFile(path.c_str()), GObjectRelease(&vips));
    if (!source) {
        outOfMemory = vipsErrorIsOutOfMemory(vips);
        // EMFILE's and ENFILE's words, as libvips quotes them.
        if (QByteArray(vips.errorBuffer()).toLower().contains("too many open files"))
            failure = ImageReadFailure::tooManyOpenFiles;
    }
    if (source)
        if (const GType loader = claimingVipsLoader(vips, source.get(), &outOfMemory)) {
            // The loader's operation made from its type, as vips_call makes it from its name, but
            // without the search by name or the operation cache, which is off.
            const GObjectPointer<VipsObject> operation(
                static_cast<VipsObject*>(vips.objectNew(loader, nullptr)), GObjectRelease(&vips));
            VipsImage* header = nullptr;
            if (vips.objectSet(operation.get(), "source", source.get(), "access", access, nullptr) == 0 &&
                guardedVipsCall(vips, outOfMemory, [&] { return vips.objectBuild(operation.get()); }) == 0)
                vips.objectGet(operation.get(), "out", &header, nullptr);
            vips.objectUnrefOutputs(operation.get());
            image.reset(header);
        }
    if (!image && outOfMemory)
        failure = ImageReadFailure::outOfMemory;
    if (!image)
        vips.errorClear();
    return image;
}

// The value of an opaque pixel's alpha, as libvips scales alpha for each sample format.
double opaqueAlpha(VipsBandFormat format, VipsInterpretation interpretation) {
    switch (format) {
    case VIPS_FORMAT_USHORT:
        return 65535;
    case VIPS_FORMAT_FLOAT:
    case VIPS_FORMAT_DOUBLE:
        return interpretation == VIPS_INTERPRETATION_scRGB ? 1.0 : 255;
    default:
        return 255;
    }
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
                      result.isLosslessJPEGXL ? int(*result.isLosslessJPEGXL) : -1,
                      result.hasColorProfile ? int(*result.hasColorProfile) : -1);
}

QString notEnoughMemorySentence() {
    return QStringLiteral("There isn't enough memory to process this file.");
}

QString openFilesLimitSentence() {
    return QStringLiteral("The system's limit on open files was reached.");
}

std::optional<ImageProbeResult> probeImage(const std::filesystem::path& path) {
    auto result = probeImageFile(path);
    return result ? std::optional(std::move(*result)) : std::nullopt;
}

std::expected<ImageProbeResult, ImageReadFailure> probeImageFile(const std::filesystem::path& path) {
    const auto unreadable = std::unexpected(ImageReadFailure::unreadable);
    // Only regular files: a FIFO or a device named like an image would block or never end.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return unreadable;

    const VipsCalls* vips = startedVips();
    if (!vips)
        return std::unexpected(vipsStartWasShortOfMemory() ? ImageReadFailure::outOfMemory
                                                           : ImageReadFailure::unreadable);
    ImageReadFailure failure = ImageReadFailure::unreadable;
    const GObjectPointer<VipsImage> image = readHeader(*vips, path, failure);
    if (!image)
        return std::unexpected(failure);

    ImageProbeResult result;
    const int pages = vips->imageGetNPages(image.get());
    if (pages < 1)
        return unreadable;
    result.frameCount = pages;
    result.orientation = intField(*vips, image.get(), VIPS_META_ORIENTATION);
    const LoaderFacts loader = loaderFacts(*vips, image.get());

    const std::int64_t width = vips->imageGetWidth(image.get());
    const std::int64_t height = vips->imageGetHeight(image.get());
    const bool turned = !loader.appliesOrientation && result.orientation && *result.orientation >= 5 &&
                        *result.orientation <= 8;
    result.pixelSize = turned ? PixelSize{height, width} : PixelSize{width, height};
    result.hasAlpha = vips->imageHasalpha(image.get()) != 0;
    result.hasColorProfile = vips->imageGetTypeof(image.get(), VIPS_META_ICC_NAME) != 0;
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

std::optional<bool> imageHasTransparentPixels(const std::filesystem::path& path) {
    const VipsCalls* vips = startedVips();
    if (!vips)
        return std::nullopt;
    ImageReadFailure failure = ImageReadFailure::unreadable;
    const GObjectPointer<VipsImage> image = readHeader(*vips, path, failure, VIPS_ACCESS_SEQUENTIAL);
    if (!image)
        return std::nullopt;
    if (vips->imageHasalpha(image.get()) == 0)
        return false;
    VipsImage* band = nullptr;
    if (vips->extractBand(image.get(), &band, vips->imageGetBands(image.get()) - 1, nullptr) != 0) {
        vips->errorClear();
        return std::nullopt;
    }
    const GObjectPointer<VipsImage> alpha(band, GObjectRelease(vips));
    double least = 0;
    bool outOfMemory = false;
    if (guardedVipsCall(*vips, outOfMemory, [&] { return vips->min(alpha.get(), &least, nullptr); }) != 0) {
        vips->errorClear();
        return std::nullopt;
    }
    return least < opaqueAlpha(vips->imageGetFormat(image.get()), vips->imageGetInterpretation(image.get()));
}

} // namespace quorvelle
