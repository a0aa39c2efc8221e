#include "ui/mainwindow/MainWindowAlerts.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quorvelle::ui {
namespace {

QMessageBox* makeAlert(const QString& objectName, const QString& title, const QString& message,
                       QMessageBox::Icon icon, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    QPushButton* ok =
        box->addButton(QCoreApplication::translate("MainWindowAlerts", "OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

} // namespace

QMessageBox* makeInterruptedRunNotice(QWidget* parent) {
    return makeAlert(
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

QMessageBox* makeRecipeErrorAlert(const QString& message, QWidget* parent) {
    return makeAlert(QStringLiteral("recipeErrorAlert"),
                     QCoreApplication::translate("MainWindowAlerts", "The Recipe operation didn't finish"),
                     message, QMessageBox::Warning, parent);
}

} // namespace quorvelle::ui
