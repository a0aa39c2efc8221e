#pragma once

#include "core/plan/ExecutionStep.h"
#include "core/steps/CompressPDFParameters.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/GIFEncoding.h"
#include "core/steps/JPEGXLEncoding.h"
#include "core/steps/OptimizeParameters.h"
#include "core/steps/PDFToTextParameters.h"
#include "core/steps/RotatePagesParameters.h"
#include "core/steps/StripMetadataParameters.h"
#include "execution/adapters/FFmpegJob.h"

#include <QString>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace quorvelle {

// One tool call in the chain of operations of one file; made only by planOperations.
struct PlannedOperation {
    struct ImageMagick { // magick: resize and convert steps in pipeline order
        std::vector<ExecutionStep> steps;
        std::optional<QString> outputExtension; // absent when the group holds no convert step
        friend bool operator==(const ImageMagick&, const ImageMagick&) = default;
    };
    struct MozJPEG { // cjpeg
        ConvertParameters parameters;
        friend bool operator==(const MozJPEG&, const MozJPEG&) = default;
    };
    struct DecodeJXL { // djxl
        friend bool operator==(const DecodeJXL&, const DecodeJXL&) = default;
    };
    struct EncodeJXL { // cjxl
        JPEGXLEncoding encoding;
        friend bool operator==(const EncodeJXL&, const EncodeJXL&) = default;
    };
    struct ExifTool { // exiftool
        StripMetadataParameters parameters;
        bool preserveOrientation = false;
        friend bool operator==(const ExifTool&, const ExifTool&) = default;
    };
    struct JPEGOptim { // jpegoptim
        OptimizeParameters parameters;
        friend bool operator==(const JPEGOptim&, const JPEGOptim&) = default;
    };
    struct OxiPNG { // oxipng
        OptimizeParameters parameters;
        friend bool operator==(const OxiPNG&, const OxiPNG&) = default;
    };
    struct QPDFCompress { // qpdf
        CompressPDFParameters parameters;
        friend bool operator==(const QPDFCompress&, const QPDFCompress&) = default;
    };
    struct QPDFRotate { // qpdf
        RotatePagesParameters parameters;
        friend bool operator==(const QPDFRotate&, const QPDFRotate&) = default;
    };
    struct PDFToText { // pdftotext
        PDFToTextParameters parameters;
        friend bool operator==(const PDFToText&, const PDFToText&) = default;
    };
    struct FFmpeg { // ffmpeg
        FFmpegJob job;
        friend bool operator==(const FFmpeg&, const FFmpeg&) = default;
    };
    struct Gifski { // gifski
        GIFEncoding encoding;
        friend bool operator==(const Gifski&, const Gifski&) = default;
    };

    using Value = std::variant<ImageMagick, MozJPEG, DecodeJXL, EncodeJXL, ExifTool, JPEGOptim, OxiPNG,
                               QPDFCompress, QPDFRotate, PDFToText, FFmpeg, Gifski>;

    Value value;

    PlannedOperation(Value operation) : value(std::move(operation)) {}
    // Any one case converts, so an operation reads as its payload: PlannedOperation::DecodeJXL{}.
    template <typename Case>
    requires std::is_constructible_v<Value, Case&&> &&
        (!std::is_same_v<std::remove_cvref_t<Case>, Value>)PlannedOperation(Case&& operation)
        : value(std::forward<Case>(operation)) {}

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    // The payload when the operation is this case, else null.
    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    friend bool operator==(const PlannedOperation&, const PlannedOperation&) = default;
};

} // namespace quorvelle
