/*
 * Works out where a popup goes beside a button, choosing its left and top edges separately and
 * returning the size unchanged.
 */
#include "ui/library/LibraryPopupPlacement.h"

#include <algorithm>

namespace quorvelle::ui {

QRect libraryPopupFrame(const QRect& button, QSize size, const QRect& available) {
    const int left = std::clamp(button.left() + button.width() / 2 - size.width() / 2, available.left(),
                                std::max(available.left(), available.right() - size.width() + 1));
    // QRect::bottom() is the last row inside, so a button at top 100 and 20 high ends at 119 and
    // below is 120.
    const int below = button.bottom() + 1;
    const int above = button.top() - size.height();
    int top = std::max(available.top(), available.bottom() + 1 - size.height());
    if (below + size.height() - 1 <= available.bottom())
        top = below;
    else if (above >= available.top())
        top = above;
    return {QPoint(left, top), size};
}

} // namespace quorvelle::ui
