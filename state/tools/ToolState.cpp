/*
 * Keeps the GUI thread's picture of Homebrew and its tools current by running jobs on workers and
 * applying their answers through setters that signal changes. A refresh replaces the one under
 * way, takes a generation number, reads a snapshot on a worker, applies it and then calls the
 * waiting callbacks. An operation sets a display override, feeds brew's output to the log by
 * lines, and ends with another status refresh; only then does it release the operation flag and
 * call back. Both paths share the statuses and the overrides, and an override wins when a tool's
 * display state is asked for.
 */
#include "state/tools/ToolState.h"

#include "core/services/AppLog.h"
#include "core/text/Graphemes.h"
#include "core/text/TerminalText.h"
#include "execution/adapters/EncoderAdapters.h"
#include "execution/process/ProcessRunner.h"
#include "execution/process/ToolCatalog.h"
#include "homebrew/HomebrewActivity.h"
#include "homebrew/SystemToolFinder.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/jobs/HomebrewOperationJob.h"

#include <algorithm>
#include <set>

namespace quorvelle {

namespace {

// Limits how much of brew's error text goes into the message the user reads; the whole text could
// run to many lines.
constexpr qsizetype stderrExcerptLength = 300;
// A line brew never ends (a progress bar redrawn with carriage returns) is logged once it is this long.
constexpr qsizetype longestHeldLine = 16 * 1024;

// Built on the first call and shared from then on. The initialization of a function's static is
// thread-safe, which matters because the status workers call this.
const std::set<ToolID>& everyTool() {
    static const std::set<ToolID> tools(allToolIDs.begin(), allToolIDs.end());
    return tools;
}

QString titleOf(ToolOperation operation) {
    switch (operation) {
    case ToolOperation::install:
        return QStringLiteral("Install");
    case ToolOperation::update:
        return QStringLiteral("Update");
    case ToolOperation::remove:
        break;
    }
    return QStringLiteral("Remove");
}

// A cancelled run shares the closing return, so a value outside the listed kinds would also read
// as stopped.
QString runnerErrorMessage(const ProcessRunnerError& error) {
    switch (error.kind) {
    case ProcessRunnerError::Kind::executableNotFound:
        return QStringLiteral("Homebrew's brew command couldn't be found.");
    case ProcessRunnerError::Kind::executableNotRunnable:
        return QStringLiteral("Homebrew's brew command can't be run.");
    case ProcessRunnerError::Kind::launchFailed:
        return QStringLiteral("Homebrew couldn't be started (") + error.text + QStringLiteral(").");
    case ProcessRunnerError::Kind::cancelled:
        break;
    }
    return QStringLiteral("The tool operation was stopped.");
}

} // namespace

// The manager must not be null, since the body uses it at once. The runner may be: a null one is
// replaced by a ProcessRunner of this object's own.
ToolState::ToolState(std::shared_ptr<HomebrewManager> manager, std::shared_ptr<ProcessRunning> runner,
                     SystemToolSearch systemSearch, StateTimings timings, QObject* parent)
    : QObject(parent)
    , m_manager(std::move(manager))
    , m_runner(runner ? std::move(runner) : std::make_shared<ProcessRunner>())
    , m_systemSearch(std::move(systemSearch)) {
    m_manager->setQueryTimeLimit(timings.homebrewQueryLimit);
    m_silence.setSingleShot(true);
    m_silence.setInterval(timings.homebrewSilence);
    // The timeout only raises a flag for observers. It neither stops brew nor ends the operation.
    connect(&m_silence, &QTimer::timeout, this, [this] { setHomebrewSilent(true); });
}

ToolState::~ToolState() = default;

void ToolState::setDiagnostics(DiagnosticsLog* diagnostics) {
    m_diagnostics = diagnostics;
}

// MARK: refreshing

void ToolState::replaceStatusRefresh(Done done) {
    // The refresh under way is ended (its brew with it) and never applied: the new one reads everything
    // again, so its callers hear of the new one's end.
    m_statusJob.discard();
    // The callback joins those left by the refresh just discarded, so if refresh A is replaced by
    // B, the end of B calls A's callback and then B's.
    if (done)
        m_statusWaiters.push_back(std::move(done));
    setRefreshing(true);
}

// The handle and the refreshing flag are reset before the callbacks run, so a callback sees no
// refresh under way and may start one. The list is swapped out first: a callback added by such a
// new refresh lands in the emptied list and waits for that refresh, instead of changing the vector
// being walked.
void ToolState::statusRefreshEnded() {
    m_statusJob = {};
    setRefreshing(false);
    for (Done& done : std::exchange(m_statusWaiters, {}))
        done();
}

void ToolState::refresh(Done done) {
    // During an operation the overrides carry its progress, such as "installing", so they stay.
    // Otherwise old failures and blocked removals are cleared here, before the new statuses
    // arrive.
    if (!m_isOperationActive) {
        m_displayStates.clear();
        emit displayStatesChanged();
    }
    detectAndReadStatuses(std::move(done));
}

// The worker answers in two parts: the Homebrew it found goes out as an event, so observers learn
// of it early, and the slower tool statuses follow as the job's result.
void ToolState::detectAndReadStatuses(Done done) {
    replaceStatusRefresh(std::move(done));
    m_statusJobDetects = true;
    // The number is taken on the GUI thread when the refresh starts, so it reflects the order of
    // the requests and not the order in which workers finish.
    const quint64 generation = beginStatusRefresh();
    using Found = std::optional<HomebrewInstallation>;
    m_statusJob = m_jobs.runWithEvents<Found>(
        [manager = m_manager, runner = m_runner, search = m_systemSearch](std::stop_token stop,
                                                                          const JobEvents<Found>& events) {
            const auto interval = AppSignposts::toolStatus().interval("Refresh");
            Found found = manager->detectHomebrew(stop);
            // Noted before the installation is handed over to the event on the next line.
            const bool present = found.has_value();
            events(std::move(found));
            // A null manager makes readStatuses skip brew, and every tool is then looked for in
            // the system.
            return readStatuses(present ? manager.get() : nullptr, runner, search, stop);
        },
        [this](Found&& found) {
            setHomebrew(std::move(found));
            setHomebrewChecked(true);
        },
        [this, generation](StatusSnapshot&& snapshot) {
            applyStatuses(generation, std::move(snapshot));
            statusRefreshEnded();
        });
}

// The wrapped callback compares the path in use when the refresh ends, not this job's own result.
// If another refresh replaces this one, the answer therefore describes the Homebrew that the later
// refresh left in use.
void ToolState::selectHomebrew(const QString& brewExecutable, std::function<void(bool)> done) {
    // Accepted when, at the end, the chosen brew is the one in use.
    replaceStatusRefresh(done ? Done([this, brewExecutable, done = std::move(done)] {
        done(m_homebrew && m_homebrew->executableURL == brewExecutable);
    })
                              : Done());
    m_statusJobDetects = true;
    const quint64 generation = beginStatusRefresh();
    using Found = std::optional<HomebrewInstallation>;
    struct Selection {
        bool accepted = false;
        StatusSnapshot snapshot;
    };
    m_statusJob = m_jobs.runWithEvents<Found>(
        [manager = m_manager, runner = m_runner, search = m_systemSearch,
         brewExecutable](std::stop_token stop, const JobEvents<Found>& events) {
            Found selected = manager->selectHomebrew(brewExecutable, stop);
            const bool accepted = selected.has_value();
            events(std::move(selected));
            return Selection{accepted,
                             readStatuses(accepted ? manager.get() : nullptr, runner, search, stop)};
        },
        [this](Found&& selected) {
            // A rejected choice arrives here as an empty optional and clears the Homebrew used
            // before.
            setHomebrew(std::move(selected));
            setHomebrewChecked(true);
        },
        [this, generation](Selection&& selection) {
            applyStatuses(generation, std::move(selection.snapshot));
            statusRefreshEnded();
        });
}

void ToolState::refreshStatuses(Done done) {
    // A look for Homebrew under way is not cut short: it reads the statuses too, and is begun again.
    if (m_statusJob.isActive() && m_statusJobDetects)
        return detectAndReadStatuses(std::move(done));
    replaceStatusRefresh(std::move(done));
    m_statusJobDetects = false;
    const quint64 generation = beginStatusRefresh();
    // Whether brew is asked is settled here, on the GUI thread, by capturing either the manager or
    // null. The worker never reads m_homebrew.
    m_statusJob =
        m_jobs.run([manager = m_homebrew ? m_manager : nullptr, runner = m_runner, search = m_systemSearch](
                       std::stop_token stop) { return readStatuses(manager.get(), runner, search, stop); },
                   [this, generation](StatusSnapshot&& snapshot) {
                       applyStatuses(generation, std::move(snapshot));
                       statusRefreshEnded();
                   });
}

// Static, so that code running on a worker has no access to the fields the GUI thread owns; what
// it needs comes in as arguments and leaves in the snapshot.
ToolState::StatusSnapshot ToolState::readStatuses(HomebrewManager* manager,
                                                  const std::shared_ptr<ProcessRunning>& runner,
                                                  const SystemToolSearch& search, std::stop_token stop) {
    StatusSnapshot snapshot;
    if (manager) {
        // A failed query is logged and leaves the statuses empty, so the search below covers every
        // tool. Only an unanswered query also becomes a problem for the user to see.
        if (auto statuses = manager->refreshToolStatuses(everyTool(), stop)) {
            snapshot.statuses = std::move(*statuses);
        } else {
            qCCritical(AppLog::homebrew()).noquote()
                << "Status refresh failed:" << errorMessage(statuses.error());
            // The rows still tell what the system and Quorvelle's own folder have.
            if (statuses.error().is<HomebrewError::NoAnswer>())
                snapshot.problem = errorMessage(statuses.error());
        }
    }
    // Homebrew's installed formula comes first; the system stands in for every other tool.
    std::set<ToolID> notFromHomebrew;
    // A tool goes to the system search when brew gave no entry for it or reported it as not
    // installed. An entry with an update available counts as installed and stays Homebrew's.
    for (ToolID tool : allToolIDs) {
        const auto status = snapshot.statuses.find(tool);
        if (status == snapshot.statuses.end() || status->second.state == ManagedToolState::notInstalled)
            notFromHomebrew.insert(tool);
    }
    for (auto& [tool, status] : SystemToolFinder(runner, search).findAll(notFromHomebrew, stop)) {
        // The system's entry replaces brew's whole entry, so the version brew offers is copied
        // over first. Without this step it would be lost for a tool that Homebrew could still
        // install.
        if (const auto known = snapshot.statuses.find(tool); known != snapshot.statuses.end())
            status.availableVersion = known->second.availableVersion;
        snapshot.statuses[tool] = std::move(status);
    }
    snapshot.osRelease = OsRelease::read(search.osReleasePath);
    // Read once so that the names of all tools are worked out against the same search path.
    const QString path = qEnvironmentVariable("PATH");
    for (auto& [tool, status] : snapshot.statuses) {
        if (!status.executableURL)
            continue;
        status.commandNames = {SystemToolSearch::commandName(*status.executableURL, path)};
        // JPEG XL is run through two programs, so it gets two names: the main executable first,
        // the decoder second.
        if (tool == ToolID::jpegXL)
            status.commandNames << SystemToolSearch::commandName(jpegXLDecoderURL(*status.executableURL),
                                                                 path);
    }

    // Probed after the merge, because only then is it settled whether the ImageMagick in use is
    // Homebrew's or the system's.
    const auto magick = snapshot.statuses.find(ToolID::imageMagick);
    if (magick != snapshot.statuses.end() && magick->second.executableURL)
        snapshot.magickCapabilities = probeImageMagick(*runner, *magick->second.executableURL, stop);
    return snapshot;
}

// Needs both outputs: the version text and the format list. If either run yields no result, the
// capabilities are unknown and none are returned, rather than a half-filled set.
std::optional<ImageMagickCapabilities>
ToolState::probeImageMagick(ProcessRunning& runner, const QString& executable, std::stop_token stop) {
    const auto environment = ToolInvocation::defaultEnvironment();
    // The exit statuses are not looked at: a build that complains still lists what it can write.
    const auto version =
        runner.run({executable, {QStringLiteral("--version")}, environment, std::nullopt}, stop);
    if (!version)
        return std::nullopt;
    const auto formats = runner.run(
        {executable, {QStringLiteral("-list"), QStringLiteral("format")}, environment, std::nullopt}, stop);
    if (!formats)
        return std::nullopt;
    return ImageMagickCapabilities::fromOutputs(version->stdoutText(), formats->stdoutText());
}

// Fields are compared one by one so that a refresh that learned nothing new emits nothing. Three
// of them share statusesChanged, which can therefore be emitted up to three times for one
// snapshot.
void ToolState::applyStatuses(quint64 generation, StatusSnapshot snapshot) {
    // If refreshes 1 and 2 were started and 2 has been applied, the applied number is 2 and a late
    // answer from 1 is dropped, since 1 <= 2.
    if (generation <= m_appliedStatusRefresh)
        return;
    m_appliedStatusRefresh = generation;
    if (snapshot.statuses != m_statuses) {
        m_statuses = std::move(snapshot.statuses);
        emit statusesChanged();
    }
    if (snapshot.osRelease != m_osRelease) {
        m_osRelease = std::move(snapshot.osRelease);
        emit statusesChanged();
    }
    if (snapshot.problem != m_statusProblem) {
        m_statusProblem = std::move(snapshot.problem);
        emit statusesChanged();
    }
    if (snapshot.magickCapabilities != m_magickCapabilities) {
        m_magickCapabilities = std::move(snapshot.magickCapabilities);
        emit magickCapabilitiesChanged();
    }
    // A plain status refresh can be applied before any look for Homebrew has ended. It does not
    // count as the first check, hence the test of both flags.
    if (m_homebrewChecked && !m_toolsChecked) {
        m_toolsChecked = true;
        emit toolsCheckedChanged();
    }
}

// Queued on this object's event loop, so the callback runs after the caller has its return value.
// Qt drops the queued call if this object is destroyed first.
void ToolState::later(Done done) {
    if (done)
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
}

// MARK: operations

bool ToolState::install(ToolID tool, Done done) {
    return runOperation(tool, ToolOperation::install, std::move(done));
}

bool ToolState::update(ToolID tool, Done done) {
    return runOperation(tool, ToolOperation::update, std::move(done));
}

bool ToolState::remove(ToolID tool, Done done) {
    return runOperation(tool, ToolOperation::remove, std::move(done));
}

// Only asks for the stop. The operation stays active until its completion reaches finishOperation,
// which tells a stop from a failure by this request.
void ToolState::stopOperation() {
    m_operationJob.requestStop();
}

void ToolState::checkDependents(ToolID tool, std::function<void(const QStringList&)> answer) {
    // The newest caller takes over the running query; the callback it replaces is not called.
    if (m_dependentsJob.isActive() && m_dependentsCheck == tool) {
        m_dependentsAnswer = std::move(answer);
        return;
    }
    // A query for another tool is dropped together with its callback, whose answer would be about
    // the wrong tool.
    m_dependentsJob.discard();
    m_dependentsAnswer = std::move(answer);
    m_dependentsCheck = tool;
    emit dependentsCheckChanged();
    using Answer = std::expected<QStringList, HomebrewError>;
    m_dependentsJob =
        m_jobs.run([manager = m_manager,
                    tool](std::stop_token stop) { return manager->installedDependents(tool, stop); },
                   [this](Answer&& dependents) {
                       // The query's state is cleared before the answer is delivered, so the
                       // callback can start another check.
                       m_dependentsJob = {};
                       m_dependentsCheck.reset();
                       emit dependentsCheckChanged();
                       if (auto answer = std::exchange(m_dependentsAnswer, {}))
                           answer(dependents ? *dependents : QStringList());
                   });
}

// Returns true once brew's operation is being followed; its outcome comes later through
// finishOperation. A refused call still gets its callback, by way of later().
bool ToolState::runOperation(ToolID tool, ToolOperation operation, Done done) {
    if (m_isOperationActive) {
        later(std::move(done));
        return false;
    }
    // Set before any other signal goes out, so a slot that reacts by asking for another operation
    // is refused.
    setOperationActive(true);
    m_runningOperation = RunningOperation{tool, operation};
    // Counts from the start, so a brew that prints nothing at all is noticed too.
    m_silence.start();
    setLastOperationError(std::nullopt);
    setLatestActivity(std::nullopt);
    switch (operation) {
    case ToolOperation::install:
        setDisplayState(tool, ToolDisplayState::installing());
        break;
    case ToolOperation::update:
        setDisplayState(tool, ToolDisplayState::updating());
        break;
    case ToolOperation::remove:
        setDisplayState(tool, ToolDisplayState::removing());
        break;
    }
    appendToOperationLog(titleOf(operation) + u' ' + definition(tool).displayName + u':');
    m_partialLine.clear();

    HomebrewManager::Operation stream = operation == ToolOperation::install  ? m_manager->install(tool)
                                        : operation == ToolOperation::update ? m_manager->upgrade(tool)
                                                                             : m_manager->uninstall(tool);
    // The stream is followed, and dropped, on the job's worker: dropping it waits for brew to end.
    m_operationJob = followHomebrewOperation(
        m_jobs, std::move(stream), [this](HomebrewEvent&& event) { takeOutput(event.output); },
        [this, tool, operation, done = std::move(done)](HomebrewEventStream::Completion&& completion) {
            // The handle is still held at this point, because it is cleared only after the closing
            // status refresh, so the stop request can be read from it.
            finishOperation(tool, operation, completion, m_operationJob.stopRequested(), done);
        });
    return true;
}

void ToolState::finishOperation(ToolID tool, ToolOperation operation,
                                const HomebrewEventStream::Completion& completion, bool stopped, Done done) {
    // Output without a final line feed is still held back; it has to reach the log before the
    // closing line does.
    flushOutput();
    m_silence.stop();
    setHomebrewSilent(false);
    const QString title = titleOf(operation);
    const QString ballotX = QStringLiteral("\u2717 ");
    // Success is tested before the stop request: an operation that finished although a stop was
    // asked for counts as finished.
    if (completion) {
        appendToOperationLog(QStringLiteral("\u2713 ") + title + QStringLiteral(" finished"));
        setDisplayState(tool, std::nullopt);
    } else if (stopped) {
        appendToOperationLog(ballotX + title + QStringLiteral(" stopped"));
        // A stopped operation leaves no error and no override, so the tool shows its real status
        // again.
        setDisplayState(tool, std::nullopt);
    } else if (const auto* blocked = completion.error().as<HomebrewError::DependentsExist>()) {
        // A blocked removal is an expected answer, so it is shown and logged but not recorded in
        // the diagnostics as a failure is.
        setDisplayState(tool, ToolDisplayState::removalBlocked(blocked->formulae));
        setLastOperationError(errorMessage(completion.error()));
        appendToOperationLog(ballotX + QStringLiteral("Removal blocked by installed dependents: ") +
                             blocked->formulae.join(QStringLiteral(", ")));
    } else {
        const QString message = errorMessage(completion.error());
        setDisplayState(tool, ToolDisplayState::failed(message));
        setLastOperationError(message);
        appendToOperationLog(ballotX + title + QStringLiteral(" failed: ") + message);
        recordFailure(tool, title, message);
    }
    // The operation stays active while the statuses are read, so no other one can start on
    // outdated statuses. If a newer refresh replaces this one, the callback waits for that one's
    // end.
    refreshStatuses([this, done = std::move(done)] {
        m_operationJob = {};
        m_runningOperation.reset();
        setOperationActive(false);
        setLatestActivity(std::nullopt);
        // Comes last: with the handle, the running operation and the flag already reset, the
        // callback may start the next operation.
        if (done)
            done();
    });
}

void ToolState::recordFailure(ToolID tool, const QString& title, const QString& message) {
    // The pointer is a QPointer and turns null when the log object is destroyed, so the test
    // covers that as well as a log that was never attached.
    if (m_diagnostics)
        m_diagnostics->record(QStringLiteral("Homebrew"), QStringLiteral("OperationFailed"),
                              title + QStringLiteral(" failed: ") + message, definition(tool).displayName);
}

// brew's pieces may end inside a line: only whole lines are logged and read for activity, so a line
// split across two pieces is one log line and never a truncated activity ("installing gif").
void ToolState::heardFromHomebrew() {
    if (m_silence.isActive())
        m_silence.start();
    setHomebrewSilent(false);
}

// If "Pouring gif" arrives and then "lib\nNext", the first piece is held, the second completes
// "Pouring giflib" for the log, and "Next" is held in turn.
void ToolState::takeOutput(const QString& piece) {
    heardFromHomebrew();
    m_partialLine += piece;
    const qsizetype lastBreak = m_partialLine.lastIndexOf(u'\n');
    if (lastBreak < 0) {
        // Bounds the memory held for a line that never ends: at 16,384 characters it is logged as
        // it stands, and what follows starts a new log line.
        if (m_partialLine.size() >= longestHeldLine)
            flushOutput();
        return;
    }
    // Control sequences are stripped after the pieces are joined, so one that was split between
    // two pieces is whole again.
    const QString lines = withoutTerminalControls(m_partialLine.first(lastBreak + 1));
    m_partialLine.remove(0, lastBreak + 1);
    appendToOperationLog(lines);
    // Lines that name no activity leave the last one showing.
    if (auto activity = latestHomebrewActivity(lines))
        setLatestActivity(std::move(activity));
}

void ToolState::flushOutput() {
    if (m_partialLine.isEmpty())
        return;
    // The buffer is emptied in the same step, so the text cannot be logged twice.
    const QString rest = withoutTerminalControls(std::exchange(m_partialLine, QString()));
    appendToOperationLog(rest);
    if (auto activity = latestHomebrewActivity(rest))
        setLatestActivity(std::move(activity));
}

void ToolState::appendToOperationLog(const QString& text) {
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // Text made only of line feeds changes nothing and sends no signal.
    if (lines.isEmpty())
        return;
    m_operationLog.append(lines);
    // With 1,998 lines held and 5 added, the size is 2,003, so the 3 oldest go and the dropped
    // count grows by 3. Dropped count plus size thus stays the number of lines ever logged.
    if (m_operationLog.size() > maximumLogLines) {
        const qsizetype dropped = m_operationLog.size() - maximumLogLines;
        m_operationLog.remove(0, dropped);
        m_droppedLogLineCount += dropped;
    }
    emit operationLogChanged();
}

// Each kind of HomebrewError needs its own branch before the last line, which takes what is left
// to be a ProcessRunnerError; std::get throws if it is not.
QString ToolState::errorMessage(const HomebrewError& error) {
    if (const auto* failed = error.as<HomebrewError::CommandFailed>())
        return QStringLiteral("Homebrew reported an error (status ") + QString::number(failed->status) +
               QStringLiteral("). ") +
               leftGraphemes(withoutTerminalControls(failed->stderrText), stderrExcerptLength);
    if (error.is<HomebrewError::HomebrewUnavailable>())
        return QStringLiteral("Homebrew isn't available.");
    if (error.is<HomebrewError::OperationAlreadyRunning>())
        return QStringLiteral("Another tool operation is already running.");
    if (const auto* blocked = error.as<HomebrewError::DependentsExist>())
        return QStringLiteral("Removal is blocked: ") + blocked->formulae.join(QStringLiteral(", ")) +
               QStringLiteral(" still depend(s) on it.");
    if (const auto* missing = error.as<HomebrewError::ExecutableMissing>())
        return definition(missing->tool).displayName +
               QStringLiteral(" has no executable in Homebrew's folders.");
    if (const auto* unexpected = error.as<HomebrewError::UnexpectedOutput>())
        return unexpected->message;
    if (error.is<HomebrewError::NoAnswer>())
        return QStringLiteral("Homebrew didn't answer.");
    return runnerErrorMessage(std::get<ProcessRunnerError>(error.value));
}

// MARK: reading

ToolDisplayState ToolState::displayState(ToolID tool) const {
    // An override comes first, so an operation's progress or failure hides the status brew last
    // reported.
    if (const auto override = m_displayStates.find(tool); override != m_displayStates.end())
        return override->second;
    const auto status = m_statuses.find(tool);
    // Without Homebrew a tool still shows its own status if the system or Quorvelle supplies it;
    // any other tool shows that Homebrew is missing.
    if (!m_homebrew && !isFromSystem(tool))
        return ToolDisplayState::homebrewMissing();
    if (status == m_statuses.end())
        return ToolDisplayState::notInstalled();
    switch (status->second.state) {
    case ManagedToolState::ready:
        return ToolDisplayState::ready();
    case ManagedToolState::updateAvailable:
        return ToolDisplayState::updateAvailable();
    case ManagedToolState::notInstalled:
        break;
    }
    return ToolDisplayState::notInstalled();
}

bool ToolState::isInstalled(ToolID tool) const {
    const auto status = m_statuses.find(tool);
    // Being in the map is not enough, since brew also reports tools that are not installed.
    return status != m_statuses.end() && status->second.state != ManagedToolState::notInstalled;
}

CommandPreview::ProgramNames ToolState::programNames() const {
    CommandPreview::ProgramNames names;
    // Tools without an executable were given no command names and are left out.
    for (const auto& [tool, status] : m_statuses)
        if (!status.commandNames.isEmpty())
            names.emplace(tool, status.commandNames);
    return names;
}

std::optional<QString> ToolState::executableURL(ToolID tool) const {
    const auto status = m_statuses.find(tool);
    return status == m_statuses.end() ? std::nullopt : status->second.executableURL;
}

std::optional<ToolSource> ToolState::source(ToolID tool) const {
    if (!isInstalled(tool))
        return std::nullopt;
    // The lookup cannot throw, because isInstalled has just found the entry.
    return m_statuses.at(tool).source;
}

bool ToolState::usesSystemTools() const {
    return std::any_of(m_statuses.begin(), m_statuses.end(),
                       [](const auto& entry) { return entry.second.source != ToolSource::homebrew; });
}

bool ToolState::installsThroughSystem() const {
    // Both conditions count: with Homebrew in use this is false even on a distribution whose
    // packager is known.
    return !m_homebrew && systemPackager(m_osRelease).has_value();
}

bool ToolState::offersHomebrewInstall(ToolID tool) const {
    // A tool that is not installed has no source, and an empty optional differs from any value, so
    // it is offered as well.
    return m_homebrew && source(tool) != ToolSource::homebrew;
}

SystemInstallHint ToolState::systemInstallHint(ToolID tool) const {
    // The qualified name calls the free function; unqualified, the name would find this member
    // instead.
    return quorvelle::systemInstallHint(tool, m_osRelease);
}

// MARK: setters

void ToolState::setHomebrew(std::optional<HomebrewInstallation> homebrew) {
    // The setters here return early on an equal value, so observers hear only of real changes, and
    // they store the value before emitting, so a slot reads the new one.
    if (homebrew == m_homebrew)
        return;
    m_homebrew = std::move(homebrew);
    emit homebrewChanged();
}

void ToolState::setHomebrewChecked(bool checked) {
    if (checked == m_homebrewChecked)
        return;
    m_homebrewChecked = checked;
    emit homebrewCheckedChanged();
}

void ToolState::setOperationActive(bool active) {
    if (active == m_isOperationActive)
        return;
    m_isOperationActive = active;
    emit isOperationActiveChanged();
}

void ToolState::setHomebrewSilent(bool silent) {
    // Each piece of brew's output ends up here, so without this test a busy install would flood
    // observers with signals.
    if (silent == m_isHomebrewSilent)
        return;
    m_isHomebrewSilent = silent;
    emit isHomebrewSilentChanged();
}

void ToolState::setRefreshing(bool refreshing) {
    if (refreshing == m_isRefreshing)
        return;
    m_isRefreshing = refreshing;
    emit isRefreshingChanged();
}

void ToolState::setLastOperationError(std::optional<QString> error) {
    if (error == m_lastOperationError)
        return;
    m_lastOperationError = std::move(error);
    emit lastOperationErrorChanged();
}

void ToolState::setLatestActivity(std::optional<QString> activity) {
    if (activity == m_latestActivity)
        return;
    m_latestActivity = std::move(activity);
    emit latestActivityChanged();
}

// The operations change an override in place and always tell observers.
void ToolState::setDisplayState(ToolID tool, std::optional<ToolDisplayState> state) {
    // An empty state removes the override, and displayState falls back to the status last read.
    if (state)
        m_displayStates[tool] = std::move(*state);
    else
        m_displayStates.erase(tool);
    emit displayStatesChanged();
}

} // namespace quorvelle
