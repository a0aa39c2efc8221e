#pragma once

#include <QRect>
#include <QSize>

namespace quorvelle::ui {

// Where the Library's popup of `size` opens for the button at `button` (both in screen coordinates) on
// a screen whose free area is `available`: centred under the button when it fits there, else above
// it when it fits there, else moved up until its bottom is on the screen. Sideways it stays within the
// screen; a popup taller or wider than the screen keeps its top or left edge on it.
QRect libraryPopupFrame(const QRect& button, QSize size, const QRect& available);

} // namespace quorvelle::ui
