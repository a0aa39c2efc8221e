/*
 * Works out where a dragged step would land, how the blocks shift meanwhile and how far the list
 * scrolls, all from the arguments and without stored state. insertion() turns the pointer into a
 * gap, landingIndex() turns the gap into a final index, and displayedIndex() and rowOffset()
 * derive each block's shift from that. dropMove() passes on the gap itself, not the landing index.
 */
#include "ui/steps/StepReorder.h"

#include <algorithm>

namespace quorvelle::ui::StepReorder {

std::optional<int> indexOf(const Order& order, const QUuid& id) {
    const auto found = std::find(order.begin(), order.end(), id);
    if (found == order.end())
        return std::nullopt;
    return static_cast<int>(found - order.begin());
}

std::optional<QUuid> stepAt(const Order& order, const Frames& frames, const QPointF& point) {
    for (const QUuid& id : order)
        if (const auto frame = frames.constFind(id); frame != frames.constEnd() && frame->contains(point))
            return id;
    return std::nullopt;
}

int insertion(const Order& order, const Frames& frames, double pointerY) {
    int count = 0;
    for (const QUuid& id : order) {
        const auto frame = frames.constFind(id);
        if (frame != frames.constEnd() && frame->center().y() < pointerY)
            ++count;
    }
    return count;
}

std::optional<int> landingIndex(const Order& order, const StepDrag& drag) {
    const std::optional<int> source = indexOf(order, drag.id);
    if (!source)
        return std::nullopt;
    // Taking the step out closes its place, so gaps after it count one less: step 1 dropped into
    // gap 3 lands at 2, while step 3 dropped into gap 1 lands at 1.
    return *source < drag.insertion ? drag.insertion - 1 : drag.insertion;
}

bool changesLanding(const Order& order, const std::optional<StepDrag>& before, const StepDrag& after) {
    const std::optional<int> old = before ? landingIndex(order, *before) : std::nullopt;
    return old != landingIndex(order, after);
}

int displayedIndex(const Order& order, const std::optional<StepDrag>& drag, int index) {
    if (!drag)
        return index;
    const std::optional<int> source = indexOf(order, drag->id);
    if (!source)
        return index;
    // Never none here: the id was found in the same order just above.
    const int landing = *landingIndex(order, *drag);
    if (index == *source)
        return landing;
    // With step 1 landing at 3, steps 2 and 3 are shown at 1 and 2, and step 0 stays.
    if (*source < index && landing >= index)
        return index - 1;
    if (*source > index && landing <= index)
        return index + 1;
    return index;
}

double rowOffset(const Order& order, const Frames& frames, const std::optional<StepDrag>& drag,
                 const QUuid& id) {
    if (!drag)
        return 0.0;
    const auto dragged = frames.constFind(drag->id);
    const std::optional<int> index = indexOf(order, id);
    if (dragged == frames.constEnd() || !index)
        return 0.0;
    if (id == drag->id) {
        // The dragged step is in the list here, so its own frame is among those searched.
        double bottom = dragged->bottom();
        for (const QUuid& step : order)
            if (const auto frame = frames.constFind(step); frame != frames.constEnd())
                bottom = std::max(bottom, frame->bottom());
        // For three frames 40 high, the middle one can shift from -40 to 40, so a translation of
        // 100 gives 40.
        return std::min(std::max(drag->translation, -dragged->top()), bottom - dragged->bottom());
    }
    return (displayedIndex(order, drag, *index) - *index) * dragged->height();
}

bool showsSeparator(const Order& order, const std::optional<StepDrag>& drag, const QUuid& id) {
    if (drag && drag->id == id)
        return false;
    const std::optional<int> index = indexOf(order, id);
    return index && displayedIndex(order, drag, *index) != 0;
}

std::optional<Move> dropMove(const Order& order, const std::optional<StepDrag>& drag) {
    if (!drag)
        return std::nullopt;
    const std::optional<int> source = indexOf(order, drag->id);
    // The gaps on both sides of a step leave it in place: for step 2 these are gaps 2 and 3.
    if (!source || drag->insertion == *source || drag->insertion == *source + 1)
        return std::nullopt;
    return Move{*source, drag->insertion};
}

double autoscrollDelta(double y, double visibleHeight) {
    // The negated test also catches NaN; a height of zero would make the band zero and divide by
    // it below.
    if (!(visibleHeight > 0.0))
        return 0.0;
    const double band = std::min(visibleHeight * 0.25, 36.0);
    // At a height of 200 the band is 36: y = 18 gives -3, and y = -36 or less gives -12.
    if (y < band)
        return -6.0 * std::min(2.0, (band - y) / band);
    if (y > visibleHeight - band)
        return 6.0 * std::min(2.0, (y - (visibleHeight - band)) / band);
    return 0.0;
}

ScrollStep autoscrollStep(double pointerY, double current, double visibleHeight, double contentHeight) {
    const double maxOffset = std::max(0.0, contentHeight - visibleHeight);
    // pointerY is in content coordinates, so subtracting the scroll position gives the distance
    // from the visible top.
    double target = current + autoscrollDelta(pointerY - current, visibleHeight);
    if (target <= 0.0)
        target = 0.0;
    if (target > maxOffset)
        target = maxOffset;
    // Measured after clamping: from 2 with a delta of -6 the target is 0 and applied is -2, and at
    // either end it becomes 0.
    return {target, target - current};
}

} // namespace quorvelle::ui::StepReorder
