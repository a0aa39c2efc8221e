#pragma once

#include "state/tools/ToolInstallRequest.h"

#include <QDialog>

class QLabel;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// Asked when a run misses only tools: names them and the steps that need them, repeats the plan's
// warnings, shows the brew command lines when "Show Commands" is on, and offers Tool Details…,
// Cancel and Install and Run. It installs nothing itself: Install and Run hands the request to the
// AppState, which clears it (closing the sheet), installs the tools and then runs.
class InstallAndRunSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallAndRunSheet)

public:
    static constexpr int fixedWidth = 430;

    InstallAndRunSheet(ToolInstallRequest request, AppState& appState, QWidget* parent = nullptr);

    const ToolInstallRequest& request() const { return m_request; }

private:
    void refreshCommands();

    const ToolInstallRequest m_request;
    AppState& m_appState;
    bool m_opensToolDetails = false;
    QLabel* m_commands;
};

} // namespace quorvelle::ui
