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

// What a quit would interrupt: a run, the install before a run, or a tool operation of Tool Setup.
enum class QuitInterrupts { run, install, toolOperation };

// Asked before quitting during a run or an install: "Stop and Quit", or the default "Keep Running"
// ("Keep Installing"), also Escape, which has no action of its own. During a tool operation the quit
// waits for Homebrew: "Quit When Finished", or "Don't Quit".
QMessageBox* makeQuitConfirmation(QuitInterrupts work, std::function<void()> stopAndQuit, QWidget* parent);

// Asked while a confirmed quit waits for Homebrew (`activity`: "installing gifski"). Once Homebrew has
// been silent for a while it also offers "End Homebrew and Quit"; "Keep Waiting" is the default and
// Escape, and has no action of its own.
QMessageBox* makeQuitWaitQuestion(const QString& activity, bool homebrewSilent,
                                  std::function<void()> endHomebrew, QWidget* parent);

} // namespace quorvelle::ui
