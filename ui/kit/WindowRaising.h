#pragma once

class QWidget;

namespace quorvelle::ui {

// Shows the window in front with the keyboard: a minimized one comes back as it was before, so a
// maximized or full-screen window stays so.
void raiseWindow(QWidget& window);

} // namespace quorvelle::ui
