#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace quorvelle::ui {

// How many average characters an alert's message line holds before it wraps.
inline constexpr int alertLineCharacters = 50;

// An alert: its title as the text, its message as the informative text, both plain, no icon. The
// message wraps at about alertLineCharacters.
QMessageBox* makeAlert(const QString& objectName, const QString& title, const QString& message,
                       QWidget* parent);

// Replaces an alert's message, keeping its readable line.
void setAlertMessage(QMessageBox& alert, const QString& message);

// Adds a button with its role and object name; the action runs before the alert closes (and so before
// the field that drives it is written back).
QPushButton* addAlertButton(QMessageBox& alert, const QString& text, QMessageBox::ButtonRole role,
                            const QString& objectName, std::function<void()> action = {});

} // namespace quorvelle::ui
