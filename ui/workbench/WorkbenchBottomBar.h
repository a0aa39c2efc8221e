#pragma once

#include "ui/kit/UiServices.h"
#include "ui/workbench/BottomBarTexts.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quorvelle {
class AppState;
class ChangeTracker;
} // namespace quorvelle

namespace quorvelle::ui {

class RunResultsRow;
class StyledTextLabel;

// The strip under the file list: the add button and the one row that says what the batch is doing,
// with the action that fits it: the queue's status and Run, adding files with Stop Adding, a run's
// progress with Stop, an install's progress with Details and Stop, or the run's results.
class WorkbenchBottomBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkbenchBottomBar)

public:
    WorkbenchBottomBar(AppState& appState, UiServices services, QWidget* parent = nullptr);
    ~WorkbenchBottomBar() override;

    BottomBarRow row() const { return m_row; }
    // The install row's variant: compact drops the reassurance (and, while stopping, the activity).
    bool installRowIsCompact() const { return m_installCompact; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeIdleRow();
    QWidget* makeAddingRow();
    QWidget* makeRunningRow();
    QWidget* makeInstallingRow();
    void refresh();
    void refreshIdle();
    void refreshRunning();
    void refreshInstalling();
    void fitInstallingRow();

    AppState& m_appState;
    UiServices m_services;
    BottomBarRow m_row = BottomBarRow::idle;
    bool m_installCompact = false;
    QToolButton* m_add;
    QStackedWidget* m_rows;
    // idle
    QLabel* m_idleSymbol;
    StyledTextLabel* m_idleText;
    QPushButton* m_idleAction;
    QPushButton* m_run;
    QString m_loggedBlocker; // the reason the log last gave for a run that can't start
    // running
    QProgressBar* m_runProgress;
    QLabel* m_runCount;
    QPushButton* m_stopRun;
    QLabel* m_stopping;
    // installing
    QWidget* m_installingRow;
    QProgressBar* m_installProgress;
    QLabel* m_installTitle;
    StyledTextLabel* m_installActivity;
    QLabel* m_installNote;
    QLabel* m_installStopping;
    QPushButton* m_installDetails;
    QPushButton* m_stopInstall;
    RunResultsRow* m_results;
    ChangeTracker* m_tracker;
};

} // namespace quorvelle::ui
