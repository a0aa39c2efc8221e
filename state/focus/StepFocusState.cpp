/*
 * Holds one hovered focus and a single-shot timer that delays its clearing after a file row is
 * left. A new hover stops the timer, and setHovered signals only a real change.
 */
#include "state/focus/StepFocusState.h"

namespace quorvelle {

StepFocusState::StepFocusState(StateTimings timings, QObject* parent) : QObject(parent) {
    m_clear.setSingleShot(true);
    m_clear.setTimerType(Qt::PreciseTimer);
    m_clear.setInterval(timings.hoverGrace);
    connect(&m_clear, &QTimer::timeout, this, [this] {
        if (m_hovered == m_leaving)
            setHovered(std::nullopt);
        m_leaving.reset();
    });
}

void StepFocusState::setHover(const StepFocus& focus, bool entered) {
    m_clear.stop();
    if (entered)
        return setHovered(focus);
    // A late leave is ignored: after entering B, leaving A does not match and B stays.
    if (m_hovered == focus) {
        m_leaving = focus;
        m_clear.start();
    }
}

void StepFocusState::hoverStep(const std::optional<QUuid>& stepID) {
    if (stepID) {
        m_clear.stop();
        return setHovered(StepFocus::step(*stepID));
    }
    // A file focus is left to its own timer.
    if (m_hovered && m_hovered->is<StepFocus::Step>()) {
        m_clear.stop();
        setHovered(std::nullopt);
    }
}

void StepFocusState::setHovered(std::optional<StepFocus> focus) {
    if (focus == m_hovered)
        return;
    m_hovered = std::move(focus);
    Q_EMIT hoveredChanged();
}

} // namespace quorvelle
