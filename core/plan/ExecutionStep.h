/*
 * Describes one tool operation as a value: the variant's active alternative says which operation
 * it is, and its payload holds the settings. Steps are built through the static functions, asked
 * about with is and as, or visited where each case needs its own treatment, as when a tool is
 * chosen. Equality and hashing cover both the alternative and the payload, so steps can be
 * compared and used as hash keys.
 */
#pragma once

#include "core/steps/CompressPDFParameters.h"
#include "core/steps/ConvertAudioParameters.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ConvertVideoParameters.h"
#include "core/steps/GIFEncoding.h"
#include "core/steps/JPEGXLEncoding.h"
#include "core/steps/OptimizeParameters.h"
#include "core/steps/PDFToTextParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/steps/RotatePagesParameters.h"
#include "core/steps/StripMetadataParameters.h"

#include <QString>
#include <optional>
#include <variant>

namespace quorvelle {

// One concrete thing a step asks the engine to do. The alternatives are in declaration order, which
// is also the order hashing tells them apart by.
struct ExecutionStep {
    struct Resize { // ImageMagick
        ResizeParameters parameters;
        friend bool operator==(const Resize&, const Resize&) = default;
    };
    struct Convert { // ImageMagick
        ConvertParameters parameters;
        friend bool operator==(const Convert&, const Convert&) = default;
    };
    // Carries the same ConvertParameters as Convert, so the type alone decides between MozJPEG and
    // ImageMagick.
    struct EncodeJPEG { // MozJPEG
        ConvertParameters parameters;
        friend bool operator==(const EncodeJPEG&, const EncodeJPEG&) = default;
    };
    // Has no settings, so two of these steps are equal whatever files they belong to.
    struct DecodeJXL { // djxl
        friend bool operator==(const DecodeJXL&, const DecodeJXL&) = default;
    };
    struct EncodeJXL { // cjxl; without an encoding the operation planner chooses one
        // An empty encoding equals only another empty one, even if the planner later settles on
        // the same settings.
        std::optional<JPEGXLEncoding> encoding;
        friend bool operator==(const EncodeJXL&, const EncodeJXL&) = default;
    };
    struct StripMetadata { // ExifTool
        StripMetadataParameters parameters;
        // Part of equality and of the hash; when set, detailText adds a note about it.
        bool preserveOrientation = false; // keep the orientation tag
        friend bool operator==(const StripMetadata&, const StripMetadata&) = default;
    };
    // Shares OptimizeParameters with OptimizePNG, but detailText reads mode and jpegMaxQuality for
    // this case and pngEffort for the other.
    struct OptimizeJPEG { // jpegoptim
        OptimizeParameters parameters;
        friend bool operator==(const OptimizeJPEG&, const OptimizeJPEG&) = default;
    };
    struct OptimizePNG { // oxipng
        OptimizeParameters parameters;
        friend bool operator==(const OptimizePNG&, const OptimizePNG&) = default;
    };
    struct CompressPDF { // qpdf
        CompressPDFParameters parameters;
        friend bool operator==(const CompressPDF&, const CompressPDF&) = default;
    };
    struct RotatePDF { // qpdf
        RotatePagesParameters parameters;
        friend bool operator==(const RotatePDF&, const RotatePDF&) = default;
    };
    struct PDFToText { // pdftotext
        PDFToTextParameters parameters;
        friend bool operator==(const PDFToText&, const PDFToText&) = default;
    };
    struct ConvertVideo { // FFmpeg
        ConvertVideoParameters parameters;
        friend bool operator==(const ConvertVideo&, const ConvertVideo&) = default;
    };
    struct EncodeGIF { // gifski
        // Not named `parameters` like most payloads, which is why hashing has a separate overload
        // for this case.
        GIFEncoding encoding;
        friend bool operator==(const EncodeGIF&, const EncodeGIF&) = default;
    };
    struct ConvertAudio { // FFmpeg
        ConvertAudioParameters parameters;
        friend bool operator==(const ConvertAudio&, const ConvertAudio&) = default;
    };

    using Value =
        std::variant<Resize, Convert, EncodeJPEG, DecodeJXL, EncodeJXL, StripMetadata, OptimizeJPEG,
                     OptimizePNG, CompressPDF, RotatePDF, PDFToText, ConvertVideo, EncodeGIF, ConvertAudio>;

    // The index of the active alternative picks the name in caseName and feeds the hash, so
    // reordering or adding alternatives means updating the name table too.
    Value value;

    // Must stay non-explicit: the functions below return braced payloads, which need an implicit
    // conversion. As there is no default constructor, a step cannot be made without choosing a
    // case.
    ExecutionStep(Value step) : value(std::move(step)) {}

    // Each of these functions copies its settings into the new step, which then does not depend on
    // the caller's object.
    static ExecutionStep resize(const ResizeParameters& p) { return {Resize{p}}; }
    static ExecutionStep convert(const ConvertParameters& p) { return {Convert{p}}; }
    static ExecutionStep encodeJPEG(const ConvertParameters& p) { return {EncodeJPEG{p}}; }
    static ExecutionStep decodeJXL() { return {DecodeJXL{}}; }
    static ExecutionStep encodeJXL(std::optional<JPEGXLEncoding> e = std::nullopt) { return {EncodeJXL{e}}; }
    // The flag has no default here, unlike the field, so a caller has to decide about the
    // orientation tag.
    static ExecutionStep stripMetadata(const StripMetadataParameters& p, bool preserveOrientation) {
        return {StripMetadata{p, preserveOrientation}};
    }
    static ExecutionStep optimizeJPEG(const OptimizeParameters& p) { return {OptimizeJPEG{p}}; }
    static ExecutionStep optimizePNG(const OptimizeParameters& p) { return {OptimizePNG{p}}; }
    static ExecutionStep compressPDF(const CompressPDFParameters& p = {}) { return {CompressPDF{p}}; }
    static ExecutionStep rotatePDF(const RotatePagesParameters& p) { return {RotatePDF{p}}; }
    static ExecutionStep pdfToText(const PDFToTextParameters& p) { return {PDFToText{p}}; }
    static ExecutionStep convertVideo(const ConvertVideoParameters& p) { return {ConvertVideo{p}}; }
    static ExecutionStep encodeGIF(const GIFEncoding& e) { return {EncodeGIF{e}}; }
    static ExecutionStep convertAudio(const ConvertAudioParameters& p) { return {ConvertAudio{p}}; }

    // Case must be one of the alternatives of Value, or the call does not compile. The pointer
    // from as points into this step, so it must not outlive the step or a change of its value.
    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    // The payload when the step is this case, else null.
    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    // "resize", "convert", "encodeJPEG", … as the cases are named.
    QString caseName() const;

    // One line about the step for the plan explanations; empty when the step's summary says it all.
    QString detailText() const;

    // The variant compares the alternative first, so Convert and EncodeJPEG with equal parameters
    // are still different steps.
    friend bool operator==(const ExecutionStep&, const ExecutionStep&) = default;
};

// Found through the argument's namespace, which lets QHash and qHashMulti take steps. Equal steps
// must hash alike for the same seed.
std::size_t qHash(const ExecutionStep& step, std::size_t seed = 0);

} // namespace quorvelle
