#pragma once

namespace quorvelle::ui {

class CompareCanvas;

// How assistive technology reads the comparison: the canvas as a slider over the divider's position
// (its corner labels hidden, the zoom control its one child), each footer column as one text. Safe
// to call more than once.
void installCompareAccessibility();

// Tells assistive technology that the divider moved.
void notifyCompareCanvasValue(CompareCanvas& canvas);

} // namespace quorvelle::ui
