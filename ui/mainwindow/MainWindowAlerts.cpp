/*
 * Builds the main window's one-button message boxes, each with its own object name, title, text
 * and icon. The public functions only choose the wording and pass it to makeNotice, which makes
 * the box, gives it its OK button and returns it without showing it. Nothing here changes
 * application state: MainWindowView's presentation queue calls these functions and clears the
 * matching state in its own close callbacks.
 */
#include "ui/mainwindow/MainWindowAlerts.h"

#include "ui/kit/Alerts.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quorvelle::ui {
namespace {

// An alert whose one button only closes it.
QMessageBox* makeNotice(const QString& objectName, const QString& title, const QString& message,
                        QMessageBox::Icon icon, QWidget* parent) {
    QMessageBox* box = makeAlert(objectName, title, message, parent);
    box->setIcon(icon);
    QPushButton* ok = addAlertButton(*box, QCoreApplication::translate("MainWindowAlerts", "OK"),
                                     QMessageBox::AcceptRole, QStringLiteral("ok"));
    // The one button answers both Enter and Escape, so dismissing the box from the keyboard or by
    // its close control ends the same way as pressing OK.
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

} // namespace

QMessageBox* makeInterruptedRunNotice(QWidget* parent) {
    return makeNotice(
        QStringLiteral("interruptedRunNotice"),
        QCoreApplication::translate("MainWindowAlerts", "The last session ended during a run"),
        QCoreApplication::translate(
            "MainWindowAlerts",
            "Quorvelle was interrupted while processing. Files that finished were kept; incomplete work was "
            "discarded and its temporary files cleaned up. Your source files were not touched. Nothing "
            "resumes "
            "automatically. Review the preview and run again when ready."),
        QMessageBox::Information, parent);
}

QMessageBox* makeSettingsResetNotice(const QString& keptAt, QWidget* parent) {
    return makeNotice(QStringLiteral("settingsResetNotice"),
                      QCoreApplication::translate("MainWindowAlerts", "Settings were reset"),
                      QCoreApplication::translate(
                          "MainWindowAlerts", "Quorvelle couldn't read its settings file, so the steps and "
                                              "every setting start over from their defaults. The old file "
                                              "is at “%1”.")
                          .arg(keptAt),
                      QMessageBox::Warning, parent);
}

QMessageBox* makeSettingsUnsavedNotice(const UserDefaults::Unsaved& unsaved, QWidget* parent) {
    // Both wordings take the path as %1 and the reason as %2, so the single arg call below can
    // fill either; a reworded text must keep both markers. A kind other than fileUnreadable gets
    // the writing text.
    const QString message =
        unsaved.kind == UserDefaults::Unsaved::Kind::fileUnreadable
            ? QCoreApplication::translate("MainWindowAlerts",
                                          "Quorvelle can't read its settings file “%1” (%2). "
                                          "Settings won't be saved until it can.")
            : QCoreApplication::translate("MainWindowAlerts",
                                          "Quorvelle can't write its settings in “%1” (%2). "
                                          "Settings won't be saved until it can.");
    // The two-argument arg fills both markers in one pass, so a path that itself contains “%2”
    // stays as it is and doesn't take the reason's place.
    return makeNotice(QStringLiteral("settingsUnsavedNotice"),
                      QCoreApplication::translate("MainWindowAlerts", "Settings won't be saved"),
                      message.arg(unsaved.path, unsaved.reason), QMessageBox::Warning, parent);
}

QMessageBox* makeRecipeErrorAlert(const QString& message, QWidget* parent) {
    return makeNotice(QStringLiteral("recipeErrorAlert"),
                      QCoreApplication::translate("MainWindowAlerts", "The Recipe operation didn't finish"),
                      message, QMessageBox::Warning, parent);
}

QMessageBox* makeRecipeRejectionAlert(const std::vector<RejectedRecipeFile>& files, QWidget* parent) {
    // One file named A with reason R gives the title “A” couldn't be opened and the message R.
    // Three files give a title with the count 3 and a message of three lines. An empty list skips
    // this branch too, so front() is not called on it; the title would then count 0.
    if (files.size() == 1)
        return makeNotice(QStringLiteral("recipeRejectionAlert"),
                          QCoreApplication::translate("MainWindowAlerts", "“%1” couldn't be opened")
                              .arg(files.front().fileName),
                          files.front().reason, QMessageBox::Warning, parent);
    QStringList lines;
    for (const RejectedRecipeFile& file : files)
        lines << QCoreApplication::translate("MainWindowAlerts", "“%1”: %2").arg(file.fileName, file.reason);
    return makeNotice(QStringLiteral("recipeRejectionAlert"),
                      QCoreApplication::translate("MainWindowAlerts", "%1 Recipe files couldn't be opened")
                          .arg(files.size()),
                      lines.join(QLatin1Char('\n')), QMessageBox::Warning, parent);
}

} // namespace quorvelle::ui
