/*
 * Builds the app's questions about switching Recipes, running with warnings and quitting. Each
 * function makes an alert, attaches the caller's actions to its buttons, chooses the buttons for
 * Enter and Escape, and returns the box without opening it, so showing it is up to the caller. The
 * quit questions make the choice that keeps things going the default, whereas the other two
 * default to going ahead.
 */
#include "ui/mainwindow/ConfirmationDialogs.h"

#include "ui/kit/Alerts.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quorvelle::ui {

QMessageBox* makeRecipeSwitchDialog(const RecipeSwitchTexts& texts, RecipeSwitchAnswers answers,
                                    QWidget* parent) {
    QMessageBox* box = makeAlert(QStringLiteral("recipeSwitchDialog"), texts.title, texts.message, parent);
    // The wording of this button comes from texts and its action from answers.first, so the caller
    // has to pass a pair that belongs together.
    QPushButton* first = addAlertButton(*box, texts.firstButton, QMessageBox::AcceptRole,
                                        QStringLiteral("first"), std::move(answers.first));
    addAlertButton(*box, QCoreApplication::translate("ConfirmationDialogs", "Discard Changes"),
                   QMessageBox::DestructiveRole, QStringLiteral("discard"), std::move(answers.discard));
    QPushButton* cancel =
        addAlertButton(*box, QCoreApplication::translate("ConfirmationDialogs", "Cancel"),
                       QMessageBox::RejectRole, QStringLiteral("cancel"), std::move(answers.cancel));
    box->setDefaultButton(first);
    // Named explicitly because the box has three buttons, and Escape must neither save nor
    // discard.
    box->setEscapeButton(cancel);
    return box;
}

QMessageBox* makeRunConfirmation(const QString& message, std::function<void()> run, QWidget* parent) {
    QMessageBox* box =
        makeAlert(QStringLiteral("runConfirmation"),
                  QCoreApplication::translate("ConfirmationDialogs", "Run with warnings?"), message, parent);
    QPushButton* runButton = addAlertButton(*box, QCoreApplication::translate("ConfirmationDialogs", "Run"),
                                            QMessageBox::AcceptRole, QStringLiteral("run"), std::move(run));
    // No action is passed, so the caller hears nothing of a cancelled run.
    QPushButton* cancel = addAlertButton(*box, QCoreApplication::translate("ConfirmationDialogs", "Cancel"),
                                         QMessageBox::RejectRole, QStringLiteral("cancel"));
    box->setDefaultButton(runButton);
    box->setEscapeButton(cancel);
    return box;
}

QMessageBox* makeQuitConfirmation(QuitInterrupts work, std::function<void()> stopAndQuit, QWidget* parent) {
    // A free function has no tr() of its own. This stands in for it with the same context as the
    // other dialogs, under which the translations are looked up.
    const auto tr = [](const char* text) { return QCoreApplication::translate("ConfirmationDialogs", text); };
    // Handled apart because nothing is stopped in this case. The button therefore has the accept
    // role, not the destructive one used for a run or an install, though its action still arrives
    // as stopAndQuit.
    if (work == QuitInterrupts::toolOperation) {
        QMessageBox* box =
            makeAlert(QStringLiteral("quitConfirmation"), tr("Quit when Homebrew has finished?"),
                      tr("Homebrew finishes the tool operation under way, then Quorvelle quits."), parent);
        box->setWindowTitle(box->text());
        addAlertButton(*box, tr("Quit When Finished"), QMessageBox::AcceptRole, QStringLiteral("stopAndQuit"),
                       std::move(stopAndQuit));
        QPushButton* keep =
            addAlertButton(*box, tr("Don't Quit"), QMessageBox::RejectRole, QStringLiteral("keepRunning"));
        // Enter and Escape both land on the button that stays, so a stray key press can't quit.
        box->setDefaultButton(keep);
        box->setEscapeButton(keep);
        return box;
    }
    // The install under way is never cut off (that would leave its formula half installed), so the
    // words promise only what happens.
    const bool run = work == QuitInterrupts::run;
    // The tool operation has returned above, so when run is false the work can only be an install.
    // Each choice of words below relies on that.
    QMessageBox* box = makeAlert(
        QStringLiteral("quitConfirmation"),
        run ? tr("Stop the run and quit?") : tr("Stop the install and quit?"),
        run ? tr("Files that are finished stay in the output folder. Files still being processed are not "
                 "written.")
            : tr("Homebrew finishes the tool it is installing, then Quorvelle quits. No other tool is "
                 "installed and the run won't start."),
        parent);
    // Its own window title rather than the program's name, which belongs to the main window.
    box->setWindowTitle(box->text());
    addAlertButton(*box, tr("Stop and Quit"), QMessageBox::DestructiveRole, QStringLiteral("stopAndQuit"),
                   std::move(stopAndQuit));
    // The label differs between a run and an install, but the identifier stays keepRunning for
    // both, and code that looks for it must not go by the label.
    QPushButton* keep = addAlertButton(*box, run ? tr("Keep Running") : tr("Keep Installing"),
                                       QMessageBox::RejectRole, QStringLiteral("keepRunning"));
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    return box;
}

QMessageBox* makeQuitWaitQuestion(const QString& activity, bool homebrewSilent,
                                  std::function<void()> endHomebrew, QWidget* parent) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("ConfirmationDialogs", text); };
    // Each branch fills its own %1, so activity must read on from both sentences. "installing
    // gifski" gives "It may be stuck installing gifski" and "once Homebrew has finished installing
    // gifski".
    const QString message =
        homebrewSilent
            ? tr("Homebrew has printed nothing for a while. It may be stuck %1. Quorvelle can end it "
                 "now, but the tool may be left half installed.")
                  .arg(activity)
            : tr("Quorvelle quits once Homebrew has finished %1.").arg(activity);
    QMessageBox* box =
        makeAlert(QStringLiteral("quitWaitQuestion"), tr("Waiting for Homebrew"), message, parent);
    box->setWindowTitle(box->text());
    // While Homebrew is still printing, the box has a single button and endHomebrew is dropped
    // unused. The box doesn't change by itself when Homebrew falls silent: a new one has to be
    // made with homebrewSilent set.
    if (homebrewSilent)
        addAlertButton(*box, tr("End Homebrew and Quit"), QMessageBox::DestructiveRole,
                       QStringLiteral("endHomebrew"), std::move(endHomebrew));
    QPushButton* keep =
        addAlertButton(*box, tr("Keep Waiting"), QMessageBox::RejectRole, QStringLiteral("keepWaiting"));
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    return box;
}

} // namespace quorvelle::ui
