/*
 * Finds a working brew, asks it about formulae and runs formula changes through it. Detection or
 * selection stores the verified installation under the mutex; later calls take a copy and fail
 * with HomebrewUnavailable when there is none. Questions go through runQuery, which collects the
 * output under a time limit, while installs, upgrades and removals stream theirs from a thread of
 * their own. Such an operation claims the single slot with beginOperation and gives it back with
 * endOperation before its end is delivered. The mutex is not held while brew runs.
 */
#include "homebrew/HomebrewManager.h"

#include "core/services/AppLog.h"
#include "core/text/Graphemes.h"
#include "homebrew/BrewInfoResponse.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

namespace quorvelle {

namespace {

constexpr qsizetype stderrExcerptLength = 2000;

// The path without its last component, as given (links are not resolved).
QString withoutLastComponent(QString path) {
    // Trailing slashes go first, so they don't count as an empty component.
    // "/opt/homebrew/bin/brew" gives "/opt/homebrew/bin"; "/brew", with its only slash at 0, gives
    // "/", and so does a path without a slash.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.first(slash);
}

QString appendingComponent(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QStringList whitespaceSeparated(const QString& text) {
    // simplified() turns line breaks and tabs into single spaces, so names on one line or on
    // several are split alike. Blank output gives an empty list.
    return text.simplified().split(u' ', Qt::SkipEmptyParts);
}

HomebrewError commandFailed(const QStringList& arguments, const ProcessResult& result) {
    // The joined command is for reading, not for running: an argument that holds a space is not
    // quoted.
    return HomebrewError::CommandFailed{QStringLiteral("brew ") + arguments.join(u' '),
                                        result.terminationStatus,
                                        leftGraphemes(result.stderrText(), stderrExcerptLength)};
}

} // namespace

std::map<QString, QString> brewEnvironment(const QString& brewExecutable) {
    const auto tools = ToolInvocation::defaultEnvironment();
    const auto inherited = [&tools](const char* name) {
        const auto found = tools.find(QLatin1String(name));
        // A variable the tools' environment lacks is passed as an empty string, not left out.
        return found == tools.end() ? QString() : found->second;
    };
    // The folder of brew itself leads PATH, so programs from its prefix are found before the
    // system's. Without HOMEBREW_NO_AUTO_UPDATE an install could first update Homebrew, and
    // without HOMEBREW_NO_ENV_HINTS hints would be mixed into the output that is shown and parsed.
    return {
        {"PATH", withoutLastComponent(brewExecutable) + QStringLiteral(":/usr/bin:/bin:/usr/sbin:/sbin")},
        {"HOME", inherited("HOME")},
        {"TMPDIR", inherited("TMPDIR")},
        {"LANG", QStringLiteral("en_US.UTF-8")},
        {"HOMEBREW_NO_AUTO_UPDATE", QStringLiteral("1")},
        {"HOMEBREW_NO_ANALYTICS", QStringLiteral("1")},
        {"HOMEBREW_NO_ENV_HINTS", QStringLiteral("1")},
        {"HOMEBREW_NO_INSTALL_CLEANUP", QStringLiteral("1")},
    };
}

std::vector<QString> HomebrewManager::defaultStandardCandidates() {
#ifdef __APPLE__
    // The order is the order of trial: the prefix for Apple silicon, then the one for Intel.
    return {QStringLiteral("/opt/homebrew/bin/brew"), QStringLiteral("/usr/local/bin/brew")};
#else
    // The shared Linux prefix is tried before one in the user's home folder.
    return {QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"), QDir::homePath() + "/.linuxbrew/bin/brew"};
#endif
}

bool HomebrewManager::isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo follows links, so a link to an executable counts; a folder doesn't, though it may
    // carry the execute permission.
    return info.isFile() && info.isExecutable();
}

std::shared_ptr<HomebrewManager> HomebrewManager::create(std::shared_ptr<ProcessRunning> runner,
                                                         std::shared_ptr<UserDefaults> defaults,
                                                         std::vector<QString> standardCandidates,
                                                         FileExists fileExists) {
    // Operation streams call shared_from_this(), which works only when a shared_ptr owns the
    // manager, as it does here.
    return std::shared_ptr<HomebrewManager>(new HomebrewManager(
        std::move(runner), std::move(defaults), std::move(standardCandidates), std::move(fileExists)));
}

HomebrewManager::HomebrewManager(std::shared_ptr<ProcessRunning> runner,
                                 std::shared_ptr<UserDefaults> defaults,
                                 std::vector<QString> standardCandidates, FileExists fileExists)
    : m_runner(std::move(runner))
    , m_defaults(std::move(defaults))
    , m_standardCandidates(std::move(standardCandidates))
    , m_fileExists(std::move(fileExists)) {}

std::optional<HomebrewInstallation> HomebrewManager::installation() const {
    // A copy is handed out, so the caller can go on using it while another thread stores a
    // different installation.
    const std::lock_guard lock(m_mutex);
    return m_installation;
}

bool HomebrewManager::operationActive() const {
    const std::lock_guard lock(m_mutex);
    // The answer may be out of date once the lock is released; only beginOperation decides whether
    // an operation may start.
    return m_operationActive;
}

void HomebrewManager::setQueryTimeLimit(std::chrono::milliseconds limit) {
    const std::lock_guard lock(m_mutex);
    // Applies to queries that start later: runQuery reads the limit once, so one already running
    // keeps the limit it began with.
    m_queryTimeLimit = limit;
}

std::chrono::milliseconds HomebrewManager::queryTimeLimit() const {
    const std::lock_guard lock(m_mutex);
    return m_queryTimeLimit;
}

ToolInvocation HomebrewManager::brewInvocation(const HomebrewInstallation& installation,
                                               const QStringList& arguments) const {
    ToolInvocation invocation{installation.executableURL, arguments,
                              brewEnvironment(installation.executableURL), std::nullopt};
    // brew's answer is what it printed before it exited; a child it left holding the output is ended.
    invocation.endsWithProcess = true;
    return invocation;
}

// MARK: finding and verifying

std::optional<HomebrewInstallation> HomebrewManager::detectHomebrew(std::stop_token stop) {
    std::vector<QString> candidates;
    // The path saved by selectHomebrew is tried before the standard places.
    if (const auto saved = m_defaults->stringValue(selectedBrewPathKey))
        candidates.push_back(*saved);
    candidates.insert(candidates.end(), m_standardCandidates.begin(), m_standardCandidates.end());

    std::optional<HomebrewInstallation> found;
    for (const QString& candidate : candidates) {
        if (!m_fileExists(candidate))
            continue;
        // A candidate that fails leaves this empty and the next one is tried; the first that
        // verifies ends the search.
        if ((found = verifyHomebrew(candidate, stop)))
            break;
    }
    // A look that was stopped learned nothing: it must not undo what a newer one found.
    if (stop.stop_requested())
        return found;
    const std::lock_guard lock(m_mutex);
    // Stored even when empty: a completed look that found nothing clears an earlier installation.
    m_installation = found;
    return found;
}

std::optional<HomebrewInstallation> HomebrewManager::selectHomebrew(const QString& brewExecutable,
                                                                    std::stop_token stop) {
    if (!m_fileExists(brewExecutable))
        return std::nullopt;
    auto verified = verifyHomebrew(brewExecutable, stop);
    if (!verified)
        return std::nullopt;
    // Saved only after verification, so a path that doesn't answer as Homebrew doesn't replace an
    // earlier choice. The path is saved as given, for detectHomebrew to try first next time.
    m_defaults->setValue(selectedBrewPathKey, brewExecutable);
    const std::lock_guard lock(m_mutex);
    m_installation = verified;
    return verified;
}

std::optional<HomebrewInstallation> HomebrewManager::verifyHomebrew(const QString& brewExecutable,
                                                                    std::stop_token stop) const {
    // Prefix and version aren't known yet and stay empty; running brew needs only the executable.
    const auto result = runQuery({QStringLiteral("--version")}, {brewExecutable, {}, {}}, stop);
    if (!result)
        return std::nullopt;

    const QStringList lines = result->stdoutText().split(u'\n', Qt::SkipEmptyParts);
    // The first non-empty line must start with the word "Homebrew" followed by a second word,
    // which is taken as the version. For "/opt/homebrew/bin/brew" the prefix becomes
    // "/opt/homebrew".
    const QStringList words = (lines.isEmpty() ? QString() : lines.first()).split(u' ', Qt::SkipEmptyParts);
    if (words.size() >= 2 && words[0] == QLatin1String("Homebrew"))
        return HomebrewInstallation{brewExecutable,
                                    withoutLastComponent(withoutLastComponent(brewExecutable)), words[1]};
    qCCritical(AppLog::homebrew()) << "Unexpected brew --version output";
    return std::nullopt;
}

// MARK: tool status

std::expected<std::map<ToolID, ManagedToolStatus>, HomebrewError>
HomebrewManager::refreshToolStatuses(const std::set<ToolID>& tools, std::stop_token stop) {
    // Copied once, so the whole refresh speaks to the same brew even when another is selected
    // meanwhile.
    const auto current = installation();
    if (!current)
        return std::unexpected(HomebrewError::HomebrewUnavailable{});

    std::vector<ToolDefinition> entries;
    for (ToolID tool : tools)
        entries.push_back(definition(tool));
    // The set is ordered by tool; sorting by formula makes the order in which the entries are
    // handed on depend on the formula names instead.
    std::sort(entries.begin(), entries.end(),
              [](const ToolDefinition& a, const ToolDefinition& b) { return a.formula < b.formula; });
    std::map<ToolID, ManagedToolStatus> statuses;
    // Nothing to ask: an empty set succeeds without starting brew.
    if (entries.empty())
        return statuses;

    // One brew process answers for all entries, so its failure fails the whole refresh, not a
    // single tool.
    const auto result = runQuery(ToolDefinition::brewInfoArguments(entries), *current, stop);
    if (!result)
        return std::unexpected(result.error());
    const auto response = BrewInfoResponse::decode(result->stdoutBytes);
    if (!response)
        return std::unexpected(HomebrewError::UnexpectedOutput{
            QStringLiteral("Couldn't read Homebrew's response: ") + response.error()});

    for (const ToolDefinition& entry : entries) {
        // A formula that is absent from the answer, or has no installed entry, keeps this state.
        ManagedToolStatus status{entry.id, ManagedToolState::notInstalled, std::nullopt, std::nullopt,
                                 std::nullopt};
        const auto record =
            std::find_if(response->formulae.begin(), response->formulae.end(),
                         [&entry](const BrewFormulaInfo& info) { return info.name == entry.formula; });
        if (record != response->formulae.end()) {
            status.availableVersion = record->versions.stable;
            if (!record->installed.empty()) {
                // With several versions installed, the first one listed is reported.
                status.installedVersion = record->installed.front().version;
                status.state = record->outdated ? ManagedToolState::updateAvailable : ManagedToolState::ready;
                // An installed formula counts as usable only when its executable is found.
                // Otherwise the state goes back to notInstalled, while both versions stay filled
                // in. This step may start a further brew query for each tool.
                status.executableURL = resolveToolExecutable(entry, *current, stop);
                if (!status.executableURL)
                    status.state = ManagedToolState::notInstalled;
            }
        }
        statuses[entry.id] = std::move(status);
    }
    return statuses;
}

std::optional<QString> HomebrewManager::resolveToolExecutable(const ToolDefinition& entry,
                                                              const HomebrewInstallation& installation,
                                                              std::stop_token stop) {
    const QString executable = entry.executableNames.value(0);
    const QString candidate = appendingComponent(appendingComponent(installation.prefix, "bin"), executable);
    // Keg-only formulae are not linked into the prefix's bin folder, so a program of that name
    // there may belong to something else, and brew is asked instead. For the others a hit here
    // saves a brew process.
    if (!entry.isKegOnly && m_fileExists(candidate))
        return candidate;

    const auto result = runQuery({QStringLiteral("--prefix"), entry.formula}, installation, stop);
    if (!result)
        return std::nullopt;
    // brew ends the path with a line break, which would otherwise become part of the file name.
    const QString formulaPrefix = result->stdoutText().trimmed();
    if (formulaPrefix.isEmpty())
        return std::nullopt;
    const QString found = appendingComponent(appendingComponent(formulaPrefix, "bin"), executable);
    if (!m_fileExists(found))
        return std::nullopt;
    return found;
}

// MARK: formula operations

std::expected<HomebrewInstallation, HomebrewError> HomebrewManager::beginOperation() {
    // Checking and claiming happen under one lock, so of two operations that start together only
    // one gets the slot. A missing brew is reported ahead of a running operation. Each success
    // needs one endOperation, or every later operation is refused.
    const std::lock_guard lock(m_mutex);
    if (!m_installation)
        return std::unexpected(HomebrewError::HomebrewUnavailable{});
    if (m_operationActive)
        return std::unexpected(HomebrewError::OperationAlreadyRunning{});
    m_operationActive = true;
    return *m_installation;
}

void HomebrewManager::endOperation() {
    const std::lock_guard lock(m_mutex);
    m_operationActive = false;
}

HomebrewManager::Operation HomebrewManager::makeBrewOperationStream(QStringList arguments) {
    // The body owns a reference to the manager, which therefore lives as long as the work does.
    // The slot is claimed on the producer's thread, so a refusal arrives as the end of the stream
    // and install() itself doesn't fail.
    return std::make_unique<HomebrewEventStream>(
        [self = shared_from_this(), arguments = std::move(arguments)](
            const HomebrewEventStream::Continuation& continuation, std::stop_token stop) {
            const auto installation = self->beginOperation();
            if (!installation) {
                // No endOperation here: the slot was not claimed, and clearing it would release
                // the one another operation holds.
                continuation.finish(std::unexpected(installation.error()));
                return;
            }
            const auto outcome = self->runBrewStreaming(arguments, *installation, continuation, stop);
            // Cleared before the end is delivered, so a caller that starts the next operation as soon as
            // this one has ended is never refused.
            self->endOperation();
            continuation.finish(outcome);
        });
}

QStringList formulaOperationArguments(FormulaVerb verb, ToolID tool) {
    QString word;
    switch (verb) {
    case FormulaVerb::install:
        word = QStringLiteral("install");
        break;
    case FormulaVerb::upgrade:
        word = QStringLiteral("upgrade");
        break;
    case FormulaVerb::uninstall:
        word = QStringLiteral("uninstall");
        break;
    }
    // With --formula, brew doesn't take the name for a cask. Installing FFmpeg, if its formula is
    // "ffmpeg", gives "install --formula ffmpeg".
    return {word, QStringLiteral("--formula"), definition(tool).formula};
}

QStringList installedDependentsArguments(ToolID tool) {
    // Asks which installed formulae need this one; shared by the uninstall check and
    // installedDependents.
    return {QStringLiteral("uses"), QStringLiteral("--installed"), definition(tool).formula};
}

HomebrewManager::Operation HomebrewManager::install(ToolID tool) {
    return makeBrewOperationStream(formulaOperationArguments(FormulaVerb::install, tool));
}

HomebrewManager::Operation HomebrewManager::upgrade(ToolID tool) {
    return makeBrewOperationStream(formulaOperationArguments(FormulaVerb::upgrade, tool));
}

HomebrewManager::Operation HomebrewManager::uninstall(ToolID tool) {
    return makeUninstallStream(tool);
}

HomebrewManager::Operation HomebrewManager::makeUninstallStream(ToolID tool) {
    // The slot is claimed before the dependents are asked for and kept until the removal is over,
    // so no other operation of this manager can install a dependent in between.
    return std::make_unique<HomebrewEventStream>([self = shared_from_this(),
                                                  tool](const HomebrewEventStream::Continuation& continuation,
                                                        std::stop_token stop) {
        const auto installation = self->beginOperation();
        if (!installation) {
            continuation.finish(std::unexpected(installation.error()));
            return;
        }
        const auto uses = self->runQuery(installedDependentsArguments(tool), *installation, stop);
        // When the question fails or is stopped, nothing is removed, since the dependents are
        // unknown.
        if (!uses) {
            self->endOperation();
            continuation.finish(std::unexpected(uses.error()));
            return;
        }
        // A single name is enough to refuse: output of "ffmpeg" and "sox" on two lines gives an
        // error that lists both.
        if (const QStringList dependents = whitespaceSeparated(uses->stdoutText()); !dependents.isEmpty()) {
            self->endOperation();
            continuation.finish(std::unexpected(HomebrewError::DependentsExist{dependents}));
            return;
        }
        const auto outcome = self->runBrewStreaming(formulaOperationArguments(FormulaVerb::uninstall, tool),
                                                    *installation, continuation, stop);
        // Released before the end is delivered, as in makeBrewOperationStream.
        self->endOperation();
        continuation.finish(outcome);
    });
}

std::expected<QStringList, HomebrewError> HomebrewManager::installedDependents(ToolID tool,
                                                                               std::stop_token stop) {
    // Doesn't claim the slot, so it can be asked during an operation. The answer may be out of
    // date by the time of a removal; makeUninstallStream asks again.
    const auto current = installation();
    if (!current)
        return std::unexpected(HomebrewError::HomebrewUnavailable{});
    const auto result = runQuery(installedDependentsArguments(tool), *current, stop);
    if (!result)
        return std::unexpected(result.error());
    return whitespaceSeparated(result->stdoutText());
}

// MARK: running brew

std::expected<ProcessResult, HomebrewError> HomebrewManager::runBrew(const QStringList& arguments,
                                                                     const HomebrewInstallation& installation,
                                                                     std::stop_token stop) const {
    // A runner error means brew gave no result and passes through unchanged; a status other than 0
    // becomes CommandFailed with the start of standard error.
    auto result = m_runner->run(brewInvocation(installation, arguments), stop);
    if (!result)
        return std::unexpected(result.error());
    if (result->terminationStatus != 0)
        return std::unexpected(commandFailed(arguments, *result));
    return std::move(*result);
}

std::expected<ProcessResult, HomebrewError>
HomebrewManager::runQuery(const QStringList& arguments, const HomebrewInstallation& installation,
                          std::stop_token stop) const {
    // The runner gets this source's token, which either the caller or the deadline can stop;
    // timedOut tells the two apart. Both are declared before the callback and the thread that
    // refer to them, so they are destroyed after them.
    std::stop_source limited;
    const std::stop_callback forward(stop, [&limited] { limited.request_stop(); });
    std::atomic<bool> timedOut = false;
    std::jthread deadline([&limited, &timedOut, limit = queryTimeLimit()](std::stop_token answered) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // The predicate is never true, so the wait ends only at the limit or when the thread is
        // asked to stop. With a limit of 100 ms and an answer after 40 ms, it ends at about 40 ms.
        wake.wait_for(lock, answered, limit, [] { return false; });
        // Not asked to stop means the limit passed first, so brew is told to end.
        if (!answered.stop_requested()) {
            timedOut = true;
            limited.request_stop();
        }
    });
    auto result = runBrew(arguments, installation, limited.get_token());
    deadline.request_stop();
    // Joined before timedOut is read, so the deadline can no longer change it.
    deadline.join();
    // A stop by the caller goes before the time limit and returns what the runner reported. When
    // the limit passes just as brew answers, NoAnswer is returned and the answer is dropped.
    if (timedOut && !stop.stop_requested()) {
        qCWarning(AppLog::homebrew()).noquote() << "brew" << arguments.join(u' ') << "didn't answer in time";
        return std::unexpected(HomebrewError::NoAnswer{QStringLiteral("brew ") + arguments.join(u' ')});
    }
    return result;
}

std::expected<void, HomebrewError>
HomebrewManager::runBrewStreaming(const QStringList& arguments, const HomebrewInstallation& installation,
                                  const HomebrewEventStream::Continuation& continuation,
                                  std::stop_token stop) {
    qCInfo(AppLog::homebrew()).noquote() << "brew" << arguments.join(u' ');
    // The caller's token goes straight to the runner without the deadline of runQuery, since a
    // download can outlast a query's limit. Both outputs go into the one queue as they arrive. The
    // continuation is not finished here: the caller first releases the slot.
    const auto result = m_runner->run(
        brewInvocation(installation, arguments), stop,
        [&continuation](OutputStream, const QString& piece) { continuation.yield(HomebrewEvent{piece}); });
    if (!result)
        return std::unexpected(result.error());
    if (result->terminationStatus != 0)
        return std::unexpected(commandFailed(arguments, *result));
    return {};
}

} // namespace quorvelle
