/*
 * Turns a folder of prepared frames into one GIF artifact. It looks up the tool, fetches the
 * frames, runs the tool and has the artifact checked; the first of these to fail returns its own
 * state and ends the operation.
 */
#include "execution/operations/GifskiOperation.h"

#include "execution/adapters/GifskiAdapter.h"
#include "execution/operations/FileOperations.h"

namespace quorvelle {

namespace fs = std::filesystem;

OperationOutcome runGifskiOperation(FileRun& run, const PlannedOperation::Gifski& operation) {
    const auto gifski = run.executable(ToolID::gifski, "Animated GIF");
    if (!gifski)
        return gifski.error();
    const auto frames = run.preparedInput("GIF encode had no prepared frames.");
    if (!frames)
        return frames.error();
    const fs::path framesFolder = *frames;
    const fs::path artifact = run.nextArtifact(fileExtension(ImageFormat::gif));

    ToolRun tool;
    tool.invocation =
        gifskiInvocation(*gifski, framesFolder, FileRun::argument(artifact), operation.encoding);
    tool.toolName = "gifski";
    tool.tool = ToolID::gifski;
    tool.errorSentence = gifskiErrorMessage;
    if (ToolRunResult result = run.runTool(tool); result.state)
        return result.state;
    // The input is a folder of frames, not one image to measure, so std::nullopt passes no
    // expected pixel size.
    if (OperationOutcome failed =
            run.acceptArtifact(artifact, ImageFormat::gif, std::nullopt, "After gifski step"))
        return failed;
    removeTree(framesFolder);
    return std::nullopt;
}

} // namespace quorvelle
