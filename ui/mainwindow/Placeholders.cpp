#include "ui/mainwindow/Placeholders.h"

#include "ui/kit/Style.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvelle::ui {

QWidget* makePlaceholderView(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("placeholder"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(40, 40, 40, 40);
    applyTextStyle(*label, TextStyle::title, Tone::tertiary);
    return label;
}

QDialog* makePlaceholderSheet(const QString& objectName, const QString& title, QWidget* parent) {
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(makePlaceholderView(title, sheet));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    buttons->button(QDialogButtonBox::Close)->setText(QCoreApplication::translate("Placeholders", "Close"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);
    return sheet;
}

} // namespace quorvelle::ui
