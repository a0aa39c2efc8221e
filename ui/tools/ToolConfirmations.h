#pragma once

#include "core/steps/ToolID.h"
#include "state/tools/ToolState.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QMessageBox;
class QWidget;

namespace quorvelle::ui {

// One brew command as the user would type it: "brew", then the arguments, joined by single blanks.
QString brewCommandLine(const QStringList& arguments);

// The brew command lines that end a confirmation's message when "Show Commands" is on: an empty
// line, then one line per command ("brew install --formula ffmpeg"); nothing when off or empty.
QString commandPreview(const std::vector<QStringList>& commands, bool showCommands);

// The confirmations of the tool setup. `confirm` runs when the confirming button is chosen, before
// the alert closes; Cancel (also Escape) only closes it.
QMessageBox* makeInstallConfirmation(ToolID tool, bool showCommands, std::function<void()> confirm,
                                     QWidget* parent);
QMessageBox* makeUpdateConfirmation(ToolID tool, bool showCommands, std::function<void()> confirm,
                                    QWidget* parent);
QMessageBox* makeRemoveConfirmation(ToolID tool, bool showCommands, std::function<void()> confirm,
                                    QWidget* parent);
QMessageBox* makeInstallAllConfirmation(const std::vector<ToolID>& tools, bool showCommands,
                                        std::function<void()> confirm, QWidget* parent);
QMessageBox* makeUpdateAllConfirmation(const std::vector<ToolID>& tools, bool showCommands,
                                       std::function<void()> confirm, QWidget* parent);
// Why a removal was refused: the installed formulae that still need the tool. Only "OK".
QMessageBox* makeRemovalBlockedAlert(const QStringList& dependents, QWidget* parent);

// Runs the operation on each tool in turn through the tool state, the next once the previous has
// ended, whether it succeeded or not. Not tied to any window: it goes on after the sheet has closed.
void runToolOperations(ToolState& tools, ToolOperation operation, std::vector<ToolID> list);

} // namespace quorvelle::ui
