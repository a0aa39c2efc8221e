/*
 * Turns a list of steps into the ordered tool runs that carry them out. planOperations feeds the
 * steps one by one to a Planner, whose take overloads either collect work for a shared ImageMagick
 * call or flush that call and append a run of their own. Encoder steps wait in pending fields,
 * since a later step can still join the call in front of them or cancel them. finish must come
 * last, because it flushes whatever is still waiting.
 */
#include "execution/PlannedOperation.h"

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

class Planner {
public:
    void add(const ExecutionStep& step) {
        std::visit([this, &step](const auto& payload) { take(step, payload); }, step.value);
    }

    // Flushes the last open group, then moves the list out, so a Planner serves for one plan.
    std::vector<PlannedOperation> finish() {
        flush();
        return std::move(operations_);
    }

private:
    // Closes the open ImageMagick call: for resize, convert to JPEG, encode JPEG, the output is
    // ImageMagick with both image steps and "jpg", then MozJPEG, which reads what the call wrote.
    // With an empty group the pending encoders are dropped without a run.
    void flush() {
        if (!group_.empty()) {
            operations_.push_back(PlannedOperation::ImageMagick{std::move(group_), groupExtension_});
            if (pendingJPEG_)
                operations_.push_back(PlannedOperation::MozJPEG{*pendingJPEG_});
            if (pendingJXL_)
                operations_.push_back(PlannedOperation::EncodeJXL{*pendingJXL_});
            // The moved-from vector has no guaranteed content, so it is cleared before reuse; the
            // extension goes too, or a later group of resizes alone would inherit it.
            group_.clear();
            groupExtension_.reset();
        }
        pendingJPEG_.reset();
        pendingJXL_.reset();
    }

    void take(const ExecutionStep& step, const ExecutionStep::Resize&) {
        // A pending encoder stays: the resize joins the conversion's call, the encoder still follows it.
        group_.push_back(step);
    }
    // The newest conversion decides the extension, and encoders waiting for an earlier format no
    // longer apply.
    void take(const ExecutionStep& step, const ExecutionStep::Convert& convert) {
        group_.push_back(step);
        groupExtension_ = groupExtension(convert.parameters.format);
        pendingJPEG_.reset();
        pendingJXL_.reset();
    }
    void take(const ExecutionStep&, const ExecutionStep::EncodeJPEG& encode) {
        pendingJPEG_ = encode.parameters;
    }
    void take(const ExecutionStep&, const ExecutionStep::EncodeJXL& encode) {
        // An encode step without settings of its own takes those of the latest JPEG XL encode,
        // which outlive a flush, and falls back to the defaults when there was none.
        const JPEGXLEncoding encoding = encode.encoding.value_or(lastJXL_.value_or(JPEGXLEncoding{}));
        lastJXL_ = encoding;
        pendingJXL_ = encoding;
    }
    void take(const ExecutionStep&, const ExecutionStep::DecodeJXL&) {
        if (!group_.empty() && pendingJXL_) {
            // Encode then decode cancel out; the group's call already writes PNG and stays open.
            pendingJXL_.reset();
            return;
        }
        flush();
        operations_.push_back(PlannedOperation::DecodeJXL{});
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

    // Flushing first keeps step order: collected image work runs before the operation added here.
    void append(PlannedOperation operation) {
        flush();
        operations_.push_back(std::move(operation));
    }

    std::vector<PlannedOperation> operations_;
    std::vector<ExecutionStep> group_;
    std::optional<QString> groupExtension_;
    std::optional<ConvertParameters> pendingJPEG_;
    std::optional<JPEGXLEncoding> pendingJXL_;
    std::optional<JPEGXLEncoding> lastJXL_;
};

} // namespace

std::vector<PlannedOperation> planOperations(const std::vector<ExecutionStep>& steps) {
    Planner planner;
    for (const ExecutionStep& step : steps)
        planner.add(step);
    return planner.finish();
}

} // namespace quorvelle
