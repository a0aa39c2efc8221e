#include "ui/kit/Alerts.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace quorvelle::ui {

QMessageBox* makeAlert(const QString& objectName, const QString& title, const QString& message,
                       QWidget* parent) {
    auto* alert = new QMessageBox(parent);
    alert->setObjectName(objectName);
    alert->setIcon(QMessageBox::NoIcon);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(title);
    setAlertMessage(*alert, message);
    return alert;
}

void setAlertMessage(QMessageBox& alert, const QString& message) {
    alert.setInformativeText(message);
    // QMessageBox sizes itself by the title and the buttons and lets the message wrap at that width,
    // a handful of words a line. Give the message a line as long as a desktop message box's.
    if (auto* label = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        // A message that fits the line stays on one; a longer one wraps at the line's width.
        label->setWordWrap(false);
        const int unwrapped = label->sizeHint().width();
        const int readable = label->fontMetrics().averageCharWidth() * alertLineCharacters;
        label->setWordWrap(unwrapped > readable);
        label->setMinimumWidth(std::min(readable, unwrapped));
    }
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
