/*
 * Builds the message boxes that ask before tools are changed, and carries out a list of operations
 * one after another. The make functions word the title and message, append the brew commands
 * through commandPreview, and leave buttons and keys to makeConfirmation. The blocked-removal
 * alert is built apart, since it has nothing to confirm. Nothing here links a box to
 * runToolOperations: the caller does that through the confirm callback it passes in.
 */
#include "ui/tools/ToolConfirmations.h"

#include "execution/process/ToolCatalog.h"
#include "homebrew/HomebrewManager.h"
#include "ui/kit/Alerts.h"
#include "ui/kit/ToolNames.h"

#include <QPointer>
#include <QPushButton>

namespace quorvelle::ui {
namespace {

// Keeps the order of the tools, with one argument list for each, so the preview lists commands in
// the order in which runToolOperations would take the same list.
std::vector<QStringList> commandsFor(FormulaVerb verb, const std::vector<ToolID>& tools) {
    std::vector<QStringList> commands;
    for (ToolID tool : tools)
        commands.push_back(formulaOperationArguments(verb, tool));
    return commands;
}

// A confirmation: the confirming button and Cancel (the escape button). The confirming button is the
// default, except a destructive one: then Return cancels too, and the destructive button takes a click
// or its own key (the mnemonic in its text).
QMessageBox* makeConfirmation(const QString& objectName, const QString& title, const QString& message,
                              const QString& confirmText, QMessageBox::ButtonRole confirmRole,
                              std::function<void()> confirm, QWidget* parent) {
    QMessageBox* alert = makeAlert(objectName, title, message, parent);
    QPushButton* confirmButton =
        addAlertButton(*alert, confirmText, confirmRole, QStringLiteral("confirm"), std::move(confirm));
    QPushButton* cancel =
        addAlertButton(*alert, QStringLiteral("Cancel"), QMessageBox::RejectRole, QStringLiteral("cancel"));
    // Install and Update pass AcceptRole and get the confirming button as default; Remove passes
    // DestructiveRole and gets Cancel.
    alert->setDefaultButton(confirmRole == QMessageBox::DestructiveRole ? cancel : confirmButton);
    alert->setEscapeButton(cancel);
    return alert;
}

// Starts the operation for list[next] and hands over a callback that calls this function with next
// + 1. For two tools the calls come with next at 0, 1 and 2, and the last one finds the end of the
// list and stops; an empty list stops at once. The QPointer turns null when the ToolState is
// destroyed, so a late callback ends the chain instead of touching a dead object.
void runFrom(QPointer<ToolState> tools, ToolOperation operation, std::vector<ToolID> list, std::size_t next) {
    if (!tools || next >= list.size())
        return;
    const ToolID tool = list[next];
    // The callback keeps its own copies of the list and the position, because this call may have
    // returned long before the operation ends. The next tool starts only when the ToolState calls
    // it.
    ToolState::Done then = [tools, operation, list, next] { runFrom(tools, operation, list, next + 1); };
    // There is no default branch, so a compiler that checks enum switches can point out an
    // operation added later. Without a case of its own, such an operation would start nothing and
    // the chain would end there.
    switch (operation) {
    case ToolOperation::install:
        tools->install(tool, std::move(then));
        return;
    case ToolOperation::update:
        tools->update(tool, std::move(then));
        return;
    case ToolOperation::remove:
        tools->remove(tool, std::move(then));
        return;
    }
}

} // namespace

// InstallAndRunSheet uses this too, so its commands read the same as those in the confirmations.
QString brewCommandLine(const QStringList& arguments) {
    return QStringLiteral("brew ") + arguments.join(u' ');
}

// The result can be added to a message without a check: it is either empty or brings its own blank
// line. Two commands give two line breaks, the first command, one line break and the second, with
// none at the end.
QString commandPreview(const std::vector<QStringList>& commands, bool showCommands) {
    if (!showCommands || commands.empty())
        return {};
    QStringList lines;
    for (const QStringList& arguments : commands)
        lines.append(brewCommandLine(arguments));
    return QStringLiteral("\n\n") + lines.join(u'\n');
}

// The name and licence come from the tool's definition, and the single tool is wrapped in a list
// so that commandsFor serves this and the install-all box alike.
QMessageBox* makeInstallConfirmation(ToolID tool, bool showCommands, std::function<void()> confirm,
                                     QWidget* parent) {
    const ToolDefinition& entry = definition(tool);
    const QString message = QStringLiteral("Homebrew will download ") + entry.displayName +
                            QStringLiteral(" and the other tools it depends on. ") + entry.displayName +
                            QStringLiteral(" is an open source project (") + entry.licenseSummary +
                            QStringLiteral(")") +
                            commandPreview(commandsFor(FormulaVerb::install, {tool}), showCommands);
    return makeConfirmation(QStringLiteral("installConfirmation"),
                            QStringLiteral("Install ") + entry.displayName + QStringLiteral("?"), message,
                            QStringLiteral("Install"), QMessageBox::AcceptRole, std::move(confirm), parent);
}

// The message speaks of updating, but the previewed command uses the verb upgrade.
QMessageBox* makeUpdateConfirmation(ToolID tool, bool showCommands, std::function<void()> confirm,
                                    QWidget* parent) {
    const QString name = definition(tool).displayName;
    const QString message = QStringLiteral("Homebrew will update ") + name +
                            QStringLiteral(". The tools it depends on may be updated too. Nothing else on "
                                           "this computer is updated.") +
                            commandPreview(commandsFor(FormulaVerb::upgrade, {tool}), showCommands);
    return makeConfirmation(QStringLiteral("updateConfirmation"), QStringLiteral("Update ") + name + u'?',
                            message, QStringLiteral("Update"), QMessageBox::AcceptRole, std::move(confirm),
                            parent);
}

// The ampersand in the button text makes R its mnemonic, which matters here because Return goes to
// Cancel.
QMessageBox* makeRemoveConfirmation(ToolID tool, bool showCommands, std::function<void()> confirm,
                                    QWidget* parent) {
    const QString name = definition(tool).displayName;
    const QString message = QStringLiteral("Homebrew is shared by this whole computer. Terminal workflows or "
                                           "other apps may use ") +
                            name + QStringLiteral(". Homebrew will remove ") + name +
                            QStringLiteral(" and nothing else.") +
                            commandPreview(commandsFor(FormulaVerb::uninstall, {tool}), showCommands);
    return makeConfirmation(QStringLiteral("removeConfirmation"), QStringLiteral("Remove ") + name + u'?',
                            message, QStringLiteral("&Remove"), QMessageBox::DestructiveRole,
                            std::move(confirm), parent);
}

// The title names the tools, so the user sees what will be installed even when the command preview
// is off.
QMessageBox* makeInstallAllConfirmation(const std::vector<ToolID>& tools, bool showCommands,
                                        std::function<void()> confirm, QWidget* parent) {
    const QString message =
        QStringLiteral(
            "Homebrew will download these tools, one at a time, and the other tools they depend on.") +
        commandPreview(commandsFor(FormulaVerb::install, tools), showCommands);
    return makeConfirmation(QStringLiteral("installAllConfirmation"),
                            QStringLiteral("Install ") + toolNamesSentence(tools) + u'?', message,
                            QStringLiteral("Install"), QMessageBox::AcceptRole, std::move(confirm), parent);
}

// Unlike the install-all box, neither title nor message names the tools; they can be told from the
// preview alone, when that is on.
QMessageBox* makeUpdateAllConfirmation(const std::vector<ToolID>& tools, bool showCommands,
                                       std::function<void()> confirm, QWidget* parent) {
    const QString message =
        QStringLiteral("Only the tools Quorvelle uses are updated, one at a time. Nothing "
                       "else Homebrew has installed is touched.") +
        commandPreview(commandsFor(FormulaVerb::upgrade, tools), showCommands);
    return makeConfirmation(
        QStringLiteral("updateAllConfirmation"), QStringLiteral("Update all outdated tools?"), message,
        QStringLiteral("Update All"), QMessageBox::AcceptRole, std::move(confirm), parent);
}

// The dependents are joined by commas, so a and b read as "a, b". The one button is both default
// and escape button, so Return and Escape close the alert alike.
QMessageBox* makeRemovalBlockedAlert(const QStringList& dependents, QWidget* parent) {
    QMessageBox* alert = makeAlert(
        QStringLiteral("removalBlockedAlert"), QStringLiteral("Removal is blocked"),
        QStringLiteral("These installed formulae depend on it: ") + dependents.join(QStringLiteral(", ")) +
            QStringLiteral(". Quorvelle never removes a formula that other "
                           "software still needs."),
        parent);
    QPushButton* ok =
        addAlertButton(*alert, QStringLiteral("OK"), QMessageBox::AcceptRole, QStringLiteral("ok"));
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    return alert;
}

// Starts with the first tool and does not wait for the list to finish. The reference becomes a
// QPointer here, so the chain can notice when the ToolState goes away.
void runToolOperations(ToolState& tools, ToolOperation operation, std::vector<ToolID> list) {
    runFrom(QPointer<ToolState>(&tools), operation, std::move(list), 0);
}

} // namespace quorvelle::ui
