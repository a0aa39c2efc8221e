#pragma once

#include <QHash>
#include <QRectF>
#include <QUuid>
#include <optional>
#include <vector>

namespace quorvelle::ui {

// A step block being dragged. Positions are in the step list's own coordinates (the content of its
// scroll area), y growing downwards.
struct StepDrag {
    QUuid id;
    int insertion = 0;        // the gap the step would be dropped into, 0…n, counted before the move
    double translation = 0.0; // how far the pointer moved since the drag began
    double pointerY = 0.0;

    friend bool operator==(const StepDrag&, const StepDrag&) = default;
};

// The geometry of reordering: where a dragged step would land, where every block is shown meanwhile,
// and how fast the list scrolls near its edges. Pure functions of the step order, the blocks' laid-out
// frames (not moved by the drag) and the drag.
namespace StepReorder {

using Order = std::vector<QUuid>;
using Frames = QHash<QUuid, QRectF>;

std::optional<int> indexOf(const Order& order, const QUuid& id);

// The step under a point: the first, in list order, whose frame holds it; none over a gap or before
// the blocks are laid out.
std::optional<QUuid> stepAt(const Order& order, const Frames& frames, const QPointF& point);

// How many steps with a known frame have their middle strictly above the pointer.
int insertion(const Order& order, const Frames& frames, double pointerY);

// The index the dragged step has after the drop; none when it is no longer in the list.
std::optional<int> landingIndex(const Order& order, const StepDrag& drag);

// Whether moving from one drag value to the next changes where the step lands, so the other blocks
// slide (animated) instead of only the dragged one following the pointer.
bool changesLanding(const Order& order, const std::optional<StepDrag>& before, const StepDrag& after);

// The position at which the block of pipeline index `index` is shown.
int displayedIndex(const Order& order, const std::optional<StepDrag>& drag, int index);

// The vertical offset of a block from its laid-out frame: the dragged block follows the pointer
// within the list's extent; the others make room by the dragged block's height.
double rowOffset(const Order& order, const Frames& frames, const std::optional<StepDrag>& drag,
                 const QUuid& id);

// The divider over a block's top edge: every block but the one shown first, and never the dragged one.
bool showsSeparator(const Order& order, const std::optional<StepDrag>& drag, const QUuid& id);

// The list move a drop asks for: the step's index and the destination offset (counted before the
// move); none when the step would stay where it is or is gone.
struct Move {
    int source = 0;
    int destination = 0;
    friend bool operator==(const Move&, const Move&) = default;
};
std::optional<Move> dropMove(const Order& order, const std::optional<StepDrag>& drag);

// Scroll amount for one autoscroll tick: the pointer's distance from the visible top and the visible
// height. Within a band of a quarter of the height (at most 36) the speed grows from 0 to 6 at the
// edge and on to 12 a band beyond it; negative scrolls up.
double autoscrollDelta(double y, double visibleHeight);

// One tick over a scroll position `current` (0 at the top) of content `contentHeight` high: the clamped
// new position and how far that is from the current one.
struct ScrollStep {
    double target = 0.0;
    double applied = 0.0;
    friend bool operator==(const ScrollStep&, const ScrollStep&) = default;
};
ScrollStep autoscrollStep(double pointerY, double current, double visibleHeight, double contentHeight);

} // namespace StepReorder

} // namespace quorvelle::ui
