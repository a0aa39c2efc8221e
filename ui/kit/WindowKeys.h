#pragma once

class QWidget;

namespace quorvelle::ui {

// How a window of the program other than a main window closes from the keyboard: with Ctrl+W, and with
// Escape once nothing inside it has taken the key.
void closeWithKeys(QWidget& window);

} // namespace quorvelle::ui
