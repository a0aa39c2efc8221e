#include "ui/mainwindow/ConfirmationDialogs.h"

#include "ui/kit/Alerts.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quorvelle::ui {

QMessageBox* makeRecipeSwitchDialog(const RecipeSwitchTexts& texts, RecipeSwitchAnswers answers,
                                    QWidget* parent) {
    QMessageBox* box = makeAlert(QStringLiteral("recipeSwitchDialog"), texts.title, texts.message, parent);
    QPushButton* first = addAlertButton(*box, texts.firstButton, QMessageBox::AcceptRole,
                                        QStringLiteral("first"), std::move(answers.first));
    addAlertButton(*box, QCoreApplication::translate("ConfirmationDialogs", "Discard Changes"),
                   QMessageBox::DestructiveRole, QStringLiteral("discard"), std::move(answers.discard));
    QPushButton* cancel =
        addAlertButton(*box, QCoreApplication::translate("ConfirmationDialogs", "Cancel"),
                       QMessageBox::RejectRole, QStringLiteral("cancel"), std::move(answers.cancel));
    box->setDefaultButton(first);
    box->setEscapeButton(cancel);
    return box;
}

QMessageBox* makeRunConfirmation(const QString& message, std::function<void()> run, QWidget* parent) {
    QMessageBox* box =
        makeAlert(QStringLiteral("runConfirmation"),
                  QCoreApplication::translate("ConfirmationDialogs", "Run with warnings?"), message, parent);
    QPushButton* runButton = addAlertButton(*box, QCoreApplication::translate("ConfirmationDialogs", "Run"),
                                            QMessageBox::AcceptRole, QStringLiteral("run"), std::move(run));
    QPushButton* cancel = addAlertButton(*box, QCoreApplication::translate("ConfirmationDialogs", "Cancel"),
                                         QMessageBox::RejectRole, QStringLiteral("cancel"));
    box->setDefaultButton(runButton);
    box->setEscapeButton(cancel);
    return box;
}

} // namespace quorvelle::ui
