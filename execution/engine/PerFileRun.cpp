/*
 * Takes one planned file from its source to a result in the output folder. The output folder is
 * opened, a work folder is set up, the source is checked, the planned operations run one after
 * another, and the last staged file is verified and moved into place. FileRun carries what the
 * operations share: currentOutput, which the next one reads, the current extension and the
 * artifact counter. A step that yields a terminal state ends the run, and that state is returned
 * to the caller, while the handler gets the states in between.
 */
#include "execution/engine/PerFileRun.h"

#include "core/plan/PlannedFile.h"
#include "core/probes/ImageProbe.h"
#include "core/services/TemporaryFolder.h"
#include "core/text/PathNames.h"
#include "execution/adapters/ErrorPhrases.h"
#include "execution/diagnostics/DiagnosticRedaction.h"
#include "execution/engine/WorkFolderRecord.h"
#include "execution/operations/ExifToolOperation.h"
#include "execution/operations/FFmpegOperation.h"
#include "execution/operations/FileOperations.h"
#include "execution/operations/GifskiOperation.h"
#include "execution/operations/ImageMagickOperation.h"
#include "execution/operations/JPEGXLOperation.h"
#include "execution/operations/MozJPEGOperation.h"
#include "execution/operations/OperationPlanner.h"
#include "execution/operations/OptimizeOperation.h"
#include "execution/operations/OutputVerification.h"
#include "execution/operations/PDFToTextOperation.h"
#include "execution/operations/QPDFOperation.h"
#include "execution/process/ToolCatalog.h"

#include <QFile>
#include <sys/stat.h>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

// Joins the lambdas' call operators into one overload set, from which std::visit picks by payload
// type. None of the lambdas is generic, so an operation added to the variant without its own line
// does not compile.
template <class... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

// The dispatch: one line per operation, each handing the payload to its own unit.
OperationOutcome runOperation(FileRun& run, const PlannedOperation& operation) {
    return std::visit(
        Overloaded{
            [&](const PlannedOperation::ImageMagick& op) { return runImageMagickOperation(run, op); },
            [&](const PlannedOperation::MozJPEG& op) { return runMozJPEGOperation(run, op); },
            [&](const PlannedOperation::EncodeJXL& op) { return runEncodeJXLOperation(run, op); },
            [&](const PlannedOperation::DecodeJXL& op) { return runDecodeJXLOperation(run, op); },
            [&](const PlannedOperation::ExifTool& op) { return runExifToolOperation(run, op); },
            [&](const PlannedOperation::JPEGOptim& op) { return runJPEGOptimOperation(run, op); },
            [&](const PlannedOperation::OxiPNG& op) { return runOxiPNGOperation(run, op); },
            [&](const PlannedOperation::QPDFRotate& op) { return runQPDFRotateOperation(run, op); },
            [&](const PlannedOperation::QPDFCompress& op) { return runQPDFCompressOperation(run, op); },
            [&](const PlannedOperation::PDFToText& op) { return runPDFToTextOperation(run, op); },
            [&](const PlannedOperation::FFmpeg& op) { return runFFmpegOperation(run, op); },
            [&](const PlannedOperation::Gifski& op) { return runGifskiOperation(run, op); },
        },
        operation.value);
}

RunFileState stagingError(const QString& details) {
    return RunFileState::failed("Internal staging error.", details);
}

QString fileNameOf(const fs::path& path) {
    return QFile::decodeName(path.filename().c_str());
}

// Shared by the check before the tools run, the check before the move, and a move that finds the
// name taken, so the three read the same to the user.
RunFileState destinationTaken(const PlannedFile& file, const fs::path& destination) {
    return RunFileState::failed("The destination changed after preview. A file named “" +
                                    displayTextOfKey(file.resolvedFileName.value_or(QString())) +
                                    "” now exists.",
                                "Destination: " + QFile::decodeName(destination.c_str()));
}

bool keepsModificationDate(const PlannedFile& file) {
    for (const ExecutionStep& step : file.steps)
        if (const auto* strip = step.as<ExecutionStep::StripMetadata>())
            if (strip->parameters.preserveFileModificationDate)
                return true;
    return false;
}

RunFileState outputFolderChanged(const fs::path& folder) {
    return RunFileState::failed("The output folder changed after preview.",
                                "Output folder: " + QFile::decodeName(folder.c_str()));
}

RunFileState outputFolderRemoved(const fs::path& folder) {
    return RunFileState::failed("The output folder was removed during the run.",
                                "Output folder: " + QFile::decodeName(folder.c_str()));
}

// The failure when the output folder's path no longer names the folder the run holds; none while it does.
std::optional<RunFileState> outputFolderMoved(const OutputFolder& folder) {
    switch (folder.place()) {
    case OutputFolder::Place::same:
        return std::nullopt;
    case OutputFolder::Place::removed:
        return outputFolderRemoved(folder.path());
    case OutputFolder::Place::replaced:
        return outputFolderChanged(folder.path());
    }
    // Reached only for a value that matches none of the cases above. Leaving out a default lets
    // the compiler warn when a new Place has no case.
    return std::nullopt;
}

// Whether what is at the source's path now is what the preview saw: the same file (device and inode),
// with the size and modification time it had then. Facts the preview lacks are not compared.
bool isSourceAsPreviewed(const InputFile& input, const ItemStatus& now) {
    if (input.identity && *input.identity != now.identity)
        return false;
    if (input.byteCount && *input.byteCount != now.byteCount)
        return false;
    // A date missing on either side counts as unchanged here, unlike in changedWhileProcessed,
    // where a date present on one side only is a change.
    return !input.facts.modificationDate || !now.modificationDate ||
           *input.facts.modificationDate == *now.modificationDate;
}

// The failure when the source is not what it was when its tools began: they read a file being
// written, or part of another one, so nothing made from it is kept.
std::optional<RunFileState> changedWhileProcessed(const FileRun& run, const ItemStatus& before) {
    // A source that is gone by now has no status and so counts as changed too. The comparison is
    // with the status taken just before the tools began, not with the preview's facts.
    const std::optional<ItemStatus> now = itemStatus(run.source());
    if (now && now->identity == before.identity && now->byteCount == before.byteCount &&
        now->modificationDate == before.modificationDate)
        return std::nullopt;
    return RunFileState::failed("The file changed while it was being processed.",
                                "Changed during its run: " + fileNameOf(run.source()));
}

// Sorts the error by cause, the particular ones first. Too many open files says nothing about the
// folder, so it gets its own sentence; ENOENT means nothing is at the path, and ENOTDIR or ELOOP
// that something other than a plain folder stands in the way. What is left is tried as a
// permission or space problem before the general sentence is used.
RunFileState outputFolderOpenFailure(const fs::path& folder, const FileOperationError& error) {
    if (error.code == EMFILE || error.code == ENFILE)
        return RunFileState::failed(openFilesLimitSentence(), error.description);
    if (error.code == ENOENT)
        return outputFolderRemoved(folder);
    if (error.code == ENOTDIR || error.code == ELOOP)
        return outputFolderChanged(folder);
    return RunFileState::failed(outputFolderFailureSentence(error).value_or(
                                    QStringLiteral("The output couldn't be moved into place.")),
                                error.description);
}

// Verifies the staged result against the preview and moves it into place.
RunFileState finalStage(FileRun& run, const fs::path& folderPath, const FileIdentity& folderIdentity,
                        const fs::path& destination) {
    // Nothing has been placed yet, so a stop seen here costs only the staged file, which goes with
    // the work folder.
    if (run.stopToken.stop_requested())
        return RunFileState::cancelled();
    // Guards against a chain whose operations each ended without a failure but left no file
    // behind.
    if (!run.currentOutput)
        return FileRun::noOutputProduced("Empty operation chain");
    const fs::path staged = *run.currentOutput;
    run.send(RunFileState::validating());

    const PlannedFile& file = run.file;
    std::optional<ImageFormat> format;
    std::optional<PixelSize> pixelSize;
    bool allowEmpty = false;
    // With steps, the result must match the format and size the preview arrived at, as far as it
    // has them. Without steps the result is a copy, so no format is asked for, and an empty file
    // passes only if the preview saw an empty source; an unknown byte count does not equal 0 and
    // so does not allow it.
    if (!file.steps.empty()) {
        if (file.finalState) {
            format = file.finalState->format;
            pixelSize = file.finalState->pixelSize;
        }
    } else {
        allowEmpty = file.input.byteCount == 0;
    }
    const auto byteCount = run.verifiedOutput(staged, format, pixelSize, allowEmpty);
    if (!byteCount)
        return RunFileState::failed(FileRun::outputFailureSentence(byteCount.error(), staged),
                                    "Staged output: " + fileNameOf(staged));

    run.send(RunFileState::movingOutput());
    const QString notMoved = QStringLiteral("The output couldn't be moved into place.");
    // Passing the identity refuses another folder put at the same path while the tools ran. The
    // name check, the move and the date below then go through this one open folder and a bare file
    // name.
    auto reopened = openOutputFolder(folderPath, run.engine, run.stopToken, folderIdentity);
    if (!reopened)
        return std::move(reopened.error());
    const OutputFolder& folder = *reopened;
    const fs::path name = destination.filename();
    // An early answer before anything is altered. It cannot settle the matter, since the name may
    // be taken a moment later; the move reports that as EEXIST.
    if (itemExists(folder, name))
        return destinationTaken(file, destination);
    // As cp does: the result is never readable by more people than the source.
    if (auto narrowed = run.withFreedDescriptors(
            [&] { return setPermissionsWithinUmask(staged, run.sourcePermissions); });
        !narrowed)
        return RunFileState::failed(notMoved, narrowed.error().description);
    // A partial made in the output folder is listed in the work folder first, so that a kill leaves
    // nothing the next sweep can't find.
    const PartialNotice listPartial = [&](const fs::path& partial) {
        WorkFolderRecord::add(run.workFolder, WorkFolderRecord::Kind::partialFile, folder.path() / partial);
    };
    if (auto moved =
            run.withFreedDescriptors([&] { return moveWithoutReplacing(staged, folder, name, listPartial); });
        !moved) {
        const FileOperationError& error = moved.error();
        if (error.code == EEXIST)
            return destinationTaken(file, destination);
        // ENOENT alone could also mean that the staged file is missing, so the folder is blamed
        // only when its path no longer leads to it.
        if (error.code == ENOENT && folder.place() != OutputFolder::Place::same)
            return outputFolderRemoved(folder.path()); // removed as the result was being placed
        return RunFileState::failed(outputFolderFailureSentence(error).value_or(notMoved), error.description);
    }
    // The date is the one from the preview, and one metadata step that asks for it is enough,
    // whatever the other steps are. It is set on the placed file, so it has to follow the move.
    if (keepsModificationDate(file) && file.input.facts.modificationDate)
        setModificationDate(folder, name, *file.input.facts.modificationDate); // a failure keeps the file
    RunFileState completed =
        RunFileState::completed(*byteCount, keyText(destination), run.stats.resultNote());
    // The size read just before the tools ran. The run's summary prefers it to the preview's size
    // when it adds up the original bytes.
    completed.sourceByteCount = run.sourceByteCount;
    return completed;
}

// Everything after the work folder exists; the caller removes the folder whatever this returns.
RunFileState runInWorkFolder(FileRun& run, std::optional<OutputFolder> folder, const fs::path& destination) {
    const PlannedFile& file = run.file;
    // Looked at without following a link, right before anything reads the source: the preview saw a
    // regular file here (a link was resolved when the file was added), and a link, pipe or device in
    // its place would be followed to a file nobody chose, or block the tool reading it.
    const std::optional<ItemStatus> sourceStatus = itemStatus(run.source());
    if (!sourceStatus)
        return RunFileState::failed("The source file no longer exists.",
                                    "Missing: " + fileNameOf(run.source()));
    if (!S_ISREG(sourceStatus->mode))
        return RunFileState::failed("The file changed after preview.",
                                    "Not a regular file: " + fileNameOf(run.source()));
    // Another file put in its place, or the file rewritten: the preview's facts are not this file's.
    if (!isSourceAsPreviewed(file.input, *sourceStatus))
        return RunFileState::failed("The file changed after preview.",
                                    "Not the file previewed: " + fileNameOf(run.source()));
    // Keeps the nine permission bits and drops the file type, setuid, setgid and sticky bits: a
    // mode of 0100640 leaves 0640. finalStage applies them to the staged result.
    run.sourcePermissions = sourceStatus->mode & 0777;
    run.sourceByteCount = sourceStatus->byteCount;
    // The folder must be engaged on entry; it is an optional only so that it can be closed below.
    // Its place and the destination name are checked now so that a hopeless file fails before any
    // tool spends time on it.
    if (auto moved = outputFolderMoved(*folder))
        return *moved;
    if (itemExists(*folder, destination.filename()))
        return destinationTaken(file, destination);
    // Not held while the tools run: a held folder is a descriptor that a tool's start may need. It is
    // opened again, and checked to be this same folder, to place the result.
    const fs::path folderPath = folder->path();
    // Has to be read before the reset, which destroys the folder object; finalStage needs it to
    // recognize the folder again.
    const FileIdentity folderIdentity = folder->identity();
    folder.reset();

    const std::vector<PlannedOperation> operations = planOperations(file.steps);
    // Without the leading dot: ".jpg" becomes "jpg", and a source with no extension gives an empty
    // text.
    run.currentExtension = QFile::decodeName(run.source().extension().c_str()).mid(1);
    // With nothing to run the result is a plain copy. It is still staged in the work folder, so it
    // goes through the same verification and move as a tool's output.
    if (operations.empty()) {
        const fs::path copy = run.nextArtifact(run.currentExtension);
        if (auto copied = copyFileExclusive(run.source(), copy); !copied)
            return RunFileState::failed(copied.error().isNoSpace()
                                            ? diskFullSentence()
                                            : QStringLiteral("The file couldn't be copied."),
                                        copied.error().description);
        run.currentOutput = copy;
        // Checked after the copy, since a source written to in the meantime may have been copied
        // half old and half new.
        if (auto changed = changedWhileProcessed(run, *sourceStatus))
            return *changed;
        return finalStage(run, folderPath, folderIdentity, destination);
    }
    for (const PlannedOperation& operation : operations) {
        if (run.stopToken.stop_requested())
            return RunFileState::cancelled();
        // An empty outcome means the operation succeeded and the next one may start; a state in it
        // ends the chain. Only a failure is looked at again, so a cancelled operation stays
        // cancelled even if the source changed.
        if (OperationOutcome ended = runOperation(run, operation)) {
            // A tool that failed on a source written meanwhile failed for that.
            if (ended->kind == RunFileState::Kind::failed)
                if (auto changed = changedWhileProcessed(run, *sourceStatus))
                    return *changed;
            return *ended;
        }
    }
    // The tools may all succeed on a source that was changing under them, so success needs this
    // check as much as failure does.
    if (auto changed = changedWhileProcessed(run, *sourceStatus))
        return *changed;
    return finalStage(run, folderPath, folderIdentity, destination);
}

} // namespace

FileRun::FileRun(const PlannedFile& file, ExecutionEngine::FileStats& stats,
                 const ExecutionEventHandler& handler, const ExecutionEngine& engine,
                 std::stop_token stopToken, fs::path workFolder)
    : file(file)
    , stats(stats)
    , engine(engine)
    , stopToken(std::move(stopToken))
    , workFolder(std::move(workFolder))
    , m_handler(handler) {}

const fs::path& FileRun::source() const {
    return file.input.sourceURL;
}

void FileRun::send(RunFileState state) const {
    // An empty handler is allowed, and calling an empty std::function would throw.
    // ExecutionEngine::run puts a do-nothing handler in its place, but processFile can be called
    // directly without one.
    if (m_handler)
        m_handler(ExecutionEvent::fileStateChanged(file.input.id, std::move(state)));
}

void FileRun::sendProgress(double fraction) const {
    if (m_handler)
        m_handler(ExecutionEvent::fileProgress(file.input.id, fraction));
}

// A tool counts as installed when the engine's map has it; the disk is not looked at here. The
// error is a finished failed state that an operation can return as it is.
std::expected<QString, RunFileState> FileRun::executable(ToolID tool, const QString& neededBy) const {
    const auto found = engine.toolExecutables.find(tool);
    if (found == engine.toolExecutables.end()) {
        // A compound subject ("Resize and Convert") takes the plural verb.
        const QString verb = neededBy.contains(" and ") ? "require" : "requires";
        const QString needed =
            engine.toolsFromHomebrew ? "the " + definition(tool).formula + " formula" : toolDisplayName(tool);
        return std::unexpected(RunFileState::failed(toolDisplayName(tool) + " is not installed.",
                                                    neededBy + " " + verb + " " + needed + "."));
    }
    return found->second;
}

// May be the user's own file, so treat the path as read-only. A tool that edits in place has to
// use workingFile instead.
fs::path FileRun::currentOutputOrSource() const {
    return currentOutput ? *currentOutput : source();
}

// For tools that get their input as text. A source whose name would not survive the trip through
// QString is copied under a plain name, "input" plus the current extension. The copy is not
// recorded as currentOutput, so currentOutputOrSource still gives the source afterwards.
std::expected<fs::path, RunFileState> FileRun::currentOutputOrNameableSource() {
    if (currentOutput || isNameable(source()))
        return currentOutputOrSource();
    QString extension = currentExtension;
    // A replacement character shows that the extension itself lost bytes in decoding, so the copy
    // goes without one.
    if (extension.contains(QChar::ReplacementCharacter))
        extension.clear();
    return copyOfSource(
        QFile::encodeName(extension.isEmpty() ? "input" : "input." + extension).toStdString());
}

// The name must be relative, because joining an absolute path would discard the work folder and
// put the copy elsewhere.
std::expected<fs::path, RunFileState> FileRun::copyOfSource(const fs::path& name) {
    const fs::path copy = workFolder / name;
    if (auto copied = copyFileExclusive(source(), copy); !copied)
        return std::unexpected(preparationFailed(copied.error()));
    return copy;
}

// For operations that can work only on an earlier one's output. Falling back to the source would
// hide a mistake in the planned order, so a missing output is an internal error with the caller's
// details.
std::expected<fs::path, RunFileState> FileRun::preparedInput(const QString& missingDetails) const {
    if (!currentOutput)
        return std::unexpected(stagingError(missingDetails));
    return *currentOutput;
}

// Gives an in-place tool a file it may overwrite. The first call without an output copies the
// source and records the copy, so later calls return that same file and edits add up.
std::expected<fs::path, RunFileState> FileRun::workingFile() {
    if (!currentOutput) {
        const fs::path copy = nextArtifact(currentExtension);
        if (auto copied = copyFileExclusive(source(), copy); !copied)
            return std::unexpected(preparationFailed(copied.error()));
        currentOutput = copy;
    }
    // Checked on each call, not just after copying, because currentOutput may have been set by an
    // operation.
    if (!isInsideWorkFolder(*currentOutput, workFolder))
        return std::unexpected(stagingError("Refused to run an in-place tool outside the staging root."));
    return *currentOutput;
}

// Also makes the extension the current one, so a later workingFile or renamed input copy keeps the
// type of the latest artifact. Passing currentExtension itself is fine, as assigning a QString to
// itself changes nothing.
fs::path FileRun::nextArtifact(const QString& extension) {
    currentExtension = extension;
    return nextArtifactURL(artifactCounter, currentExtension, workFolder);
}

fs::path FileRun::toolTemporaryFolder() const {
    return workFolder / "tmp";
}

// Overrides any value the invocation already has for these variables, so temporary files land in
// the work folder and are removed with it. The folder has to exist by then;
// processFileKeepingWorkFolder makes it before the first operation.
ToolInvocation FileRun::withToolTemporaryFolder(ToolInvocation invocation, ToolID tool) const {
    const QString folder = argument(toolTemporaryFolder()) + u'/';
    invocation.environment.insert_or_assign(QStringLiteral("TMPDIR"), folder);
    // ImageMagick's pixel cache of a large image can take gigabytes.
    if (tool == ToolID::imageMagick)
        invocation.environment.insert_or_assign(QStringLiteral("MAGICK_TEMPORARY_PATH"), folder);
    return invocation;
}

ToolRunResult FileRun::runTool(const ToolRun& givenRun) const {
    send(RunFileState::running());
    ToolRun run = givenRun;
    const HandledNames handled = HandledNames::of(file);
    run.keptWhole = handled.paths + handled.folders + handled.names;
    run.invocation = withToolTemporaryFolder(std::move(run.invocation), run.tool);
    // Qualified because a bare runTool would find this member function and hide the free one.
    ToolRunResult result = quorvelle::runTool(run, engine, stopToken);
    // Whichever tool it was, a full disk is named as such; the details keep the tool's own words. A
    // temporary folder with no room left explains only a failure the tool gave no cause for.
    if (result.state && result.state->kind == RunFileState::Kind::failed && result.process) {
        // Both streams are searched, as the cause may be on either. Without a process there is no
        // output to read, and the state is left as it came.
        const QString said = result.process->stderrText() + QLatin1Char('\n') + result.process->stdoutText();
        if (saysDiskIsFull(said.toLower()) ||
            (namesNoCause(result.state->message) && hasNoRoomLeft(workFolder)))
            result.state->message = diskFullSentence();
    }
    return result;
}

// Moves the chain forward only after the artifact passes: on success it becomes the next
// operation's input, on failure currentOutput stays what it was. An empty file is not allowed
// here, whatever the size of the source.
OperationOutcome FileRun::acceptArtifact(const fs::path& artifact, std::optional<ImageFormat> format,
                                         std::optional<PixelSize> pixelSize, const QString& failureDetails) {
    const auto verified = verifiedOutput(artifact, format, pixelSize, false);
    if (!verified)
        return RunFileState::failed(outputFailureSentence(verified.error(), artifact), failureDetails);
    currentOutput = artifact;
    return std::nullopt;
}

std::expected<std::int64_t, OutputVerificationFailure>
FileRun::verifiedOutput(const fs::path& output, std::optional<ImageFormat> format,
                        std::optional<PixelSize> pixelSize, bool allowEmpty) const {
    // Out of descriptors, as a tool start can be: read again once another file has freed its own.
    return ToolStartGate::retrying(
        engine.toolStarts.get(), stopToken,
        [&] { return verifyOutput(output, format, pixelSize, allowEmpty); },
        [](const auto& verified) {
            // Every other failure is a verdict on the file itself and would come out the same
            // again, so it is returned without a retry.
            return !verified &&
                   std::holds_alternative<OutputVerificationFailure::TooManyOpenFiles>(verified.error().kind);
        });
}

RunFileState FileRun::preparationFailed(const QString& details) {
    return RunFileState::failed("The file couldn't be prepared for processing.", details);
}

// A full disk gets its own sentence, since the user can act on it; the system's description goes
// into the details either way.
RunFileState FileRun::preparationFailed(const FileOperationError& error) {
    return error.isNoSpace() ? RunFileState::failed(diskFullSentence(), error.description)
                             : preparationFailed(error.description);
}

// A missing or empty output is what a full disk tends to leave behind, so only those two lead to a
// look at the free space. A wrong format or size keeps its own message even when the disk is full.
QString FileRun::outputFailureSentence(const OutputVerificationFailure& failure, const fs::path& output) {
    const bool nothingWritten =
        std::holds_alternative<OutputVerificationFailure::NoOutputFile>(failure.kind) ||
        std::holds_alternative<OutputVerificationFailure::EmptyOutput>(failure.kind);
    return nothingWritten && hasNoRoomLeft(output.parent_path()) ? diskFullSentence() : failure.message();
}

RunFileState FileRun::noOutputProduced(const QString& details) {
    return RunFileState::failed("No output was produced.", details);
}

QString FileRun::argument(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

// Tests the round trip by comparing bytes. A byte that is not valid UTF-8 decodes to U+FFFD and
// comes back as EF BF BD, so a tool given that text would look for a file that isn't there.
bool FileRun::isNameable(const fs::path& path) {
    return QFile::encodeName(argument(path)).toStdString() == path.native();
}

// Empty for other causes, so each caller decides: finalStage falls back to a general sentence,
// while ExecutionEngine::run leaves the folder to the file's own run.
std::optional<QString> outputFolderFailureSentence(const FileOperationError& error) {
    if (error.isPermissionDenied())
        return QStringLiteral("The output folder is not writable.");
    if (error.isNoSpace())
        return diskFullSentence();
    return std::nullopt;
}

// Compares text only: ".." is resolved but links are not followed. With the work folder "/t/W",
// "/t/W/a.png" is inside, "/t/W/../a.png" becomes "/t/a.png" and is outside, and the folder itself
// does not count as inside.
bool isInsideWorkFolder(const fs::path& file, const fs::path& workFolder) {
    // The separator belongs to the prefix, so "Quorvelle-X-other" is not inside "Quorvelle-X".
    std::string folder = workFolder.lexically_normal().string();
    if (!folder.ends_with('/'))
        folder += '/';
    const std::string path = file.lexically_normal().string();
    return path.size() > folder.size() && path.starts_with(folder);
}

std::expected<OutputFolder, RunFileState> openOutputFolder(const fs::path& folder,
                                                           const ExecutionEngine& engine,
                                                           std::stop_token stopToken,
                                                           const std::optional<FileIdentity>& identity) {
    auto opened =
        retryingWhileShortOfDescriptors(engine, stopToken, [&] { return OutputFolder::open(folder); });
    // Stopped while it waited for descriptors: the file was cancelled, not failed.
    if (!opened && stopToken.stop_requested())
        return std::unexpected(RunFileState::cancelled());
    if (!opened)
        return std::unexpected(outputFolderOpenFailure(folder, opened.error()));
    // Without an identity whatever folder is at the path is accepted. That is the case when the
    // run could not open the folder earlier and has nothing to compare with.
    if (identity && opened->identity() != *identity)
        return std::unexpected(outputFolderChanged(folder));
    return std::move(*opened);
}

// Returns the final state along with the work folder still to be removed, which is empty when the
// run ended before there was one. A given work folder remains the caller's to clear, even when an
// early failure returns none.
ProcessedFile processFileKeepingWorkFolder(const PlannedFile& file, ExecutionEngine::FileStats& stats,
                                           const ExecutionEventHandler& handler,
                                           const ExecutionEngine& engine, std::stop_token stopToken,
                                           const std::optional<fs::path>& givenWorkFolder,
                                           const std::optional<FileIdentity>& outputFolderIdentity) {
    if (stopToken.stop_requested())
        return {RunFileState::cancelled(), std::nullopt};
    if (!file.resolvedFileName || !file.destinationFolder)
        return {RunFileState::failed("This file has no planned output.", QString()), std::nullopt};
    const fs::path destination = *file.destinationPath();
    if (handler)
        handler(ExecutionEvent::fileStateChanged(file.input.id, RunFileState::preparing()));

    // Only a run that must make its own work folder depends on the temporary folder, so a given
    // one skips this check.
    if (!givenWorkFolder)
        if (const TemporaryFolder temporary = TemporaryFolder::current(); !temporary.usable)
            return {RunFileState::failed(temporary.unusableSentence(), temporary.problem.value_or(QString())),
                    std::nullopt};
    // Held for this file alone: a run over many folders keeps no descriptor open for each of them.
    auto outputFolder = openOutputFolder(*file.destinationFolder, engine, stopToken, outputFolderIdentity);
    if (!outputFolder)
        return {std::move(outputFolder.error()), std::nullopt};

    // Made after the output folder has opened, so a failure there leaves nothing to clean up.
    const auto workFolder = givenWorkFolder ? std::expected<fs::path, FileOperationError>(*givenWorkFolder)
                                            : createWorkFolder(temporaryFolder());
    const auto workFolderFailed = [](const FileOperationError& error) {
        return RunFileState::failed(error.isNoSpace()
                                        ? diskFullSentence()
                                        : QStringLiteral("A temporary work folder couldn't be created."),
                                    error.description);
    };
    if (!workFolder)
        return {workFolderFailed(workFolder.error()), std::nullopt};
    FileRun run(file, stats, handler, engine, stopToken, *workFolder);
    // The work folder exists by now, so it is returned even with this failure; otherwise nobody
    // would remove it.
    if (auto made = createFolderWithParents(run.toolTemporaryFolder()); !made)
        return {workFolderFailed(made.error()), *workFolder};
    return {runInWorkFolder(run, std::move(*outputFolder), destination), *workFolder};
}

// For callers that want just the state: the work folder is gone before this returns. No folder
// identity is passed, so the output folder is taken as first opened here, and only a change after
// that is noticed.
RunFileState processFile(const PlannedFile& file, ExecutionEngine::FileStats& stats,
                         const ExecutionEventHandler& handler, const ExecutionEngine& engine,
                         std::stop_token stopToken) {
    ProcessedFile processed = processFileKeepingWorkFolder(file, stats, handler, engine, stopToken);
    if (processed.workFolder)
        removeTree(*processed.workFolder);
    return std::move(processed.state);
}

} // namespace quorvelle
