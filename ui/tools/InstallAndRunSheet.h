#pragma once

#include "state/tools/ToolInstallRequest.h"

#include <QDialog>
#include <functional>

class QLabel;

namespace quorvelle {
class AppSettings;
}

namespace quorvelle::ui {

// What the sheet's choices lead to; the sheet installs nothing itself.
struct InstallAndRunActions {
    // Takes the request: clears it (which closes the sheet), installs the tools and then runs.
    std::function<void(const ToolInstallRequest&)> installAndRun;
    // Raises the Tool Setup sheet; called once this sheet has gone.
    std::function<void()> showToolSetup;
};

// Asked when a run misses only tools: names them and the steps that need them, repeats the plan's
// warnings, shows the brew command lines when "Show Commands" is on, and offers Tool Details…,
// Cancel and Install and Run.
class InstallAndRunSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallAndRunSheet)

public:
    static constexpr int fixedWidth = 430;

    InstallAndRunSheet(ToolInstallRequest request, AppSettings& settings, InstallAndRunActions actions,
                       QWidget* parent = nullptr);

    const ToolInstallRequest& request() const { return m_request; }

private:
    void refreshCommands();

    const ToolInstallRequest m_request;
    AppSettings& m_settings;
    InstallAndRunActions m_actions;
    bool m_opensToolDetails = false;
    QLabel* m_commands;
};

} // namespace quorvelle::ui
