/*
 * Answers questions about a compiled plan: how many files fall into a group, which tools must be
 * present and which formats ImageMagick has to write. Nothing is cached, so each call sees the
 * files as they stand. Two tests recur: a resolved file name marks a file that gets an output, and
 * the row status sorts the others. The tool query passes steps through toolFor, which ties a
 * step's type to one tool.
 */
#include "core/plan/ExecutionPlan.h"

#include <algorithm>

namespace quorvelle {
namespace {

// Several step types share a tool: a Resize and a Convert both give imageMagick, which the set in
// requiredTools keeps once.
ToolID toolFor(const ExecutionStep& step) {
    using S = ExecutionStep;
    return std::visit(
        [](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, S::Resize> || std::is_same_v<T, S::Convert>)
                return ToolID::imageMagick;
            else if constexpr (std::is_same_v<T, S::EncodeJPEG>)
                return ToolID::mozJPEG;
            else if constexpr (std::is_same_v<T, S::DecodeJXL> || std::is_same_v<T, S::EncodeJXL>)
                return ToolID::jpegXL;
            else if constexpr (std::is_same_v<T, S::StripMetadata>)
                return ToolID::exifTool;
            else if constexpr (std::is_same_v<T, S::OptimizeJPEG>)
                return ToolID::jpegOptim;
            else if constexpr (std::is_same_v<T, S::OptimizePNG>)
                return ToolID::oxiPng;
            else if constexpr (std::is_same_v<T, S::RotatePDF> || std::is_same_v<T, S::CompressPDF>)
                return ToolID::qpdf;
            else if constexpr (std::is_same_v<T, S::PDFToText>)
                return ToolID::poppler;
            else if constexpr (std::is_same_v<T, S::ConvertVideo> || std::is_same_v<T, S::ConvertAudio>)
                return ToolID::ffmpeg;
            else {
                // The last branch takes whatever the tests above left over. A new step type would
                // land here and stop the build until it is given a tool, instead of being counted
                // as gifski.
                static_assert(std::is_same_v<T, S::EncodeGIF>);
                return ToolID::gifski;
            }
        },
        step.value);
}

template <typename Predicate>
std::int64_t countFiles(const std::vector<PlannedFile>& files, Predicate predicate) {
    return std::ranges::count_if(files, predicate);
}

} // namespace

std::int64_t ExecutionPlan::outputFileCount() const {
    return countFiles(files, [](const PlannedFile& file) { return file.resolvedFileName.has_value(); });
}

std::set<ToolID> ExecutionPlan::requiredTools() const {
    std::set<ToolID> tools;
    // Steps of a file without an output name are passed over, so a tool only they use is not asked
    // for.
    for (const PlannedFile& file : files)
        if (file.resolvedFileName)
            for (const ExecutionStep& step : file.steps)
                tools.insert(toolFor(step));
    return tools;
}

std::set<ImageFormat> ExecutionPlan::imageMagickOutputFormats() const {
    std::set<ImageFormat> formats;
    // The order of these tests matters: the final state and its format may both be absent, and
    // each is tested before it is read through. A file without steps is left out, as no tool
    // writes it.
    for (const PlannedFile& file : files)
        if (file.resolvedFileName && !file.steps.empty() && file.finalState && file.finalState->format &&
            *file.finalState->format != ImageFormat::jxl)
            formats.insert(*file.finalState->format);
    return formats;
}

// Only the status is looked at here, while outputFileCount looks at the name, so one file may
// count in both.
std::int64_t ExecutionPlan::warningFileCount() const {
    return countFiles(files, [](const PlannedFile& file) {
        return file.status.is<PlannedRowStatus::Conflict>() || file.status.is<PlannedRowStatus::Warning>();
    });
}

std::int64_t ExecutionPlan::unchangedOutputCount() const {
    // The name is tested before it is read. With no steps, "a.png" going out as "a.png" counts,
    // but as "a-2.png" it does not.
    return countFiles(files, [](const PlannedFile& file) {
        return file.resolvedFileName && file.steps.empty() &&
               *file.resolvedFileName == file.input.namingName();
    });
}

std::int64_t ExecutionPlan::skippedFileCount() const {
    return countFiles(files,
                      [](const PlannedFile& file) { return file.status.is<PlannedRowStatus::Skipped>(); });
}

std::int64_t ExecutionPlan::unsupportedFileCount() const {
    return countFiles(
        files, [](const PlannedFile& file) { return file.status.is<PlannedRowStatus::Unsupported>(); });
}

std::int64_t ExecutionPlan::failedFileCount() const {
    return countFiles(files,
                      [](const PlannedFile& file) { return file.status.is<PlannedRowStatus::Failed>(); });
}

} // namespace quorvelle
