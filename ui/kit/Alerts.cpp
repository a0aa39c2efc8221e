#include "ui/kit/Alerts.h"

#include <QPushButton>

namespace quorvelle::ui {

QMessageBox* makeAlert(const QString& objectName, const QString& title, const QString& message,
                       QWidget* parent) {
    auto* alert = new QMessageBox(parent);
    alert->setObjectName(objectName);
    alert->setIcon(QMessageBox::NoIcon);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(title);
    alert->setInformativeText(message);
    return alert;
}

QPushButton* addAlertButton(QMessageBox& alert, const QString& text, QMessageBox::ButtonRole role,
                            const QString& objectName, std::function<void()> action) {
    QPushButton* button = alert.addButton(text, role);
    button->setObjectName(objectName);
    if (action) {
        // QMessageBox announces the clicked button before it finishes; a button's own clicked() would
        // reach us only after the alert has closed.
        QObject::connect(&alert, &QMessageBox::buttonClicked, button,
                         [button, action = std::move(action)](QAbstractButton* clicked) {
                             if (clicked == button)
                                 action();
                         });
    }
    return button;
}

} // namespace quorvelle::ui
