#pragma once

#include "ui/mainwindow/RecipeSwitchTexts.h"

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace quorvelle::ui {

// What the switch question's three buttons do; each runs before the dialog closes.
struct RecipeSwitchAnswers {
    std::function<void()> first;   // "Save and Continue" or "Save as Recipe…"
    std::function<void()> discard; // "Discard Changes"
    std::function<void()> cancel;  // "Cancel", also Escape
};

// Save or discard unsaved steps before a switch; Cancel is the escape button.
QMessageBox* makeRecipeSwitchDialog(const RecipeSwitchTexts& texts, RecipeSwitchAnswers answers,
                                    QWidget* parent);

// "Run with warnings?" with "Run" and "Cancel" (no action of its own, also Escape).
QMessageBox* makeRunConfirmation(const QString& message, std::function<void()> run, QWidget* parent);

// What a quit would interrupt.
enum class QuitInterrupts { run, install };

// Asked before quitting during a run or an install: "Stop and Quit", or the default "Keep Running"
// ("Keep Installing"), also Escape, which has no action of its own.
QMessageBox* makeQuitConfirmation(QuitInterrupts work, std::function<void()> stopAndQuit, QWidget* parent);

} // namespace quorvelle::ui
