#pragma once

#include "execution/adapters/CommandPreview.h"
#include "execution/adapters/ImageMagickCapabilities.h"
#include "execution/process/ProcessRunning.h"
#include "homebrew/HomebrewManager.h"
#include "homebrew/OsRelease.h"
#include "homebrew/SystemInstallHint.h"
#include "homebrew/SystemToolSearch.h"
#include "state/StateTimings.h"
#include "state/jobs/BackgroundJobs.h"
#include "state/tools/ToolDisplayState.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvelle {

class DiagnosticsLog;

enum class ToolOperation { install, update, remove };

// The GUI thread's model of Homebrew and the ten managed tools: which brew is in use, what brew reports
// about each tool, which tools the system already has, what each tool shows, what the installed
// ImageMagick can write, and the install, update and remove operations with their log. A tool comes
// from Homebrew when its formula is installed, else from the system when the system search finds it
// (then it is ready, whether or not Homebrew is there). Every brew command, search and probe runs on a
// worker; the answers are applied here. Asynchronous calls take an optional callback that runs on the
// GUI thread once the call is over, never before the call has returned.
class ToolState : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    static constexpr qsizetype maximumLogLines = 2000;

    // The operation under way: which tool, and what is done to it.
    struct RunningOperation {
        ToolID tool = ToolID::imageMagick;
        ToolOperation operation = ToolOperation::install;
        friend bool operator==(const RunningOperation&, const RunningOperation&) = default;
    };

    // `systemSearch` is where the system's own tools are looked for; default-made it finds none. The
    // timings give the time limit of brew's queries and how long an operation may stay silent.
    explicit ToolState(std::shared_ptr<HomebrewManager> manager,
                       std::shared_ptr<ProcessRunning> runner = nullptr, SystemToolSearch systemSearch = {},
                       StateTimings timings = {}, QObject* parent = nullptr);
    ~ToolState() override;

    const std::optional<HomebrewInstallation>& homebrew() const { return m_homebrew; }
    bool homebrewChecked() const { return m_homebrewChecked; }
    const std::map<ToolID, ManagedToolStatus>& statuses() const { return m_statuses; }
    const std::map<ToolID, ToolDisplayState>& displayStates() const { return m_displayStates; }
    bool isOperationActive() const { return m_isOperationActive; }
    const std::optional<RunningOperation>& runningOperation() const { return m_runningOperation; }
    // The operation under way has printed nothing for the timings' silence limit: brew may have hung.
    // Back to false with its next output.
    bool isHomebrewSilent() const { return m_isHomebrewSilent; }
    // A look for Homebrew or a status refresh is under way. There is one at a time: a new one ends the
    // one under way, and every caller's callback follows the new one's end.
    bool isRefreshing() const { return m_isRefreshing; }
    // Why the last status refresh learned nothing from Homebrew (its query went unanswered); none
    // when it answered. The system's tools are in `statuses` either way.
    const std::optional<QString>& statusProblem() const { return m_statusProblem; }
    // The tool whose installed dependents are being asked for, while the query is under way.
    const std::optional<ToolID>& dependentsCheck() const { return m_dependentsCheck; }
    const QStringList& operationLog() const { return m_operationLog; }
    // How many of the oldest lines the log has let go of to stay within its limit, so a reader that
    // showed an earlier log can tell what was dropped and what was appended since.
    qsizetype droppedLogLineCount() const { return m_droppedLogLineCount; }
    const std::optional<QString>& lastOperationError() const { return m_lastOperationError; }
    const std::optional<QString>& latestActivity() const { return m_latestActivity; }
    const std::optional<ImageMagickCapabilities>& magickCapabilities() const { return m_magickCapabilities; }
    // True once the first status refresh after a detection or selection has been applied: from then on
    // `statuses` holds the system's tools too. Never goes back to false.
    bool toolsChecked() const { return m_toolsChecked; }
    // The distribution, read with every status refresh (changes come with statusesChanged).
    const OsRelease& osRelease() const { return m_osRelease; }
    const SystemToolSearch& systemSearch() const { return m_systemSearch; }
    // For the one query the tool setup makes itself (a tool's installed dependents).
    const std::shared_ptr<HomebrewManager>& manager() const { return m_manager; }

    // Where failed operations are recorded; none until the application attaches its history.
    void setDiagnostics(DiagnosticsLog* diagnostics);

    // Looks for Homebrew again and reads every tool's status. While no operation runs, the overrides
    // of earlier operations are dropped first.
    void refresh(Done done = {});
    // Takes a brew the user picked; `done` learns whether it was accepted. A rejected file leaves no
    // Homebrew in use until the next full refresh.
    void selectHomebrew(const QString& brewExecutable, std::function<void(bool accepted)> done = {});
    // Reads every tool's status and what the installed ImageMagick can write.
    void refreshStatuses(Done done = {});

    // One operation at a time: a call while one runs is ignored and answers false (`done` still
    // follows). When `done` runs the operation is over and the statuses have been read again.
    bool install(ToolID tool, Done done = {});
    bool update(ToolID tool, Done done = {});
    bool remove(ToolID tool, Done done = {});
    // Ends the running operation: brew and everything it started are terminated. The operation then
    // ends as stopped, which is not a failure.
    void stopOperation();
    // The formulae installed that need the tool's formula, asked of brew; `answer` gets them on the GUI
    // thread (none when brew could not tell: the removal asks again). One query at a time: asked again
    // for the same tool the query under way answers the newest caller; for another tool it is ended.
    void checkDependents(ToolID tool, std::function<void(const QStringList& dependents)> answer);

    // Appends each non-empty line of the text, keeping the newest 2,000 lines.
    void appendToOperationLog(const QString& text);
    // The one sentence the user reads for a failed operation.
    static QString errorMessage(const HomebrewError& error);

    ToolDisplayState displayState(ToolID tool) const;
    bool isInstalled(ToolID tool) const;
    std::optional<QString> executableURL(ToolID tool) const;
    // How the command preview names the programs of the tools in use, as a terminal would run them.
    CommandPreview::ProgramNames programNames() const;
    bool hasHomebrew() const { return m_homebrew.has_value(); }

    // Where the tool in use came from; none when it is not installed.
    std::optional<ToolSource> source(ToolID tool) const;
    // The tool in use is not Homebrew's: the system's, or the one that came with Quorvelle. Either is
    // updated and removed by the system's package manager, never here.
    bool isFromSystem(ToolID tool) const {
        const auto from = source(tool);
        return from == ToolSource::system || from == ToolSource::bundled;
    }
    bool isBundled(ToolID tool) const { return source(tool) == ToolSource::bundled; }
    // Some tool in use came from the system or with Quorvelle.
    bool usesSystemTools() const;
    // Without Homebrew, on a distribution whose packages are known, a missing tool is got through the
    // system's package manager (or its project's page) rather than Homebrew.
    bool installsThroughSystem() const;
    // Homebrew is found and the tool's formula is not installed, also while a system tool stands in
    // for it (its display state is then ready): Install is offered, and Homebrew's tool takes over
    // once installed.
    bool offersHomebrewInstall(ToolID tool) const;
    // How to get the tool on this system without Homebrew (the distribution's command, or the
    // project's page).
    SystemInstallHint systemInstallHint(ToolID tool) const;

signals:
    void homebrewChanged();
    void homebrewCheckedChanged();
    void statusesChanged();
    void displayStatesChanged();
    void isOperationActiveChanged();
    void isHomebrewSilentChanged();
    void isRefreshingChanged();
    void dependentsCheckChanged();
    void operationLogChanged();
    void lastOperationErrorChanged();
    void latestActivityChanged();
    void magickCapabilitiesChanged();
    void toolsCheckedChanged();

private:
    // What one status refresh learned; applied as a whole.
    struct StatusSnapshot {
        std::map<ToolID, ManagedToolStatus> statuses;
        std::optional<ImageMagickCapabilities> magickCapabilities;
        OsRelease osRelease;
        std::optional<QString> problem; // brew's status query went unanswered
    };
    // On a worker: brew's answer for every tool when Homebrew is there, the system's tools for those it
    // has not installed, then the ImageMagick in use, probed.
    static StatusSnapshot readStatuses(HomebrewManager* manager,
                                       const std::shared_ptr<ProcessRunning>& runner,
                                       const SystemToolSearch& search, std::stop_token stop);
    static std::optional<ImageMagickCapabilities>
    probeImageMagick(ProcessRunning& runner, const QString& executable, std::stop_token stop);

    bool runOperation(ToolID tool, ToolOperation operation, Done done);
    void finishOperation(ToolID tool, ToolOperation operation,
                         const HomebrewEventStream::Completion& completion, bool stopped, Done done);
    void takeOutput(const QString& piece);
    void flushOutput();
    void recordFailure(ToolID tool, const QString& title, const QString& message);

    // Status answers apply in the order their refreshes started; an older one arriving late is dropped.
    quint64 beginStatusRefresh() { return ++m_statusRefreshesStarted; }
    // Ends the refresh under way (its callbacks wait for the one that replaces it) and takes the caller's.
    void replaceStatusRefresh(Done done);
    void statusRefreshEnded();
    void detectAndReadStatuses(Done done);
    void heardFromHomebrew();
    void applyStatuses(quint64 generation, StatusSnapshot snapshot);
    void later(Done done);

    void setHomebrew(std::optional<HomebrewInstallation> homebrew);
    void setHomebrewChecked(bool checked);
    void setOperationActive(bool active);
    void setHomebrewSilent(bool silent);
    void setRefreshing(bool refreshing);
    void setLastOperationError(std::optional<QString> error);
    void setLatestActivity(std::optional<QString> activity);
    void setDisplayState(ToolID tool, std::optional<ToolDisplayState> state);

    const std::shared_ptr<HomebrewManager> m_manager;
    const std::shared_ptr<ProcessRunning> m_runner;
    const SystemToolSearch m_systemSearch;
    QPointer<DiagnosticsLog> m_diagnostics;

    std::optional<HomebrewInstallation> m_homebrew;
    bool m_homebrewChecked = false;
    std::map<ToolID, ManagedToolStatus> m_statuses;
    std::map<ToolID, ToolDisplayState> m_displayStates;
    bool m_isOperationActive = false;
    std::optional<RunningOperation> m_runningOperation;
    bool m_isHomebrewSilent = false;
    QTimer m_silence; // runs while an operation does, restarted by each piece of its output
    bool m_isRefreshing = false;
    std::optional<QString> m_statusProblem;
    JobHandle m_statusJob;
    bool m_statusJobDetects = false; // the refresh under way looks for Homebrew first
    std::vector<Done> m_statusWaiters;
    std::optional<ToolID> m_dependentsCheck;
    std::function<void(const QStringList&)> m_dependentsAnswer;
    JobHandle m_dependentsJob;
    QStringList m_operationLog;
    qsizetype m_droppedLogLineCount = 0;
    std::optional<QString> m_lastOperationError;
    std::optional<QString> m_latestActivity;
    std::optional<ImageMagickCapabilities> m_magickCapabilities;
    bool m_toolsChecked = false;
    OsRelease m_osRelease;

    quint64 m_statusRefreshesStarted = 0;
    quint64 m_appliedStatusRefresh = 0;
    QString m_partialLine; // brew output after the last line feed, until the rest of the line arrives
    JobHandle m_operationJob;

    BackgroundJobs m_jobs{this}; // last: destroyed first, so no worker outlives the fields above
};

} // namespace quorvelle
