#pragma once

#include "core/plan/ExecutionPlan.h"
#include "state/run/RunReadiness.h"
#include "state/tools/ToolInstallFlow.h"

#include <QString>
#include <optional>

namespace quorvelle::ui {

// The one row the bottom bar shows, by the first rule that holds.
enum class BottomBarRow { running, installing, adding, results, idle };

struct BottomBarPhases {
    bool running = false;    // a run is under way
    bool installing = false; // missing tools are being installed
    int activeIngests = 0;   // files still being added
    bool finished = false;   // a run's results are on show
};

BottomBarRow bottomBarRow(const BottomBarPhases& phases);

// The Run button: its title, whether it can be pressed, and its tooltip.
struct RunButton {
    QString title;
    bool enabled = false;
    QString toolTip;

    friend bool operator==(const RunButton&, const RunButton&) = default;
};

RunButton runButton(const std::optional<RunBlocker>& blocker);

// The counts of the plan followed by the ending ("3 files ready · 1 warning · results go to …"), or
// the empty queue's sentence; `leftOut` counts the files of added folders that could not be opened.
QString statusLine(const ExecutionPlan& plan, bool queueIsEmpty, const QString& ending,
                   qsizetype leftOut = 0);

// What the idle row says beside the Run button.
struct IdleStatus {
    enum class Symbol { none, shippingBox, warning };
    enum class Action { none, setUpTools, details }; // "Set Up Tools…", "Details…"

    Symbol symbol = Symbol::none;
    QString text;
    QString toolTip;
    Action action = Action::none;
    // Said instead of `text` where that would be cut: the missing tools' names and where to read on.
    QString shorterText;

    friend bool operator==(const IdleStatus&, const IdleStatus&) = default;
};

IdleStatus idleStatus(const std::optional<RunBlocker>& blocker, const ExecutionPlan& plan, bool queueIsEmpty,
                      const ToolInstallFlow::Phase& install, qsizetype leftOut = 0);

// "Installing <name>…", or with its place among several tools "Installing <name> (2 of 3)…".
QString installingTitle(ToolID tool, int position, int count);

// "<done> of <total>" beside a run's progress bar.
QString runProgressText(int done, int total);

} // namespace quorvelle::ui
