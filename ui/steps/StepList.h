#pragma once

#include "ui/kit/UiServices.h"
#include "ui/steps/StepReorder.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>
#include <optional>

class QScrollArea;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class StepBlock;

// The steps of the pipeline, one block each, in a scroll area. It places the blocks itself: every
// block has a laid-out frame (its place in the stack, recorded for hovering and dragging), and while
// a block is dragged the blocks are shown at their frames moved by the reorder geometry's offsets.
// Dragging near the visible edges scrolls the list; the drop is one move of the step list state.
class StepList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepList)

public:
    static constexpr int autoscrollIntervalMs = 16;

    StepList(AppState& appState, UiServices services, QScrollArea& scrollArea, QWidget* parent = nullptr);
    ~StepList() override;

    // The block of a step, or null.
    StepBlock* block(const QUuid& id) const;
    std::vector<StepBlock*> blocks() const; // in pipeline order
    const StepReorder::Frames& stepFrames() const { return m_frames; }
    const std::optional<StepDrag>& drag() const { return m_drag; }

    // The drag operations the blocks call; public so the gestures' effects can be driven directly.
    void dragChanged(const QUuid& id, double pointerY, double translation);
    void dragEnded();
    void moveByOffset(const QUuid& id, int offset);
    // One autoscroll step (the timer's tick while a drag exists).
    void autoscrollTick();
    // Pointer tracking over the list; none when it left.
    void hoverChanged(std::optional<QPointF> point);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    StepReorder::Order order() const;
    bool isLocked() const;
    void rebuild();
    void layOut();
    void orderFocusChainLater();
    void place(bool animated);
    void setDrag(std::optional<StepDrag> drag, bool animated);

    AppState& m_appState;
    UiServices m_services;
    QScrollArea& m_scrollArea;
    std::map<QUuid, StepBlock*> m_blocks;
    StepReorder::Frames m_frames;
    std::optional<StepDrag> m_drag;
    int m_contentHeight = 0;
    bool m_animateNextLayout = false;
    bool m_focusChainPending = false;
    // The scroll position the autoscroll works with, finer than the scroll bar's whole points.
    double m_scrollPosition = 0.0;
    // Where the pointer is over the list, on the screen; none while it is elsewhere. A scroll moves the
    // list under a pointer that stays, and the hover follows what is under it then.
    std::optional<QPointF> m_pointer;
    QTimer m_autoscroll;
};

} // namespace quorvelle::ui
