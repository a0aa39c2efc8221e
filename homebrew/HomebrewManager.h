#pragma once

#include "core/services/UserDefaults.h"
#include "execution/process/ProcessRunning.h"
#include "execution/process/ToolCatalog.h"
#include "homebrew/HomebrewError.h"
#include "homebrew/HomebrewEvent.h"
#include "homebrew/HomebrewEventStream.h"
#include "homebrew/HomebrewInstallation.h"
#include "homebrew/ManagedToolStatus.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace quorvelle {

// The exact environment of every brew process: PATH starts with the folder holding brew.
std::map<QString, QString> brewEnvironment(const QString& brewExecutable);

// What a formula operation asks brew to do with a tool's formula.
enum class FormulaVerb { install, upgrade, uninstall };

// brew's arguments for a formula operation: the verb, "--formula" and the tool's formula. The manager
// runs exactly these, and the confirmations show them.
QStringList formulaOperationArguments(FormulaVerb verb, ToolID tool);
// brew's arguments for the installed formulae that use the tool's formula.
QStringList installedDependentsArguments(ToolID tool);

// The only place that runs brew. Its fields sit under a mutex that is never held while brew runs, so
// status refreshes and dependents queries go on during a formula operation; formula operations exclude
// each other through the operationActive flag. Every call blocks its caller and takes a stop token:
// call it off the GUI thread. Made with create() because formula operations keep it alive.
class HomebrewManager : public std::enable_shared_from_this<HomebrewManager> {
public:
    using FileExists = std::function<bool(const QString& path)>;
    using Operation = std::unique_ptr<HomebrewEventStream>;

    static inline const QString selectedBrewPathKey =
        QStringLiteral("com.harvik.quorvelle.selectedBrewPath.v1");

    // The platform's standard places of brew, in the order they are tried.
    static std::vector<QString> defaultStandardCandidates();
    // True for a file the current user may execute.
    static bool isExecutableFile(const QString& path);

    static std::shared_ptr<HomebrewManager>
    create(std::shared_ptr<ProcessRunning> runner, std::shared_ptr<UserDefaults> defaults,
           std::vector<QString> standardCandidates = defaultStandardCandidates(),
           FileExists fileExists = &HomebrewManager::isExecutableFile);

    std::optional<HomebrewInstallation> installation() const;
    bool operationActive() const;

    static constexpr std::chrono::milliseconds defaultQueryTimeLimit{30000};
    // How long a query (--version, info, --prefix, uses) may take before brew is ended and the query
    // fails with noAnswer. Formula operations have no limit: an install may take long.
    void setQueryTimeLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds queryTimeLimit() const;

    // The saved choice first, then the standard places; stores and returns the first that verifies.
    std::optional<HomebrewInstallation> detectHomebrew(std::stop_token stop = {});
    // Verifies a brew the user picked; on success saves its path and stores it, else changes nothing.
    std::optional<HomebrewInstallation> selectHomebrew(const QString& brewExecutable,
                                                       std::stop_token stop = {});
    // Asks `brew --version`; never fails and never changes the manager.
    std::optional<HomebrewInstallation> verifyHomebrew(const QString& brewExecutable,
                                                       std::stop_token stop = {}) const;

    // One `brew info --json=v2` for all the tools; one status per requested tool.
    std::expected<std::map<ToolID, ManagedToolStatus>, HomebrewError>
    refreshToolStatuses(const std::set<ToolID>& tools, std::stop_token stop = {});
    // The tool's main executable in the prefix's bin folder, else under `brew --prefix <formula>`.
    std::optional<QString> resolveToolExecutable(const ToolDefinition& entry,
                                                 const HomebrewInstallation& installation,
                                                 std::stop_token stop = {});

    // Formula operations: each returns at once; the work runs on a thread of the stream's own.
    Operation install(ToolID tool);
    Operation upgrade(ToolID tool);
    // Refused with dependentsExist while installed formulae still need the formula.
    Operation uninstall(ToolID tool);
    // The installed formulae that depend on the tool's formula.
    std::expected<QStringList, HomebrewError> installedDependents(ToolID tool, std::stop_token stop = {});

    // Runs brew and collects its output; a status other than 0 is commandFailed.
    std::expected<ProcessResult, HomebrewError> runBrew(const QStringList& arguments,
                                                        const HomebrewInstallation& installation,
                                                        std::stop_token stop = {}) const;
    // runBrew within the query time limit; brew still running then is ended, and the answer is noAnswer.
    std::expected<ProcessResult, HomebrewError> runQuery(const QStringList& arguments,
                                                         const HomebrewInstallation& installation,
                                                         std::stop_token stop = {}) const;
    // Runs brew and hands every piece of its output to the continuation while it runs.
    std::expected<void, HomebrewError> runBrewStreaming(const QStringList& arguments,
                                                        const HomebrewInstallation& installation,
                                                        const HomebrewEventStream::Continuation& continuation,
                                                        std::stop_token stop = {});

    HomebrewManager(const HomebrewManager&) = delete;
    HomebrewManager& operator=(const HomebrewManager&) = delete;

private:
    HomebrewManager(std::shared_ptr<ProcessRunning> runner, std::shared_ptr<UserDefaults> defaults,
                    std::vector<QString> standardCandidates, FileExists fileExists);

    Operation makeBrewOperationStream(QStringList arguments);
    Operation makeUninstallStream(ToolID tool);
    // Checks and claims operationActive in one step; the installation to use, or why not.
    std::expected<HomebrewInstallation, HomebrewError> beginOperation();
    void endOperation();
    ToolInvocation brewInvocation(const HomebrewInstallation& installation,
                                  const QStringList& arguments) const;

    const std::shared_ptr<ProcessRunning> m_runner;
    const std::shared_ptr<UserDefaults> m_defaults;
    const std::vector<QString> m_standardCandidates;
    const FileExists m_fileExists;

    mutable std::mutex m_mutex; // guards the three fields below; never held while brew runs
    std::optional<HomebrewInstallation> m_installation;
    bool m_operationActive = false;
    std::chrono::milliseconds m_queryTimeLimit = defaultQueryTimeLimit;
};

} // namespace quorvelle
