#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace quorvelle::ui {

// An alert: its title as the text, its message as the informative text, both plain, no icon.
QMessageBox* makeAlert(const QString& objectName, const QString& title, const QString& message,
                       QWidget* parent);

// Adds a button with its role and object name; the action runs before the alert closes (and so before
// the field that drives it is written back).
QPushButton* addAlertButton(QMessageBox& alert, const QString& text, QMessageBox::ButtonRole role,
                            const QString& objectName, std::function<void()> action = {});

} // namespace quorvelle::ui
