#pragma once

#include "execution/engine/RunFileState.h"

#include <QString>
#include <QUuid>
#include <functional>

namespace quorvelle {

// One report of a run in progress. The file id is the id of the planned file's input.
struct ExecutionEvent {
    enum class Kind { fileState, fileProgress, log };

    Kind kind = Kind::log;
    QUuid fileID;        // fileState, fileProgress
    RunFileState state;  // fileState
    double fraction = 0; // fileProgress, 0 to 1
    QString line;        // log

    friend bool operator==(const ExecutionEvent&, const ExecutionEvent&) = default;

    static ExecutionEvent fileStateChanged(const QUuid& fileID, RunFileState state) {
        return {Kind::fileState, fileID, std::move(state), 0, {}};
    }
    static ExecutionEvent fileProgress(const QUuid& fileID, double fraction) {
        return {Kind::fileProgress, fileID, {}, fraction, {}};
    }
    static ExecutionEvent log(QString line) { return {Kind::log, {}, {}, 0, std::move(line)}; }
};

// Receives a run's events; called from several threads at once.
using ExecutionEventHandler = std::function<void(const ExecutionEvent&)>;

} // namespace quorvelle
