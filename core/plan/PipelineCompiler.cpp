/*
 * Plans what becomes of queued files: the enabled steps are compiled once, then an eligible file
 * carries a virtual state through them and, if a step applied, claims an output name. One
 * Compilation serves a whole compile() call and holds what its files share: the appliers, the
 * running index, the claimed names and the answers about output folders. Input order therefore
 * matters, since an earlier file can take the name a later one would have had. The static defaults
 * answer from the file system.
 */
#include "core/plan/PipelineCompiler.h"

#include "core/steps/AnyActionDefinition.h"
#include "core/text/PathNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <sys/stat.h>

namespace quorvelle {
namespace {

// One enabled step, looked up and given its applier once per compilation rather than once per file.
struct CompiledAction {
    ActionInstance instance;
    QString displayName;
    // Empty exactly when failureReason is set, so simulate() has to test this field alone.
    std::optional<ActionApplier> applier;
    QString failureReason;
};

std::vector<CompiledAction> compileActions(const Pipeline& pipeline) {
    std::vector<CompiledAction> compiled;
    for (ActionInstance& instance : pipeline.enabledActions()) {
        CompiledAction action{std::move(instance), {}, std::nullopt, {}};
        // The id is read from action.instance because instance has just been moved from.
        if (const AnyActionDefinition* definition =
                AnyActionDefinition::lookup(action.instance.definitionID)) {
            action.displayName = definition->displayName;
            action.applier = definition->makeApplier(action.instance.parameterData);
            if (!action.applier)
                action.failureReason = QStringLiteral("This step's settings couldn't be read.");
        } else {
            action.displayName = action.instance.definitionID;
            action.failureReason =
                QStringLiteral("Unknown step. It may come from a newer version of Quorvelle.");
        }
        // A step without an applier is kept as well, so simulate() can list it among a file's
        // skips with its reason.
        compiled.push_back(std::move(action));
    }
    return compiled;
}

// Optimizing is wasted when a later conversion re-encodes the file; only the first optimization counts.
bool convertsAfterFirstOptimization(const std::vector<ExecutionStep>& steps) {
    // OptimizePNG then Convert gives true; Convert then OptimizePNG gives false, because the
    // search for a conversion starts just after the optimization found.
    const auto optimization = std::ranges::find_if(steps, [](const ExecutionStep& step) {
        return step.is<ExecutionStep::OptimizeJPEG>() || step.is<ExecutionStep::OptimizePNG>();
    });
    return optimization != steps.end() &&
           std::any_of(std::next(optimization), steps.end(),
                       [](const ExecutionStep& step) { return step.is<ExecutionStep::Convert>(); });
}

// A path the system cannot open, however it is reached.
bool isTooLongForThePlatform(const std::filesystem::path& path) {
    // PATH_MAX counts the terminating null, hence >=: with a limit of 4096, a path of 4095 bytes
    // passes and one of 4096 does not.
    return path.native().size() >= PATH_MAX;
}

PlannedFile notSimulated(const InputFile& input, PlannedRowStatus status) {
    PlannedFile file;
    file.input = input;
    file.status = std::move(status);
    return file;
}

class Compilation {
public:
    Compilation(const OutputPolicy& policy, const FileExistsCheck& fileExists, const FolderListing& listing,
                const FolderResolution& resolution, const FolderObstacle& obstacle, const Pipeline& pipeline)
        : m_outputFolderName(policy.outputFolderName.toStdString())
        , m_folderObstacle(obstacle)
        , m_actions(compileActions(pipeline))
        , m_claims(fileExists, listing, resolution) {}

    // Failed and unsupported files return before simulate(), so they use up no eligible index and
    // claim no output name.
    PlannedFile plan(const InputFile& input) {
        if (const auto* failed = std::get_if<FileStatus::Failed>(&input.status.value))
            return notSimulated(input, PlannedRowStatus::failed(failed->message));
        if (const auto* unsupported = std::get_if<FileStatus::Unsupported>(&input.status.value))
            return notSimulated(input, PlannedRowStatus::unsupported(unsupported->reason));
        return simulate(input);
    }

private:
    // The output folder next to the source. Queues hold runs of files from one folder, so the last
    // folder is kept, keyed by the source path's bytes before its last separator.
    const SharedPath& destinationFolder(const InputFile& input) {
        const std::string_view source = input.sourceURL.native();
        // For "/a/b.png" the key is "/a". Without a separator rfind gives npos, which min cuts to
        // the full length, so the whole path becomes the key.
        const std::string_view parent = source.substr(0, std::min(source.rfind('/'), source.size()));
        // The flag is needed because a file directly under the root, such as "/b.png", has an
        // empty key, which would match the initial m_lastSourceParent before any folder was
        // computed.
        if (!m_hasLastFolder || parent != m_lastSourceParent) {
            m_lastSourceParent = parent;
            m_lastDestination = input.sourceURL.parent_path() / m_outputFolderName;
            m_hasLastFolder = true;
        }
        // The reference is to a member that the next call may overwrite, so a caller that keeps
        // the folder must copy it.
        return m_lastDestination;
    }

    PlannedFile simulate(const InputFile& input) {
        // The index advances before any step is tried, so a file that skips every step still uses
        // one. With a good, a failed and another good file, the good ones get 0 and 1.
        const PreviewContext context{m_eligibleIndex++, OriginalFileFacts::fromInputFile(input)};
        const bool probing = input.status.is<FileStatus::Probing>();

        PlannedFile file;
        file.input = input;
        file.appliedActionIDs.reserve(m_actions.size());
        file.stepGroups.reserve(m_actions.size());
        file.steps.reserve(m_actions.size());
        VirtualFileState state = VirtualFileState::initFromInputFile(input);
        bool hasUncompiledStep = false;
        for (const CompiledAction& action : m_actions) {
            if (!action.applier) {
                file.skips.push_back({action.instance.id, action.displayName, action.failureReason,
                                      ActionSkip::Kind::problem});
                // Recorded apart from skips because an ordinary skip makes the row partial, while
                // a step without an applier raises it to a warning.
                hasUncompiledStep = true;
                continue;
            }
            // The applier sees the state left by the last step that applied; a skipped step leaves
            // it untouched for the next one.
            ActionOutcome outcome = (*action.applier)(state, context);
            if (auto* skipped = std::get_if<ActionOutcome::Skipped>(&outcome.value)) {
                file.skips.push_back(
                    {action.instance.id, action.displayName, std::move(skipped->reason), skipped->kind});
                continue;
            }
            auto& applied = std::get<ActionOutcome::Applied>(outcome.value);
            state = std::move(applied.state);
            std::ranges::move(applied.warnings, std::back_inserter(file.warnings));
            file.appliedActionIDs.push_back(action.instance.id);
            // Copied here first, because the next line moves the same steps into their group.
            file.steps.insert(file.steps.end(), applied.steps.begin(), applied.steps.end());
            file.stepGroups.push_back({action.instance.id, std::move(applied.steps)});
        }
        if (convertsAfterFirstOptimization(file.steps))
            file.warnings.push_back(
                {QStringLiteral("Optimizing before a later conversion may provide little final benefit.")});

        // With no step applied there is no output, so the folder is not examined and no name is
        // claimed. A probing file stays loading, an empty pipeline leaves the file ready, and
        // otherwise it is skipped, even when the steps had no applier.
        if (file.appliedActionIDs.empty()) {
            file.finalState = std::move(state);
            file.status = probing             ? PlannedRowStatus::loading()
                          : m_actions.empty() ? PlannedRowStatus::ready()
                                              : PlannedRowStatus::skipped();
            return file;
        }

        const SharedPath& folder = destinationFolder(input);
        // Asked before claiming, so that a file bound for a blocked folder takes no name.
        const std::optional<QString> obstacle = outputFolderObstacle(folder);
        const std::optional<OutputName> name =
            obstacle ? std::nullopt : m_claims.claim(folder, state.stem, state.fileExtension);
        if (obstacle) {
            // Nothing can be placed there: the file gets no output, so no tool runs for it.
            file.warnings.push_back({*obstacle});
        } else if (name && isTooLongForThePlatform(folder / pathFromKeyText(name->fileName))) {
            file.warnings.push_back({QStringLiteral("The output's path is too long for the system.")});
        } else if (name) {
            if (name->shortened)
                file.warnings.push_back(
                    {QStringLiteral("“%1” is longer than a file name can be. It will be saved as “%2”.")
                         .arg(displayTextOfKey(state.fileName()), displayTextOfKey(name->fileName))});
            // The name that collided is the natural one as it fits on disk.
            if (name->adjusted)
                file.warnings.push_back(
                    {QStringLiteral(
                         "“%1” conflicts with another output or an existing file. It will be saved as “%2”.")
                         .arg(displayTextOfKey(
                                  OutputNameClaims::candidateName(state.stem, 1, state.fileExtension)),
                              displayTextOfKey(name->fileName))});
            // Name and folder are set together, in this branch alone; destinationPath() needs
            // both.
            file.resolvedFileName = name->fileName;
            file.destinationFolder = folder;
            file.collisionAdjusted = name->adjusted;
        } else {
            // Every numbered name is taken: the file gets no output rather than one that is in use.
            file.warnings.push_back(
                {QStringLiteral(
                     "“%1” can't be saved: it and every numbered name up to “%2” are taken by other "
                     "outputs or existing files, so this file won't be processed.")
                     .arg(displayTextOfKey(state.fileName()),
                          displayTextOfKey(OutputNameClaims::candidateName(
                              state.stem, OutputNameClaims::lastNumber, state.fileExtension)))});
        }

        // The order decides which status wins. Loading comes first because the facts are
        // provisional. Conflict must precede warning, since a changed name also adds a warning and
        // would otherwise never show as a conflict.
        if (probing)
            file.status = PlannedRowStatus::loading();
        else if (file.collisionAdjusted)
            file.status = PlannedRowStatus::conflict();
        else if (!file.warnings.empty() || hasUncompiledStep)
            file.status = PlannedRowStatus::warning();
        else if (!file.skips.empty())
            file.status = PlannedRowStatus::partial();
        else
            file.status = PlannedRowStatus::ready();
        // Moved last, because the messages above still read the state's stem and extension.
        file.finalState = std::move(state);
        return file;
    }

    // Why nothing can go into the output folder, asked once per folder; nothing when all is well.
    const std::optional<QString>& outputFolderObstacle(const std::filesystem::path& folder) {
        // A new entry starts out as no obstacle and stays so when no check was supplied. Later
        // files with the same folder spelling get the stored answer, and the reference survives
        // further insertions into the map.
        auto [entry, added] = m_obstacles.try_emplace(folder.native());
        if (added && m_folderObstacle)
            entry->second = m_folderObstacle(folder);
        return entry->second;
    }

    std::filesystem::path m_outputFolderName;
    // Refers to the compiler's own function, so a Compilation must not outlive the
    // PipelineCompiler that made it.
    const FolderObstacle& m_folderObstacle;
    std::unordered_map<std::string, std::optional<QString>> m_obstacles;
    bool m_hasLastFolder = false;
    std::string m_lastSourceParent;
    SharedPath m_lastDestination;
    std::vector<CompiledAction> m_actions;
    OutputNameClaims m_claims;
    std::int64_t m_eligibleIndex = 0;
};

} // namespace

PipelineCompiler::PipelineCompiler(OutputPolicy policy)
    : m_policy(std::move(policy))
    , m_fileExists(defaultFileExists)
    , m_folderListing(defaultFolderListing)
    , m_folderResolution(defaultFolderResolution)
    , m_folderObstacle(defaultOutputFolderObstacle) {}

// The listing, resolution and obstacle functions stay empty here, so code using them must test
// them before a call, as outputFolderObstacle() does.
PipelineCompiler::PipelineCompiler(OutputPolicy policy, FileExistsCheck fileExists)
    : m_policy(std::move(policy)), m_fileExists(std::move(fileExists)) {}

bool PipelineCompiler::defaultFileExists(const std::filesystem::path& path) {
    // lstat, not stat: a link whose target is gone still occupies the name.
    struct stat status {};
    // A missing parent folder also gives false, so names in an output folder that does not exist
    // yet count as free.
    return ::lstat(path.c_str(), &status) == 0;
}

std::optional<QString> PipelineCompiler::defaultOutputFolderObstacle(const std::filesystem::path& folder) {
    // Not followed: results go only into a real folder (the run refuses a link there too).
    struct stat status {};
    if (::lstat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? std::nullopt
                                       : std::optional(QStringLiteral("A file named “%1” is in the way.")
                                                           .arg(displayText(folder.filename())));
    // errno still belongs to the failed lstat above, so no other system call may come between
    // them. A folder that is merely absent falls through and is no obstacle.
    if (errno == ENAMETOOLONG || isTooLongForThePlatform(folder))
        return QStringLiteral("The output's path is too long for the system.");
    return std::nullopt;
}

std::filesystem::path PipelineCompiler::defaultFolderResolution(const std::filesystem::path& folder) {
    // The output folder itself need not exist yet: the part that does is resolved, the rest normalised.
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, error);
    // The fallback works on the text alone: "/a/./b/../c" becomes "/a/c", with links left
    // unresolved.
    return error ? folder.lexically_normal() : resolved;
}

std::optional<std::unordered_set<std::string>>
PipelineCompiler::defaultFolderListing(const std::filesystem::path& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return std::nullopt;
    std::unordered_set<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it has
    // to be cleared first.
    errno = 0;
    while (const dirent* entry = ::readdir(directory))
        names.emplace(entry->d_name);
    // Saved before closedir, which may change errno.
    const bool complete = errno == 0;
    ::closedir(directory);
    // A partial listing is dropped, because a name missing from it would look free.
    if (!complete)
        return std::nullopt;
    return names;
}

ExecutionPlan PipelineCompiler::compile(const std::vector<InputFile>& files, const Pipeline& pipeline) const {
    // A default stop_token can never request a stop, so the result always holds a plan.
    return *compile(files, pipeline, std::stop_token{});
}

std::optional<ExecutionPlan> PipelineCompiler::compile(const std::vector<InputFile>& files,
                                                       const Pipeline& pipeline, std::stop_token stop) const {
    // Created afresh for each call, so claimed names and folder answers do not carry over to the
    // next compilation.
    Compilation compilation(m_policy, m_fileExists, m_folderListing, m_folderResolution, m_folderObstacle,
                            pipeline);
    ExecutionPlan plan;
    plan.files.reserve(files.size());
    for (const InputFile& input : files) {
        // Checked only before a file starts: a request during the last file still yields the full
        // plan, and an empty queue always yields an empty one.
        if (stop.stop_requested())
            return std::nullopt;
        plan.files.push_back(compilation.plan(input));
    }
    return plan;
}

} // namespace quorvelle
