#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace quorvelle::ui {

// Shown on the first launch after a run that never finished; its one button has no action of its own.
QMessageBox* makeInterruptedRunNotice(QWidget* parent);

// A Recipe operation that failed anywhere in the program; the message is shown as it is.
QMessageBox* makeRecipeErrorAlert(const QString& message, QWidget* parent);

} // namespace quorvelle::ui
