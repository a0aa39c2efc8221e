// quorvelle-batch: drives the real plan compiler and engine from outside, for end-to-end tests,
// the driver benchmark and anyone checking the engine. Not a user feature; never installed.
//
//   quorvelle-batch --pipeline PIPELINE.json [--prefix HOMEBREW_PREFIX] [--concurrency N]
//                   [--output-folder-name NAME] PATH...
//
// Without --prefix the tools come from the system, found as the program finds them (PATH, then the
// usual folders).
//
// Prints one JSON object (plan with each input's probed facts, results, summary) on standard output.
// SIGINT or SIGTERM stops the run as Stop does; the JSON is still printed. Exit status 0 when the run
// finished, 2 for bad arguments, an unreadable pipeline or an input path that names nothing.

#include "core/files/FolderScanner.h"
#include "core/plan/PipelineCompiler.h"
#include "core/probes/ImageProbe.h"
#include "core/probes/MediaProbe.h"
#include "core/probes/PDFProbe.h"
#include "execution/engine/ExecutionEngine.h"
#include "execution/process/ProcessRunner.h"
#include "execution/process/ToolCatalog.h"
#include "homebrew/SystemToolFinder.h"
#include "recipes/OpenedRecipe.h"
#include "recipes/RecipeFileReading.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

struct Arguments {
    fs::path pipeline;
    fs::path prefix;
    int concurrency = 1;
    std::optional<QString> outputFolderName;
    std::vector<fs::path> paths;
};

[[noreturn]] void usage(const QString& sentence) {
    std::fprintf(stderr,
                 "%s\nUsage: quorvelle-batch --pipeline PIPELINE.json [--prefix HOMEBREW_PREFIX] "
                 "[--concurrency N] [--output-folder-name NAME] PATH...\n",
                 sentence.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(2);
}

fs::path pathArgument(const char* text) {
    return fs::path(text);
}

QString text(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage(QString::fromStdString(argument) + " needs a value.");
            return argv[++i];
        };
        if (optionsEnded || !argument.starts_with("--")) {
            arguments.paths.push_back(pathArgument(argv[i]));
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--pipeline") {
            arguments.pipeline = pathArgument(value());
        } else if (argument == "--prefix") {
            arguments.prefix = pathArgument(value());
        } else if (argument == "--concurrency") {
            bool ok = false;
            const int n = QString::fromLocal8Bit(value()).toInt(&ok);
            if (!ok || n < 1 || n > 256)
                usage("The concurrency must be a whole number from 1 to 256.");
            arguments.concurrency = n;
        } else if (argument == "--output-folder-name") {
            const QString name = QString::fromLocal8Bit(value());
            // One folder name beside each source, never a path.
            if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
                usage("The output folder name must be a single folder name.");
            arguments.outputFolderName = name;
        } else {
            usage("Unknown option " + QString::fromStdString(argument) + ".");
        }
    }
    if (arguments.pipeline.empty())
        usage("No pipeline was given.");
    if (arguments.paths.empty())
        usage("No input files were given.");
    return arguments;
}

// Read as Recipes are read: only a regular file, and no more than a document can hold, so a pipe or
// a device given as the pipeline cannot block the driver or fill its memory.
Pipeline readPipeline(const fs::path& path) {
    const auto bytes = readRecipeFileBytes(path, LinkHandling::follow);
    if (!bytes)
        usage("The pipeline " + text(path) + " couldn't be read: " + bytes.error().description + ".");
    if (bytes->size() > largestRecipeDocumentBytes)
        usage("The pipeline " + text(path) + " is larger than a pipeline document can be.");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        usage("The pipeline " + text(path) + " is not valid JSON: " + error.errorString() + ".");
    const auto pipeline = Pipeline::fromJson(document.object());
    if (!document.isObject() || !pipeline)
        usage("The pipeline " + text(path) + " is not a pipeline document.");
    return *pipeline;
}

// The path arguments as absolute paths; each must name something.
std::vector<fs::path> inputPaths(const std::vector<fs::path>& given) {
    std::vector<fs::path> paths;
    for (const fs::path& path : given) {
        if (path.empty())
            usage("An input path is empty.");
        std::error_code error;
        const fs::path absolute = fs::absolute(path, error);
        if (error)
            usage("The input " + text(path) +
                  " couldn't be found: " + QString::fromStdString(error.message()) + ".");
        struct stat info {};
        if (::lstat(absolute.c_str(), &info) != 0)
            usage("The input " + text(path) +
                  " couldn't be found: " + QString::fromLocal8Bit(std::strerror(errno)) + ".");
        paths.push_back(absolute);
    }
    return paths;
}

// The facts the file queue probes when a file is added, and the status it then gives the file.
// After a stop the file is left unprobed: the run that follows cancels it anyway.
InputFile queuedInput(const fs::path& path, std::stop_token stop) {
    InputFile input = InputFile::initFromURL(path);
    if (!input.status.is<FileStatus::Probing>() || stop.stop_requested())
        return input;
    FileFacts& facts = input.facts;
    if (input.fileKind.is<FileKind::Image>()) {
        const auto probe = probeImageFile(input.sourceURL);
        if (!probe) {
            input.status =
                FileStatus::failed(probe.error() == ImageReadFailure::outOfMemory
                                       ? notEnoughMemorySentence()
                                       : "Couldn't read this image. It may be damaged or incomplete.");
            return input;
        }
        facts.pixelSize = probe->pixelSize;
        facts.frameCount = probe->frameCount;
        facts.hasAlpha = probe->hasAlpha;
        facts.orientation = probe->orientation;
        facts.isLosslessJPEGXL = probe->isLosslessJPEGXL;
    } else if (input.fileKind.is<FileKind::PDF>()) {
        if (const auto probe = probePDF(input.sourceURL)) {
            facts.pageCount = probe->pageCount;
            facts.isPasswordProtected = probe->isLocked;
        }
    } else if (input.fileKind.is<FileKind::Video>()) {
        if (const auto probe = probeVideo(input.sourceURL)) {
            facts.pixelSize = probe->pixelSize;
            facts.duration = probe->duration;
            facts.hasAudio = probe->hasAudio;
            facts.videoSizeIsStored = probe->sizeIsStored;
        }
    } else if (input.fileKind.is<FileKind::Audio>()) {
        if (const auto probe = probeAudio(input.sourceURL))
            facts.duration = probe->duration;
    }
    input.status = FileStatus::ready();
    return input;
}

// The given files and the files below the given folders, probed on `threads` threads as the file
// queue probes them, in the order given; folders named as the output folder hold earlier results and
// are not read.
std::vector<InputFile> queuedInputs(const std::vector<fs::path>& paths, const OutputPolicy& policy,
                                    int threads, std::stop_token stop) {
    const std::string resultsFolderName = policy.outputFolderName.toStdString();
    std::vector<fs::path> files;
    for (const fs::path& path : paths) {
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(path, error)))
            scanDroppedURLs(path, false, resultsFolderName, 256, {},
                            [&](FileBatch batch) { files.insert(files.end(), batch.begin(), batch.end()); });
        else
            files.push_back(path);
    }
    std::vector<InputFile> inputs(files.size());
    std::atomic<std::size_t> next = 0;
    std::vector<std::jthread> probers;
    for (int t = 0; t < std::max(1, threads); ++t)
        probers.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++)
                inputs[i] = queuedInput(files[i], stop);
        });
    probers.clear(); // joins
    return inputs;
}

// Every catalog tool found in the prefix: bin/<executable>, or opt/<formula>/bin/<executable> for a
// keg-only formula.
std::map<ToolID, QString> toolsIn(const fs::path& prefix) {
    std::map<ToolID, QString> tools;
    for (const ToolDefinition& tool : toolDefinitions()) {
        if (tool.executableNames.isEmpty())
            continue;
        const fs::path name = QFile::encodeName(tool.executableNames.first()).toStdString();
        std::vector<fs::path> candidates;
        if (tool.isKegOnly)
            candidates.push_back(prefix / "opt" / QFile::encodeName(tool.formula).toStdString() / "bin" /
                                 name);
        candidates.push_back(prefix / "bin" / name);
        for (const fs::path& candidate : candidates)
            if (std::error_code error; ::access(candidate.c_str(), X_OK) == 0) {
                const fs::path absolute = fs::absolute(candidate, error);
                tools[tool.id] = text(error ? candidate : absolute);
                break;
            }
    }
    return tools;
}

// Every catalog tool the system has, by the program's own search, with the version each reported.
struct FoundTools {
    std::map<ToolID, QString> executables;
    std::map<ToolID, QString> versions;
};

FoundTools systemTools(std::stop_token stop) {
    const std::set<ToolID> every(allToolIDs.begin(), allToolIDs.end());
    FoundTools tools;
    for (const auto& [tool, status] :
         SystemToolFinder(std::make_shared<ProcessRunner>(), SystemToolSearch::standard())
             .findAll(every, stop)) {
        tools.executables[tool] = *status.executableURL;
        if (status.installedVersion)
            tools.versions[tool] = *status.installedVersion;
    }
    return tools;
}

// The tools of a Homebrew prefix, each asked its version as the system's are, so technical details
// name it.
FoundTools prefixTools(const fs::path& prefix, std::stop_token stop) {
    FoundTools tools{toolsIn(prefix), {}};
    const SystemToolFinder finder(std::make_shared<ProcessRunner>(), SystemToolSearch{});
    for (const auto& [tool, executable] : tools.executables)
        if (auto version = finder.versionOf(tool, executable, stop))
            tools.versions[tool] = std::move(*version);
    return tools;
}

QString statusName(const PlannedRowStatus& status) {
    return std::visit(
        [](const auto& value) -> QString {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, PlannedRowStatus::Loading>)
                return "loading";
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Unsupported>)
                return "unsupported";
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Failed>)
                return "failed";
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Conflict>)
                return "conflict";
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Warning>)
                return "warning";
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Partial>)
                return "partial";
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Skipped>)
                return "skipped";
            else
                return "ready";
        },
        status.value);
}

// The probed facts that are known, by their field names.
QJsonObject factsEntry(const FileFacts& facts) {
    QJsonObject entry;
    if (facts.pixelSize)
        entry["pixelSize"] = QJsonArray{static_cast<qint64>(facts.pixelSize->width),
                                        static_cast<qint64>(facts.pixelSize->height)};
    const auto put = [&entry](const char* name, const auto& value) {
        using Value = std::decay_t<decltype(*value)>;
        if (!value)
            return;
        if constexpr (std::is_same_v<Value, std::int64_t>)
            entry[name] = static_cast<qint64>(*value);
        else
            entry[name] = *value;
    };
    put("frameCount", facts.frameCount);
    put("hasAlpha", facts.hasAlpha);
    put("orientation", facts.orientation);
    put("pageCount", facts.pageCount);
    put("isPasswordProtected", facts.isPasswordProtected);
    put("duration", facts.duration);
    put("hasAudio", facts.hasAudio);
    put("videoSizeIsStored", facts.videoSizeIsStored);
    put("isLosslessJPEGXL", facts.isLosslessJPEGXL);
    return entry;
}

QJsonObject planEntry(const PlannedFile& file) {
    QJsonObject entry{{"input", text(file.input.sourceURL)}, {"status", statusName(file.status)}};
    if (const auto* unsupported = std::get_if<PlannedRowStatus::Unsupported>(&file.status.value))
        entry["statusReason"] = unsupported->reason;
    if (const auto* failed = std::get_if<PlannedRowStatus::Failed>(&file.status.value))
        entry["statusReason"] = failed->message;
    entry["resolvedFileName"] = file.resolvedFileName ? QJsonValue(*file.resolvedFileName) : QJsonValue();
    entry["destinationFolder"] =
        file.destinationFolder ? QJsonValue(text(*file.destinationFolder)) : QJsonValue();
    entry["facts"] = factsEntry(file.input.facts);
    QJsonArray warnings;
    for (const PipelineWarning& warning : file.warnings)
        warnings.append(warning.message);
    entry["warnings"] = warnings;
    QJsonArray skips;
    for (const ActionSkip& skip : file.skips)
        skips.append(QJsonObject{{"step", skip.actionName}, {"reason", skip.reason}});
    entry["skips"] = skips;
    return entry;
}

QString stateName(RunFileState::Kind kind) {
    switch (kind) {
    case RunFileState::Kind::completed:
        return "completed";
    case RunFileState::Kind::failed:
        return "failed";
    case RunFileState::Kind::cancelled:
        return "cancelled";
    default:
        return "unfinished";
    }
}

QJsonObject resultEntry(const PlannedFile& file, const std::optional<RunFileState>& state) {
    QJsonObject entry{{"input", text(file.input.sourceURL)}};
    if (!state) {
        entry["state"] = "unfinished";
        return entry;
    }
    entry["state"] = stateName(state->kind);
    if (state->kind == RunFileState::Kind::completed) {
        entry["outputURL"] = state->outputURL;
        entry["outputByteCount"] = static_cast<qint64>(state->outputByteCount);
        entry["note"] = state->note ? QJsonValue(*state->note) : QJsonValue();
    } else if (state->kind == RunFileState::Kind::failed) {
        entry["message"] = state->message;
        entry["technicalDetails"] = state->technicalDetails;
    }
    return entry;
}

QJsonObject summaryEntry(const RunSummary& summary) {
    return {{"completed", summary.completed},
            {"failed", summary.failed},
            {"skipped", summary.skipped},
            {"cancelled", summary.cancelled},
            {"warnings", summary.warnings},
            {"originalBytes", static_cast<qint64>(summary.originalBytes)},
            {"outputBytes", static_cast<qint64>(summary.outputBytes)},
            {"optimized", summary.optimized},
            {"alreadyOptimized", summary.alreadyOptimized},
            {"metadataStripped", summary.metadataStripped},
            {"elapsedSeconds", summary.elapsed.count()},
            {"wasCancelled", summary.wasCancelled}};
}

[[noreturn]] void runBatch(int argc, char** argv) {
    // Blocked before any thread starts, so only the watcher below receives them. Tool processes
    // start with every signal unblocked (the process runner resets the mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Watched from the start: a stop while the pipeline is read or the files are probed still ends
    // the run (every file cancelled, the report printed).
    std::stop_source stop;
    std::thread watcher([&] {
        for (;;) {
            int received = 0;
            if (sigwait(&stopSignals, &received) != 0 || received == SIGUSR1)
                return;
            stop.request_stop(); // SIGINT, SIGTERM or SIGHUP: as the Stop button
        }
    });
    const auto finish = [&] {
        pthread_kill(watcher.native_handle(), SIGUSR1);
        watcher.join();
    };

    const Arguments arguments = parseArguments(argc, argv);
    const Pipeline pipeline = readPipeline(arguments.pipeline);
    const std::vector<fs::path> paths = inputPaths(arguments.paths);

    OutputPolicy policy;
    if (arguments.outputFolderName)
        policy.outputFolderName = *arguments.outputFolderName;
    const std::vector<InputFile> inputs =
        queuedInputs(paths, policy, arguments.concurrency, stop.get_token());
    const ExecutionPlan plan = PipelineCompiler(policy).compile(inputs, pipeline);

    ExecutionEngine engine;
    engine.runner = std::make_shared<ProcessRunner>();
    FoundTools tools = arguments.prefix.empty() ? systemTools(stop.get_token())
                                                : prefixTools(arguments.prefix, stop.get_token());
    engine.toolExecutables = std::move(tools.executables);
    engine.toolVersions = std::move(tools.versions);
    engine.concurrency = arguments.concurrency;

    std::mutex mutex;
    std::map<QUuid, RunFileState> finalStates;
    const ExecutionEventHandler handler = [&](const ExecutionEvent& event) {
        if (event.kind == ExecutionEvent::Kind::fileState && event.state.isTerminal()) {
            std::lock_guard lock(mutex);
            finalStates[event.fileID] = event.state;
        }
    };
    const RunSummary summary = engine.run(plan, std::nullopt, handler, stop.get_token());
    finish();

    QJsonArray planned, results;
    for (const PlannedFile& file : plan.files) {
        planned.append(planEntry(file));
        if (file.resolvedFileName && file.destinationFolder) {
            const auto found = finalStates.find(file.input.id);
            results.append(
                resultEntry(file, found == finalStates.end() ? std::nullopt : std::optional(found->second)));
        }
    }
    const QJsonObject output{{"plan", planned}, {"results", results}, {"summary", summaryEntry(summary)}};
    const QByteArray json = QJsonDocument(output).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    std::fflush(stdout);
    // Everything is done and written; the image libraries' exit handlers only cost time.
    std::_Exit(0);
}

} // namespace
} // namespace quorvelle

int main(int argc, char** argv) {
    quorvelle::runBatch(argc, argv);
}
