#include "execution/engine/ExecutionEngine.h"

#include "execution/engine/PerFileRun.h"
#include "execution/engine/RunWorkFolders.h"
#include "execution/engine/WorkerPool.h"
#include "execution/operations/FileOperations.h"

#include <algorithm>
#include <deque>
#include <map>
#include <numeric>
#include <system_error>

namespace quorvelle {
namespace {

using Clock = std::chrono::steady_clock;

// Video conversions never run side by side; an audio-only extraction is not one.
bool isVideoFile(const PlannedFile& file) {
    return std::ranges::any_of(file.steps, [](const ExecutionStep& step) {
        const auto* video = step.as<ExecutionStep::ConvertVideo>();
        return video && video->parameters.preset != VideoPreset::audioOnly;
    });
}

struct CreatedFolder {
    std::vector<std::filesystem::path> missing;
    std::optional<FileOperationError> error;
};

// Creates the folder with its missing parents and returns every folder that was missing, whether or
// not creating it worked (those are the run's to remove when they stay empty), and why it failed.
// Each missing folder is told to `beforeMaking` before any is made.
CreatedFolder createFolder(const std::filesystem::path& folder,
                           const std::function<void(const std::filesystem::path&)>& beforeMaking) {
    CreatedFolder created;
    std::vector<std::filesystem::path>& missing = created.missing;
    std::filesystem::path normal = folder.lexically_normal();
    if (!normal.has_filename())
        normal = normal.parent_path(); // "a/b/" names the folder "a/b"
    for (std::filesystem::path path = normal; !path.empty() && !itemExists(path); path = path.parent_path()) {
        missing.push_back(path);
        if (path == path.parent_path())
            break;
    }
    for (const std::filesystem::path& path : missing)
        beforeMaking(path);
    if (!missing.empty())
        if (auto made = createFolderWithParents(folder); !made)
            created.error = made.error();
    return created;
}

void removeIfEmpty(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)) || error)
        return;
    if (std::filesystem::is_empty(folder, error) && !error)
        std::filesystem::remove(folder, error);
}

void count(RunSummary& summary, const PlannedFile& file, const RunFileState& state,
           const ExecutionEngine::FileStats& stats) {
    switch (state.kind) {
    case RunFileState::Kind::cancelled:
        ++summary.cancelled;
        break;
    case RunFileState::Kind::failed:
        ++summary.failed;
        break;
    case RunFileState::Kind::completed:
        ++summary.completed;
        summary.originalBytes += state.sourceByteCount.value_or(file.input.byteCount.value_or(0));
        summary.outputBytes += state.outputByteCount;
        if (!file.warnings.empty())
            ++summary.warnings;
        if (stats.optimizeReducedBytes)
            ++summary.optimized;
        if (stats.optimizeFoundNothing)
            ++summary.alreadyOptimized;
        if (stats.strippedMetadata)
            ++summary.metadataStripped;
        break;
    default:
        break;
    }
}

} // namespace

RunSummary ExecutionEngine::run(const ExecutionPlan& plan, const std::optional<std::set<QUuid>>& fileIDs,
                                const ExecutionEventHandler& givenHandler, std::stop_token stopToken) const {
    const auto start = Clock::now();
    // The per-file runs may call it unchecked.
    const ExecutionEventHandler handler = givenHandler ? givenHandler : [](const ExecutionEvent&) {};
    const auto& report = handler;

    std::vector<const PlannedFile*> runnable;
    int selected = 0;
    for (const PlannedFile& file : plan.files) {
        if (fileIDs && !fileIDs->contains(file.input.id))
            continue;
        ++selected;
        if (file.resolvedFileName)
            runnable.push_back(&file);
    }
    RunSummary summary;
    summary.skipped = selected - static_cast<int>(runnable.size());
    if (runnable.empty()) {
        summary.elapsed = Clock::now() - start;
        return summary;
    }

    for (const PlannedFile* file : runnable)
        report(ExecutionEvent::fileStateChanged(file->input.id, RunFileState::waiting()));

    // Made first, so the output folders the run makes are listed in it before they are made: the sweep
    // of a killed run's folder removes those still empty.
    RunWorkFolders workFolders;
    std::vector<std::filesystem::path> createdFolders;
    std::set<std::filesystem::path> seenFolders;
    // The files of a folder that could not be made for want of permission or space fail before their
    // tools run; another cause is left to the file's own run, which names it.
    std::map<std::filesystem::path, RunFileState> unusableFolders;
    // Each folder as the run made or found it: results go into that folder and no other put in its place.
    std::map<std::filesystem::path, FileIdentity> outputFolders;
    for (const PlannedFile* file : runnable) {
        if (!file->destinationFolder)
            continue;
        const std::filesystem::path folder = file->destinationFolder->path().lexically_normal();
        if (!seenFolders.insert(folder).second)
            continue;
        CreatedFolder created =
            createFolder(*file->destinationFolder, [&](const std::filesystem::path& made) {
                workFolders.record(WorkFolderRecord::Kind::createdFolder, made);
            });
        std::ranges::move(created.missing, std::back_inserter(createdFolders));
        if (created.error) {
            if (const auto sentence = outputFolderFailureSentence(*created.error))
                unusableFolders.emplace(folder, RunFileState::failed(*sentence, created.error->description));
            continue;
        }
        // One that cannot be opened is left to each file's run, which tries again and names why.
        if (const auto opened = OutputFolder::open(*file->destinationFolder))
            outputFolders.emplace(folder, opened->identity());
    }

    report(ExecutionEvent::log(
        QString("Starting run: %1 file(s), concurrency %2").arg(runnable.size()).arg(concurrency)));

    // Only this thread counts and starts files; the pool's workers run them and hand the results back.
    // The pool's clean-up thread empties a file's work folder for a later file after its result is
    // handed back, so neither the next file nor a worker waits for that, and no worker is added for it.
    struct Finished {
        std::size_t index = 0;
        RunFileState state;
        FileStats stats;
    };
    const int limit = std::max(1, concurrency);
    ExecutionEngine fileEngine = *this;
    fileEngine.toolStarts = std::make_shared<ToolStartGate>();
    WorkerPool<Finished> workers;
    const auto fileJob = [&](std::size_t index, std::optional<std::filesystem::path> workFolder) {
        return [&, index, workFolder = std::move(workFolder)] {
            WorkerPool<Finished>::Outcome outcome{{index, {}, {}}, {}};
            Finished& result = outcome.result;
            const PlannedFile& file = *runnable[index];
            if (file.destinationFolder)
                if (const auto unusable = unusableFolders.find(file.destinationFolder->path().lexically_normal());
                    unusable != unusableFolders.end()) {
                    result.state = unusable->second;
                    if (workFolder)
                        outcome.afterwards = [&workFolders, folder = *workFolder] {
                            workFolders.release(folder);
                        };
                    return outcome;
                }
            ToolStartGate& starts = *fileEngine.toolStarts;
            starts.fileStarted();
            const std::unique_ptr<ToolStartGate, void (*)(ToolStartGate*)> finished(
                &starts, [](ToolStartGate* gate) { gate->fileFinished(); });
            if (processFile) {
                result.state = processFile(file, result.stats, handler, fileEngine, stopToken);
                return outcome;
            }
            std::optional<FileIdentity> outputFolder;
            if (file.destinationFolder)
                if (const auto found = outputFolders.find(file.destinationFolder->path().lexically_normal());
                    found != outputFolders.end())
                    outputFolder = found->second;
            ProcessedFile processed = processFileKeepingWorkFolder(file, result.stats, handler, fileEngine,
                                                                   stopToken, workFolder, outputFolder);
            result.state = std::move(processed.state);
            if (workFolder)
                outcome.afterwards = [&workFolders, folder = *workFolder] { workFolders.release(folder); };
            else if (processed.workFolder)
                outcome.afterwards = [folder = std::move(*processed.workFolder)] { removeTree(folder); };
            return outcome;
        };
    };

    std::vector<bool> video(runnable.size());
    for (std::size_t i = 0; i < runnable.size(); ++i)
        video[i] = isVideoFile(*runnable[i]);
    std::deque<std::size_t> remaining(runnable.size());
    std::iota(remaining.begin(), remaining.end(), std::size_t{0});
    int inFlight = 0;
    int videosInFlight = 0;

    const auto startFiles = [&] {
        while (inFlight < limit && !stopToken.stop_requested() && !remaining.empty()) {
            auto next = remaining.begin();
            if (videosInFlight > 0)
                next = std::ranges::find_if(remaining, [&video](std::size_t i) { return !video[i]; });
            if (next == remaining.end())
                return; // only videos remain: the one in flight makes room when it ends
            const std::size_t index = *next;
            remaining.erase(next);
            if (video[index])
                ++videosInFlight;
            ++inFlight;
            workers.submit(fileJob(index, processFile ? std::nullopt : workFolders.take()));
        }
    };

    startFiles();
    while (inFlight > 0) {
        Finished done = workers.next();
        const PlannedFile& file = *runnable[done.index];
        if (video[done.index])
            --videosInFlight;
        report(ExecutionEvent::fileStateChanged(file.input.id, done.state));
        count(summary, file, done.state, done.stats);
        --inFlight;
        startFiles();
    }
    workers.finish(); // so every work folder is gone when the run returns
    workFolders.remove();
    for (std::size_t index : remaining) {
        ++summary.cancelled;
        report(ExecutionEvent::fileStateChanged(runnable[index]->input.id, RunFileState::cancelled()));
    }

    summary.wasCancelled = stopToken.stop_requested();
    summary.elapsed = Clock::now() - start;
    // Deepest first, so a created parent is empty by the time its turn comes.
    std::ranges::sort(createdFolders, [](const auto& a, const auto& b) {
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    for (const auto& folder : createdFolders)
        removeIfEmpty(folder);
    report(ExecutionEvent::log(QString("Run finished: %1 completed, %2 failed, %3 cancelled")
                                   .arg(summary.completed)
                                   .arg(summary.failed)
                                   .arg(summary.cancelled)));
    return summary;
}

} // namespace quorvelle
