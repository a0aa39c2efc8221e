#include "ui/mainwindow/ConfirmationDialogs.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quorvelle::ui {
namespace {

QMessageBox* makeQuestion(const QString& objectName, const QString& title, const QString& message,
                          QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    return box;
}

// Button actions run before the box closes and its field is written back: QMessageBox announces the
// clicked button before it finishes, while a button's own clicked() reaches it only afterwards.
void onClick(QMessageBox* box, QPushButton* button, std::function<void()> action) {
    if (!action)
        return;
    QObject::connect(box, &QMessageBox::buttonClicked, button,
                     [button, action = std::move(action)](QAbstractButton* clicked) {
                         if (clicked == button)
                             action();
                     });
}

} // namespace

QMessageBox* makeRecipeSwitchDialog(const RecipeSwitchTexts& texts, RecipeSwitchAnswers answers,
                                    QWidget* parent) {
    QMessageBox* box = makeQuestion(QStringLiteral("recipeSwitchDialog"), texts.title, texts.message, parent);
    QPushButton* first = box->addButton(texts.firstButton, QMessageBox::AcceptRole);
    first->setObjectName(QStringLiteral("first"));
    QPushButton* discard = box->addButton(
        QCoreApplication::translate("ConfirmationDialogs", "Discard Changes"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    QPushButton* cancel =
        box->addButton(QCoreApplication::translate("ConfirmationDialogs", "Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    onClick(box, first, std::move(answers.first));
    onClick(box, discard, std::move(answers.discard));
    onClick(box, cancel, std::move(answers.cancel));
    box->setDefaultButton(first);
    box->setEscapeButton(cancel);
    return box;
}

QMessageBox* makeRunConfirmation(const QString& message, std::function<void()> run, QWidget* parent) {
    QMessageBox* box = makeQuestion(QStringLiteral("runConfirmation"),
                                    QCoreApplication::translate("ConfirmationDialogs", "Run with warnings?"),
                                    message, parent);
    QPushButton* runButton =
        box->addButton(QCoreApplication::translate("ConfirmationDialogs", "Run"), QMessageBox::AcceptRole);
    runButton->setObjectName(QStringLiteral("run"));
    QPushButton* cancel =
        box->addButton(QCoreApplication::translate("ConfirmationDialogs", "Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    onClick(box, runButton, std::move(run));
    box->setDefaultButton(runButton);
    box->setEscapeButton(cancel);
    return box;
}

} // namespace quorvelle::ui
