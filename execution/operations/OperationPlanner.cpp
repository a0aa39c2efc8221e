/*
 * Plans tool calls in one pass over the steps, holding back an open group of ImageMagick steps and
 * the encoders due to follow it. Resizes and conversions extend the group, encode steps set a
 * pending encoder, and other steps close the group and add their own call, except a decode that
 * cancels a pending encode. The finish call must come last: it closes what is still open and moves
 * the result out.
 */
#include "execution/operations/OperationPlanner.h"

namespace quorvelle {
namespace {

// The extension of the ImageMagick call's output; JPEG XL goes through a PNG that cjxl encodes.
QString groupExtension(OutputImageFormat format) {
    switch (format) {
    case OutputImageFormat::jpeg:
        return "jpg";
    case OutputImageFormat::png:
    case OutputImageFormat::jxl:
        return "png";
    case OutputImageFormat::webp:
        return "webp";
    case OutputImageFormat::avif:
        return "avif";
    case OutputImageFormat::heic:
        return "heic";
    case OutputImageFormat::tiff:
        return "tiff";
    }
    return "png";
}

// For example, Convert to JPEG, EncodeJPEG, Resize, StripMetadata leaves both image steps in one
// group with the encoder pending. StripMetadata then closes it, giving ImageMagick, MozJPEG,
// ExifTool.
class Planner {
public:
    void add(const ExecutionStep& step) {
        // Overload resolution picks the take for the payload's type, so a payload type that no
        // overload accepts does not compile.
        std::visit([this, &step](const auto& payload) { take(step, payload); }, step.value);
    }

    std::vector<PlannedOperation> finish() {
        flush();
        return std::move(m_operations);
    }

private:
    void flush() {
        if (!m_group.empty()) {
            // ImageMagick goes first because the encoders read what it prepares. A group of
            // resizes alone has no extension set, and the ImageMagick operation then keeps the
            // file's current one.
            m_operations.push_back(PlannedOperation::ImageMagick{std::move(m_group), m_groupExtension});
            if (m_pendingJPEG)
                m_operations.push_back(PlannedOperation::MozJPEG{*m_pendingJPEG});
            if (m_pendingJXL)
                m_operations.push_back(PlannedOperation::EncodeJXL{*m_pendingJXL});
            m_group.clear();
            m_groupExtension.reset();
        }
        // Cleared even when the group was empty, so an encoder cannot attach itself to a later
        // group.
        m_pendingJPEG.reset();
        m_pendingJXL.reset();
    }

    void take(const ExecutionStep& step, const ExecutionStep::Resize&) {
        // A pending encoder stays: the resize joins the conversion's call, the encoder still follows it.
        m_group.push_back(step);
    }
    void take(const ExecutionStep& step, const ExecutionStep::Convert& convert) {
        m_group.push_back(step);
        // The last conversion in a group decides the format and drops the encoder of an earlier
        // one: Convert to JPEG, EncodeJPEG, Convert to PNG becomes a single ImageMagick call
        // writing PNG.
        m_groupExtension = groupExtension(convert.parameters.format);
        m_pendingJPEG.reset();
        m_pendingJXL.reset();
    }
    void take(const ExecutionStep&, const ExecutionStep::EncodeJPEG& encode) {
        m_pendingJPEG = encode.parameters;
    }
    void take(const ExecutionStep&, const ExecutionStep::EncodeJXL& encode) {
        // The step's own settings win, then those of the previous JPEG XL encode in this plan,
        // then the defaults. m_lastJXL survives flush and a cancelled encode, so a later step
        // without settings repeats the earlier ones.
        const JPEGXLEncoding encoding = encode.encoding.value_or(m_lastJXL.value_or(JPEGXLEncoding{}));
        m_lastJXL = encoding;
        m_pendingJXL = encoding;
    }
    void take(const ExecutionStep&, const ExecutionStep::DecodeJXL&) {
        if (!m_group.empty() && m_pendingJXL) {
            // Encode then decode cancel out; the group's call already writes PNG and stays open.
            m_pendingJXL.reset();
            return;
        }
        flush();
        m_operations.push_back(PlannedOperation::DecodeJXL{});
    }
    void take(const ExecutionStep&, const ExecutionStep::StripMetadata& strip) {
        append(PlannedOperation::ExifTool{strip.parameters, strip.preserveOrientation});
    }
    void take(const ExecutionStep&, const ExecutionStep::OptimizeJPEG& optimize) {
        append(PlannedOperation::JPEGOptim{optimize.parameters});
    }
    void take(const ExecutionStep&, const ExecutionStep::OptimizePNG& optimize) {
        append(PlannedOperation::OxiPNG{optimize.parameters});
    }
    void take(const ExecutionStep&, const ExecutionStep::CompressPDF& compress) {
        append(PlannedOperation::QPDFCompress{compress.parameters});
    }
    void take(const ExecutionStep&, const ExecutionStep::RotatePDF& rotate) {
        append(PlannedOperation::QPDFRotate{rotate.parameters});
    }
    void take(const ExecutionStep&, const ExecutionStep::PDFToText& text) {
        append(PlannedOperation::PDFToText{text.parameters});
    }
    void take(const ExecutionStep&, const ExecutionStep::ConvertVideo& video) {
        append(PlannedOperation::FFmpeg{FFmpegJob{video.parameters}});
    }
    void take(const ExecutionStep&, const ExecutionStep::EncodeGIF& gif) {
        append(PlannedOperation::Gifski{gif.encoding});
    }
    void take(const ExecutionStep&, const ExecutionStep::ConvertAudio& audio) {
        append(PlannedOperation::FFmpeg{FFmpegJob{audio.parameters}});
    }

    // Closing the group first keeps the calls in step order: this operation must see the result of
    // the image steps before it.
    void append(PlannedOperation operation) {
        flush();
        m_operations.push_back(std::move(operation));
    }

    std::vector<PlannedOperation> m_operations;
    std::vector<ExecutionStep> m_group;
    std::optional<QString> m_groupExtension;
    std::optional<ConvertParameters> m_pendingJPEG;
    std::optional<JPEGXLEncoding> m_pendingJXL;
    std::optional<JPEGXLEncoding> m_lastJXL;
};

} // namespace

std::vector<PlannedOperation> planOperations(const std::vector<ExecutionStep>& steps) {
    Planner planner;
    for (const ExecutionStep& step : steps)
        planner.add(step);
    return planner.finish();
}

} // namespace quorvelle
