/*
 * Gives a step its case name, its line of explanation and its hash. The name and the hash both
 * start from the index of the variant's active alternative, so the order of the alternatives in
 * ExecutionStep::Value matters here; the explanation goes by type instead.
 */
#include "core/plan/ExecutionStep.h"

#include "core/text/HashSupport.h"

#include <QHashFunctions>
#include <array>

namespace quorvelle {

namespace {

// Entries must follow the order of ExecutionStep::Value: DecodeJXL has index 3 and finds
// "decodeJXL". Only a surplus name fails to compile; a forgotten one leaves a null pointer at the
// end.
constexpr std::array<const char*, std::variant_size_v<ExecutionStep::Value>> caseNames = {
    "resize",      "convert",     "encodeJPEG", "decodeJXL", "encodeJXL",    "stripMetadata", "optimizeJPEG",
    "optimizePNG", "compressPDF", "rotatePDF",  "pdfToText", "convertVideo", "encodeGIF",     "convertAudio"};

std::size_t payloadHash(const ExecutionStep::DecodeJXL&, std::size_t seed) {
    return seed;
}

std::size_t payloadHash(const ExecutionStep::EncodeJXL& step, std::size_t seed) {
    return qHashOptional(step.encoding, seed);
}

// Without this overload the template below would accept the step and leave preserveOrientation out
// of the hash.
std::size_t payloadHash(const ExecutionStep::StripMetadata& step, std::size_t seed) {
    return qHashMulti(seed, step.parameters, step.preserveOrientation);
}

std::size_t payloadHash(const ExecutionStep::EncodeGIF& step, std::size_t seed) {
    return qHashMulti(seed, step.encoding);
}

// Takes each payload that keeps its settings in `parameters`; one without that field needs its own
// overload, as above.
template <typename Step> std::size_t payloadHash(const Step& step, std::size_t seed) {
    return qHashMulti(seed, step.parameters);
}

} // namespace

QString ExecutionStep::caseName() const {
    return QString::fromLatin1(caseNames[value.index()]);
}

QString ExecutionStep::detailText() const {
    if (const auto* step = as<StripMetadata>()) {
        QString text = step->parameters.summary();
        if (step->preserveOrientation)
            text += QStringLiteral(" · orientation kept for correct display");
        return text;
    }
    if (const auto* step = as<OptimizeJPEG>()) {
        if (step->parameters.mode == OptimizeMode::lossless)
            return QStringLiteral("Lossless JPEG optimization");
        return QStringLiteral("Lossy JPEG optimization, max quality %1").arg(step->parameters.jpegMaxQuality);
    }
    if (const auto* step = as<OptimizePNG>())
        return QStringLiteral("Lossless PNG optimization, ") +
               displayName(step->parameters.pngEffort).toLower();
    if (const auto* step = as<RotatePDF>())
        return step->parameters.detailText();
    if (const auto* step = as<PDFToText>())
        return step->parameters.detailText();
    if (const auto* step = as<ConvertVideo>())
        return step->parameters.stepDescription();
    if (const auto* step = as<ConvertAudio>())
        return step->parameters.summary() + QStringLiteral(" with FFmpeg");
    if (is<CompressPDF>())
        return QStringLiteral("Lossless PDF compression");
    // Reached by Resize, Convert, EncodeJPEG, DecodeJXL, EncodeJXL and EncodeGIF.
    return {};
}

std::size_t qHash(const ExecutionStep& step, std::size_t seed) {
    // The index goes in first because payloads can match across cases: OptimizeJPEG and
    // OptimizePNG with equal parameters would otherwise hash alike.
    seed = qHashMulti(seed, step.value.index());
    return std::visit([seed](const auto& payload) { return payloadHash(payload, seed); }, step.value);
}

} // namespace quorvelle
