#include "core/thumbnails/ThumbnailDecoder.h"

#include "core/probes/ImageProbe.h"
#include "core/probes/OpenedMedia.h"
#include "core/probes/PopplerRuntime.h"
#include "core/probes/VipsRuntime.h"
#include "core/probes/VipsSRGB.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {

namespace {

// A very long and narrow picture is cut to this many times the side, so it cannot ask for a huge buffer.
constexpr int longSideFactor = 8;

// Past this many pixels an image is not decoded for its thumbnail (it shows its type's icon): a format
// that can't be shrunk while loading has libvips decode all of it, which a tight memory limit doesn't
// take. JPEG and WebP shrink by up to 8 in each direction as they load.
constexpr std::int64_t largestDecodedPixels = 40'000'000;
constexpr std::int64_t largestShrunkOnLoadPixels = largestDecodedPixels * 64;

bool isWithinPixelBudget(const std::filesystem::path& path) {
    const auto probed = probeImageFile(path);
    if (!probed)
        return probed.error() != ImageReadFailure::outOfMemory;
    if (!probed->pixelSize)
        return true; // libvips reads what the probe doesn't name, and says so if it can't
    const std::int64_t pixels = probed->pixelSize->width * probed->pixelSize->height;
    const bool shrinksOnLoad = probed->format == ImageFormat::jpeg || probed->format == ImageFormat::webp;
    return pixels <= (shrinksOnLoad ? largestShrunkOnLoadPixels : largestDecodedPixels);
}

bool isRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A PDF announces itself within its first kilobyte.
bool startsAsPDF(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    std::array<char, 1024> head{};
    const ssize_t count = ::read(descriptor, head.data(), head.size());
    ::close(descriptor);
    if (count < 5)
        return false;
    const std::string_view text(head.data(), static_cast<std::size_t>(count));
    return text.find("%PDF-") != std::string_view::npos;
}

// The scale that brings the shorter side down to `side` (never up), with the longer side bounded.
double coveringScale(double width, double height, int side) {
    if (width <= 0 || height <= 0)
        return 0;
    const double shorter = std::min(width, height);
    const double longer = std::max(width, height);
    return std::min({1.0, side / shorter, static_cast<double>(side) * longSideFactor / longer});
}

// --- images, through libvips ---

// Stops a libvips computation when the thumbnail is no longer wanted.
class VipsKillSwitch {
public:
    VipsKillSwitch(const VipsCalls& vips, VipsImage* image, const std::stop_token& stop)
        : m_callback(stop, [&vips, image] { vips.imageSetKill(image, TRUE); }) {}

private:
    std::stop_callback<std::function<void()>> m_callback;
};

std::optional<ThumbnailPixels> imageThumbnail(const std::filesystem::path& path, int side,
                                              const std::stop_token& stop) {
    const VipsCalls* vips = startedVips();
    if (!vips || !isWithinPixelBudget(path))
        return std::nullopt;
    const GObjectRelease release(vips);
    const GObjectPointer<VipsSource> source(vips->sourceNewFromFile(path.c_str()), release);
    const auto failed = [vips] {
        vips->errorClear();
        return std::nullopt;
    };
    if (!source || claimingVipsLoader(*vips, source.get()) == 0)
        return failed();
    // Shrunk while loading where the format allows, turned upright, cut to the centre square.
    VipsImage* out = nullptr;
    if (vips->thumbnailSource(source.get(), &out, side, "height", side, "size", VIPS_SIZE_DOWN, "crop",
                              VIPS_INTERESTING_CENTRE, nullptr) != 0)
        return failed();
    GObjectPointer<VipsImage> image(out, release);
    // Colour-managed as every decoded image is, so a Display P3 photo keeps its colours.
    if (!makeSRGB8(*vips, image))
        return failed();
    const int bands = vips->imageGetBands(image.get());
    const int width = vips->imageGetWidth(image.get());
    const int height = vips->imageGetHeight(image.get());
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                      static_cast<std::size_t>(bands));
    // The pixels are computed only now, into our buffer.
    const GObjectPointer<VipsImage> memory(
        vips->imageNewFromMemory(samples.data(), samples.size(), width, height, bands, VIPS_FORMAT_UCHAR),
        release);
    if (!memory)
        return failed();
    {
        const VipsKillSwitch kill(*vips, image.get(), stop);
        if (vips->imageWrite(image.get(), memory.get()) != 0 || stop.stop_requested())
            return failed();
    }
    ThumbnailPixels pixels;
    pixels.width = width;
    pixels.height = height;
    if (bands == 4) {
        pixels.rgba = std::move(samples);
        return pixels;
    }
    pixels.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t from = 0, to = 0; from < samples.size(); from += 3, to += 4) {
        std::memcpy(&pixels.rgba[to], &samples[from], 3);
        pixels.rgba[to + 3] = 255;
    }
    return pixels;
}

// --- a PDF's first page, through poppler ---

std::optional<ThumbnailPixels> pdfThumbnail(const std::filesystem::path& path, int side) {
    const PopplerCalls* poppler = startedPoppler();
    if (!poppler)
        return std::nullopt;
    using Slot = PopplerCalls::ObjectSlot;
    const auto releaseDocument = [poppler](poppler::document* document) {
        poppler->destroy(document);
        ::operator delete(document);
    };
    const std::unique_ptr<poppler::document, decltype(releaseDocument)> document(
        poppler->loadFromFile(path.native(), std::string(), std::string()), releaseDocument);
    if (!document || poppler->isLocked(document.get()) || poppler->pages(document.get()) < 1)
        return std::nullopt;
    const auto releasePage = [poppler](poppler::page* page) {
        poppler->destroyPage(page);
        ::operator delete(page);
    };
    const std::unique_ptr<poppler::page, decltype(releasePage)> page(poppler->createPage(document.get(), 0),
                                                                     releasePage);
    if (!page)
        return std::nullopt;
    const poppler::rectf box = poppler->pageRect(page.get(), poppler::crop_box);
    const double scale = coveringScale(box.width(), box.height(), side);
    if (scale <= 0)
        return std::nullopt;
    Slot renderer;
    poppler->constructRenderer(&renderer);
    poppler->setRenderHints(&renderer, 0x1 | 0x2); // antialiasing, text antialiasing
    poppler->setImageFormat(&renderer, poppler::image::format_argb32);
    Slot image = poppler->renderPage(&renderer, page.get(), 72.0 * scale, 72.0 * scale, -1, -1, -1, -1,
                                     poppler::rotate_0);
    poppler->destroyRenderer(&renderer);
    std::optional<ThumbnailPixels> result;
    if (poppler->imageIsValid(&image) && poppler->imageFormat(&image) == poppler::image::format_argb32 &&
        poppler->imageWidth(&image) > 0 && poppler->imageHeight(&image) > 0) {
        ThumbnailPixels pixels;
        pixels.width = poppler->imageWidth(&image);
        pixels.height = poppler->imageHeight(&image);
        const int stride = poppler->imageBytesPerRow(&image);
        const auto* data = reinterpret_cast<const std::uint8_t*>(poppler->imageConstData(&image));
        pixels.rgba.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) *
                           4);
        // Premultiplied ARGB in native byte order: B, G, R, A in memory here.
        for (int y = 0; y < pixels.height; ++y) {
            const std::uint8_t* source = data + static_cast<std::ptrdiff_t>(y) * stride;
            std::uint8_t* target = pixels.rgba.data() + static_cast<std::size_t>(y) * pixels.width * 4;
            for (int x = 0; x < pixels.width; ++x, source += 4, target += 4) {
                const int alpha = source[3];
                const auto straight = [alpha](int value) {
                    return static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min(255, value * 255 / alpha));
                };
                target[0] = straight(source[2]);
                target[1] = straight(source[1]);
                target[2] = straight(source[0]);
                target[3] = static_cast<std::uint8_t>(alpha);
            }
        }
        result = std::move(pixels);
    }
    poppler->destroyImage(&image);
    return result;
}

// --- a video frame, through libavformat, libavcodec and libswscale ---

struct CodecRelease {
    const FFmpegFrameCalls* av;
    void operator()(AVCodecContext* context) const { av->codecFreeContext(&context); }
    void operator()(AVPacket* packet) const { av->packetFree(&packet); }
    void operator()(AVFrame* frame) const { av->frameFree(&frame); }
    void operator()(SwsContext* scaler) const { av->scaleFreeContext(scaler); }
};

// Clockwise quarter turns that bring the stored frame upright, from the stream's display matrix.
int uprightQuarterTurns(const OpenedMedia& media, const FFmpegFrameCalls& av, const AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = media.ffmpeg().streamGetSideData(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double counterclockwise = av.displayRotationGet(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(counterclockwise))
        return 0;
    const long turns = std::lround(-counterclockwise / 90.0);
    return static_cast<int>(((turns % 4) + 4) % 4);
}

ThumbnailPixels turnedClockwise(const ThumbnailPixels& pixels) {
    ThumbnailPixels turned;
    turned.width = pixels.height;
    turned.height = pixels.width;
    turned.rgba.resize(pixels.rgba.size());
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y) * pixels.width + x) * 4;
            const std::size_t to = (static_cast<std::size_t>(x) * turned.width + (turned.width - 1 - y)) * 4;
            std::memcpy(&turned.rgba[to], &pixels.rgba[from], 4);
        }
    return turned;
}

// The first picture the decoder gives from the packets of the stream.
bool decodeOneFrame(const FFmpegFrameCalls& av, AVFormatContext* context, int streamIndex,
                    AVCodecContext* codec, AVFrame* frame, const std::stop_token& stop) {
    const std::unique_ptr<AVPacket, CodecRelease> packet(av.packetAlloc(), CodecRelease{&av});
    if (!packet)
        return false;
    // Enough packets for a decoder that needs a few before its first picture, never the whole file.
    for (int read = 0; read < 2000 && !stop.stop_requested(); ++read) {
        const int status = av.readFrame(context, packet.get());
        if (status < 0)
            break;
        if (packet->stream_index == streamIndex && av.sendPacket(codec, packet.get()) >= 0 &&
            av.receiveFrame(codec, frame) >= 0) {
            av.packetUnref(packet.get());
            return true;
        }
        av.packetUnref(packet.get());
    }
    // The end of the file: what the decoder still holds.
    av.sendPacket(codec, nullptr);
    return av.receiveFrame(codec, frame) >= 0;
}

std::optional<ThumbnailPixels> videoThumbnail(const std::filesystem::path& path, int side,
                                              const std::stop_token& stop) {
    const OpenedMedia media(path, stop);
    AVFormatContext* context = media.context();
    const FFmpegFrameCalls* av = context ? startedFFmpegFrames() : nullptr;
    if (!av)
        return std::nullopt;
    const AVCodec* decoder = nullptr;
    const int streamIndex = av->findBestStream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder)
        return std::nullopt;
    AVStream* stream = context->streams[streamIndex];
    // FFmpeg draws a text file as a terminal would (its tty demuxer): a black picture that says nothing
    // of the file.
    switch (stream->codecpar->codec_id) {
    case AV_CODEC_ID_ANSI:
    case AV_CODEC_ID_BINTEXT:
    case AV_CODEC_ID_XBIN:
    case AV_CODEC_ID_IDF:
        return std::nullopt;
    default:
        break;
    }
    const std::unique_ptr<AVCodecContext, CodecRelease> codec(av->codecAllocContext(decoder),
                                                              CodecRelease{av});
    if (!codec || av->parametersToContext(codec.get(), stream->codecpar) < 0)
        return std::nullopt;
    codec->thread_count = 1;
    if (av->codecOpen(codec.get(), decoder, nullptr) < 0)
        return std::nullopt;
    // A frame a little way in says more than a fade from black: a tenth of the way, at most 2 s.
    if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
        if (const auto duration = media.duration(); duration && stream->time_base.num > 0) {
            const double seconds = std::min(*duration / 10, 2.0);
            const auto timestamp = static_cast<int64_t>(seconds / av_q2d(stream->time_base));
            av->seekFrame(context, streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
        }
    }
    const std::unique_ptr<AVFrame, CodecRelease> frame(av->frameAlloc(), CodecRelease{av});
    if (!frame || !decodeOneFrame(*av, context, streamIndex, codec.get(), frame.get(), stop))
        return std::nullopt;
    const int width = frame->width;
    const int height = frame->height;
    if (width < 1 || height < 1)
        return std::nullopt;
    AVRational aspect = frame->sample_aspect_ratio;
    if (aspect.num <= 0 || aspect.den <= 0)
        aspect = stream->sample_aspect_ratio;
    const double displayWidth = width * (aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0);
    const double scale = coveringScale(displayWidth, height, side);
    const int targetWidth = std::max(1, static_cast<int>(std::lround(displayWidth * scale)));
    const int targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    const std::unique_ptr<SwsContext, CodecRelease> scaler(
        av->scaleGetContext(width, height, static_cast<AVPixelFormat>(frame->format), targetWidth,
                            targetHeight, AV_PIX_FMT_RGBA, SWS_AREA, nullptr, nullptr, nullptr),
        CodecRelease{av});
    if (!scaler)
        return std::nullopt;
    ThumbnailPixels pixels;
    pixels.width = targetWidth;
    pixels.height = targetHeight;
    pixels.rgba.resize(static_cast<std::size_t>(targetWidth) * static_cast<std::size_t>(targetHeight) * 4);
    uint8_t* planes[4] = {pixels.rgba.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {targetWidth * 4, 0, 0, 0};
    if (av->scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides) != targetHeight)
        return std::nullopt;
    for (int turns = uprightQuarterTurns(media, *av, stream); turns > 0; --turns)
        pixels = turnedClockwise(pixels);
    return pixels;
}

} // namespace

std::optional<ThumbnailPixels> decodeThumbnail(const std::filesystem::path& path, int side,
                                               std::stop_token stop) {
    if (side < 1 || stop.stop_requested() || !isRegularFile(path))
        return std::nullopt;
    // A picture that can't get its memory is no picture: the row shows the type's icon.
    try {
        if (startsAsPDF(path))
            return pdfThumbnail(path, side);
        if (auto image = imageThumbnail(path, side, stop))
            return image;
        if (stop.stop_requested())
            return std::nullopt;
        return videoThumbnail(path, side, stop);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace quorvelle
