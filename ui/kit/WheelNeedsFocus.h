#pragma once

class QWidget;

namespace quorvelle::ui {

// Pickers, sliders and number fields in a scrolling view take the wheel only while they have keyboard
// focus (clicked or tabbed into); otherwise the wheel goes on to the view behind them and scrolls it,
// so scrolling past a control never changes a setting unseen.
void takeWheelOnlyWithFocus(QWidget& control);

// The same for every picker, slider and number field inside `content`.
void takeWheelOnlyWithFocusWithin(QWidget& content);

} // namespace quorvelle::ui
