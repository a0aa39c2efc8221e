#pragma once

#include "core/files/ImageFormat.h"
#include "core/files/PixelSize.h"
#include "core/steps/ToolID.h"
#include "execution/engine/ExecutionEngine.h"
#include "execution/operations/FileOperations.h"
#include "execution/operations/OutputVerification.h"
#include "execution/process/ToolRun.h"

#include <QString>
#include <cerrno>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <sys/types.h>

namespace quorvelle {

struct PlannedFile;

// What an operation hands back to the loop: nothing when it finished and left the current output
// for the next operation, else the file's final state (failed or cancelled).
using OperationOutcome = std::optional<RunFileState>;

// Runs a file operation of the run, and again each time another file of the run finishes while it
// fails for the limit on open files (EMFILE, ENFILE).
template <typename Operation>
auto retryingWhileShortOfDescriptors(const ExecutionEngine& engine, std::stop_token stop,
                                     Operation operation) {
    return ToolStartGate::retrying(engine.toolStarts.get(), stop, operation, [](const auto& result) {
        return !result && (result.error().code == EMFILE || result.error().code == ENFILE);
    });
}

// The state of one file's run, shared by the frame and the tool operations. Each operation (one
// file per tool, named <Tool>Operation) takes it with its payload, follows the same order —
// executable, input, output name, invocation, runTool, after-check — and returns an OperationOutcome;
// the helpers below carry every step that operations share, with the texts those steps fail with.
class FileRun {
public:
    FileRun(const PlannedFile& file, ExecutionEngine::FileStats& stats, const ExecutionEventHandler& handler,
            const ExecutionEngine& engine, std::stop_token stopToken, std::filesystem::path workFolder);

    const PlannedFile& file;
    ExecutionEngine::FileStats& stats;
    const ExecutionEngine& engine;
    const std::stop_token stopToken;
    const std::filesystem::path workFolder;

    // The staged file the last finished operation produced (or the plain copy); none before that.
    std::optional<std::filesystem::path> currentOutput;
    // The extension of the next artifact: the source's at first, then each new format's.
    QString currentExtension;
    int artifactCounter = 0;
    // The source's permission bits when the run first looked at it; the delivered file gets no more.
    mode_t sourcePermissions = 0600;
    // The source's size when the run first looked at it, right before anything read it.
    std::optional<std::int64_t> sourceByteCount;

    // The source file; only ever read.
    const std::filesystem::path& source() const;

    void send(RunFileState state) const;
    void sendProgress(double fraction) const;
    const ExecutionEventHandler& eventHandler() const { return m_handler; }

    // The tool's executable, or the failed state naming the tool and what needs it: `neededBy` is
    // the subject of "… requires the <formula> formula." ("Strip Metadata", "Resize and Convert").
    std::expected<QString, RunFileState> executable(ToolID tool, const QString& neededBy) const;

    // The current output, else the source read in place.
    std::filesystem::path currentOutputOrSource() const;
    // The same for a tool that takes the path as text: a source whose path is not valid UTF-8 could
    // not be named to it, so it is read through a copy named "input" plus its extension.
    std::expected<std::filesystem::path, RunFileState> currentOutputOrNameableSource();
    // Copies the source into the work folder under `name` for a tool that cannot read it in place.
    std::expected<std::filesystem::path, RunFileState> copyOfSource(const std::filesystem::path& name);

    // The current output for an encoder that must never see the source; else "Internal staging
    // error." with the operation's details.
    std::expected<std::filesystem::path, RunFileState> preparedInput(const QString& missingDetails) const;

    // The file an in-place tool may rewrite: the current output, or a fresh copy of the source made
    // now (it becomes the current output). Refuses anything outside the work folder.
    std::expected<std::filesystem::path, RunFileState> workingFile();

    // Sets the current extension and names the next artifact in the work folder.
    std::filesystem::path nextArtifact(const QString& extension);

    // Where the file's tools keep their own temporary files: inside the work folder, so whatever a
    // killed tool leaves goes with it. Made with the work folder.
    std::filesystem::path toolTemporaryFolder() const;
    // The invocation with that folder as its TMPDIR (and ImageMagick's MAGICK_TEMPORARY_PATH).
    ToolInvocation withToolTemporaryFolder(ToolInvocation invocation, ToolID tool) const;

    // Sends `running` and runs the tool in the tools' temporary folder; a present state in the result
    // ends the file.
    ToolRunResult runTool(const ToolRun& run) const;

    // The after-check every writing tool shares: the artifact exists, is not empty and, when asked,
    // is the expected format and size. On success it becomes the current output.
    OperationOutcome acceptArtifact(const std::filesystem::path& artifact, std::optional<ImageFormat> format,
                                    std::optional<PixelSize> pixelSize, const QString& failureDetails);

    // verifyOutput, read again after another file of the run finishes when the limit on open files
    // kept it from opening the output.
    std::expected<std::int64_t, OutputVerificationFailure> verifiedOutput(const std::filesystem::path& output,
                                                                          std::optional<ImageFormat> format,
                                                                          std::optional<PixelSize> pixelSize,
                                                                          bool allowEmpty) const;

    // Runs a file operation, and again each time another file of the run finishes while it fails
    // for the limit on open files (EMFILE, ENFILE).
    template <typename Operation> auto withFreedDescriptors(Operation operation) const {
        return retryingWhileShortOfDescriptors(engine, stopToken, operation);
    }

    // The failures the frame and several operations share.
    static RunFileState preparationFailed(const QString& details); // staging the input failed
    // The same for a failed copy; a full disk is named as such.
    static RunFileState preparationFailed(const FileOperationError& error);
    // The check's sentence, or "The disk is full." for an output missing or empty on a file system
    // with no room left (qpdf and FFmpeg may exit 0 after a failed write).
    static QString outputFailureSentence(const OutputVerificationFailure& failure,
                                         const std::filesystem::path& output);
    static RunFileState noOutputProduced(const QString& details);

    // The path as a tool argument.
    static QString argument(const std::filesystem::path& path);
    // Whether argument() names exactly this path (its bytes are valid UTF-8).
    static bool isNameable(const std::filesystem::path& path);

private:
    const ExecutionEventHandler& m_handler;
};

// The sentence for an output folder that could not be made or written to, when the cause is one the
// user can mend: no permission or no space. None for any other cause.
std::optional<QString> outputFolderFailureSentence(const FileOperationError& error);

// True when the working file lies inside the work folder (the folder's own path is not inside).
bool isInsideWorkFolder(const std::filesystem::path& file, const std::filesystem::path& workFolder);

// Carries one planned file from its source to its verified result in place; returns its terminal
// state (completed, failed or cancelled) without reporting it. The work folder is gone on return.
RunFileState processFile(const PlannedFile& file, ExecutionEngine::FileStats& stats,
                         const ExecutionEventHandler& handler, const ExecutionEngine& engine,
                         std::stop_token stopToken);

// The output folder at the path, held open without following a link there, and when an identity is
// given only as the folder with that identity; else the file's failure: the folder removed, something
// else in its place, or the folder not usable. Short of descriptors, it waits for another file of the
// run to finish and tries again.
std::expected<OutputFolder, RunFileState> openOutputFolder(const std::filesystem::path& folder,
                                                           const ExecutionEngine& engine,
                                                           std::stop_token stopToken,
                                                           const std::optional<FileIdentity>& identity);

// processFile without its last step: the work folder, when one was made, is left for the caller to
// remove with removeTree, so that an engine can hand the result on first. Given `workFolder` (an
// empty folder of the caller's), the file works in it instead of making one in the temporary folder.
// Given the identity of the destination folder as the run made or found it, a folder found at its
// path when the file starts that is another one fails the file.
struct ProcessedFile {
    RunFileState state;
    std::optional<std::filesystem::path> workFolder;
};
ProcessedFile processFileKeepingWorkFolder(const PlannedFile& file, ExecutionEngine::FileStats& stats,
                                           const ExecutionEventHandler& handler,
                                           const ExecutionEngine& engine, std::stop_token stopToken,
                                           const std::optional<std::filesystem::path>& workFolder = {},
                                           const std::optional<FileIdentity>& outputFolderIdentity = {});

} // namespace quorvelle
