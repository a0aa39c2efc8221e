#pragma once

class QWidget;

namespace quorvelle::ui {

// How a window of the program other than a main window closes from the keyboard: every one with Ctrl+W;
// a dialog (a window sized to its content) also with Escape, once nothing inside it has taken the key.
enum class WindowKind { window, dialog };
void closeWithKeys(QWidget& window, WindowKind kind);

} // namespace quorvelle::ui
