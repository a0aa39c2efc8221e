#pragma once

#include <vector>

class QPainter;
class QRectF;
class QScrollArea;
class QWidget;

namespace quorvelle::ui {

// Widgets made after their window was built join the end of its focus chain, so Tab would reach them
// only after every other control. This puts the Tab stops inside `parts`, part by part and each part's
// own in their present order, right after the last Tab stop that comes before `region` in the chain.
// `region` holds the parts and keeps its own place in the chain.
void placeInFocusChain(QWidget& region, const std::vector<QWidget*>& parts);

// Scrolls the area so that a control inside it that takes the focus, by Tab or otherwise, is shown.
// A scroll area does so itself only for Tab presses that start inside it.
void keepFocusInView(QScrollArea& area);

// The ring a control that draws itself shows while it has the keyboard focus: the accent colour,
// two pixels wide, just inside `frame`.
void drawFocusRing(QPainter& painter, const QWidget& control, const QRectF& frame, double radius);

} // namespace quorvelle::ui
