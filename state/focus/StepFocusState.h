#pragma once

#include "core/plan/StepFocus.h"
#include "state/StateTimings.h"

#include <QObject>
#include <QTimer>
#include <optional>

namespace quorvelle {

// What the pointer rests on, shared by the file list and the step blocks for their cross-highlight.
// A file focus outlives the pointer by a short grace period, so moving between rows never flickers
// through "nothing"; a step focus ends as soon as the pointer leaves the step list.
class StepFocusState : public QObject {
    Q_OBJECT
public:
    explicit StepFocusState(StateTimings timings = {}, QObject* parent = nullptr);

    const std::optional<StepFocus>& hovered() const { return m_hovered; }

    // A file row's pointer entered (true) or left (false).
    void setHover(const StepFocus& focus, bool entered);
    // The step under the pointer, or none when the pointer left the step list.
    void hoverStep(const std::optional<QUuid>& stepID);

Q_SIGNALS:
    void hoveredChanged();

private:
    void setHovered(std::optional<StepFocus> focus);

    std::optional<StepFocus> m_hovered;
    std::optional<StepFocus> m_leaving; // the focus the pending clear drops, if still hovered
    QTimer m_clear;
};

} // namespace quorvelle
