/*
 * Runs jpegoptim and oxipng through one shared path, optimize, which measures the working file,
 * lets the tool rewrite it and compares the two states. The callers supply what differs: a
 * Variant, a callback that builds the invocation once the executable and path are known, and a
 * ToolRun that already holds the error handling. Results go into the run's stats, while a returned
 * state reports failure.
 */
#include "execution/operations/OptimizeOperation.h"

#include "core/probes/ImageDamage.h"
#include "core/probes/ImageProbe.h"
#include "core/steps/OptimizeImageStep.h"
#include "core/text/NumberTexts.h"
#include "execution/adapters/OptimizerAdapters.h"
#include "execution/operations/FileOperations.h"

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

// What differs between the optimizers in the shared path. The decodeWarning must be lower case, as
// it is searched for in lowercased output; null skips the damage check.
struct Variant {
    ToolID tool;
    QString toolName;
    ImageFormat format;
    QString invalidMessage;
    // What the tool prints when its decoder warned about the file, if it ever does.
    const char* decodeWarning = nullptr;
};

QString dimensions(const PixelSize& size) {
    return formatDimensions(size.width, size.height);
}

OperationOutcome optimize(FileRun& run, const Variant& variant,
                          const std::function<ToolInvocation(const QString&, const fs::path&)>& invocation,
                          ToolRun tool) {
    const auto executable = run.executable(variant.tool, OptimizeImageStep::displayName);
    if (!executable)
        return executable.error();
    const auto working = run.workingFile();
    if (!working)
        return working.error();

    // Format and size must be read before the run, because the tool overwrites this same file and
    // nothing else here keeps the old values.
    const auto before = probeImage(*working);
    const auto sizeBefore = regularFileSize(*working);
    tool.invocation = invocation(*executable, *working);
    tool.toolName = variant.toolName;
    tool.tool = variant.tool;
    const ToolRunResult result = run.runTool(tool);
    if (result.state)
        return result.state;
    // The warning is libjpeg's for a cut picture as for a few stray bytes between its markers; only
    // a source that does not decode to its end is damaged (the file the tool rewrote is whole now).
    if (variant.decodeWarning && result.process &&
        (result.process->stdoutText() + result.process->stderrText())
            .toLower()
            .contains(variant.decodeWarning) &&
        imageDecodesCompletely(run.source()) == false)
        run.stats.markSourceDamaged();

    const auto after = probeImage(*working);
    if (!after || after->format != variant.format)
        return RunFileState::failed(variant.invalidMessage, "After " + variant.toolName + " step");
    // An unknown size on either side skips this comparison. With both known, a change from 4000 ×
    // 3000 to 3000 × 4000 fails too.
    if (before && before->pixelSize && after->pixelSize && before->pixelSize != after->pixelSize)
        return RunFileState::failed("The output dimensions changed during optimization.",
                                    dimensions(*before->pixelSize) + " → " + dimensions(*after->pixelSize));
    const auto sizeAfter = regularFileSize(*working);
    // An equal size counts as no gain: 1000 bytes before and 1000 or 1010 after is "found
    // nothing", 999 sets optimizeReducedBytes. If either size could not be read, neither is
    // recorded.
    if (sizeBefore && sizeAfter) {
        if (*sizeAfter >= *sizeBefore) {
            run.stats.markFoundNothing();
        } else {
            run.stats.optimizeReducedBytes = true;
        }
    }
    return std::nullopt;
}

QString effortLevel(CompressionEffort effort) {
    switch (effort) {
    case CompressionEffort::fast:
        return "1";
    case CompressionEffort::balanced:
        return "2";
    case CompressionEffort::maximum:
        return "4";
    }
    // Reached only by a value outside the enumerators; it gets the balanced level.
    return "2";
}

} // namespace

QStringList oxiPNGArguments(const OptimizeParameters& parameters, const QString& path) {
    // Balanced effort with PNGInterlace::none gives "-o 2 --strip none -i 0" and the path; another
    // interlace setting leaves "-i" out.
    QStringList arguments{"-o", effortLevel(parameters.pngEffort), "--strip", "none"};
    if (parameters.pngInterlace == PNGInterlace::none)
        arguments << "-i"
                  << "0";
    // oxipng has no "--" ending its options; a staged path is absolute, so it never reads as one.
    arguments << path;
    return arguments;
}

OperationOutcome runJPEGOptimOperation(FileRun& run, const PlannedOperation::JPEGOptim& operation) {
    ToolRun tool;
    tool.errorSentence = [](std::int32_t status, const QString& output) {
        return jpegOptimErrorMessage(status, output);
    };
    tool.errorSentenceReadsStandardOutput = true;
    // The callback captures operation by reference, which holds because optimize calls it before
    // returning and does not store it.
    return optimize(
        run,
        {ToolID::jpegOptim, "jpegoptim", ImageFormat::jpeg, "The optimized file is no longer a valid JPEG.",
         "[warning]"},
        [&](const QString& executable, const fs::path& working) {
            return jpegOptimInvocation(executable, FileRun::argument(working), operation.parameters);
        },
        std::move(tool));
}

OperationOutcome runOxiPNGOperation(FileRun& run, const PlannedOperation::OxiPNG& operation) {
    ToolRun tool;
    tool.errorSentence = oxiPNGErrorMessage;
    // This Variant leaves decodeWarning null, so an oxipng run does not mark the source as
    // damaged.
    return optimize(
        run, {ToolID::oxiPng, "oxipng", ImageFormat::png, "The optimized file is no longer a valid PNG."},
        [&](const QString& executable, const fs::path& working) {
            return ToolInvocation{executable,
                                  oxiPNGArguments(operation.parameters, FileRun::argument(working)),
                                  ToolInvocation::defaultEnvironment(), std::nullopt};
        },
        std::move(tool));
}

} // namespace quorvelle
