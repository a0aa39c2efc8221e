#include "ui/kit/AlignedForm.h"

#include "ui/kit/Style.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

namespace quorvelle::ui {

AlignedForm::AlignedForm(int labelWidth, QWidget* parent)
    : QWidget(parent), m_labelWidth(labelWidth), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setColumnMinimumWidth(0, labelWidth);
    m_grid->setColumnStretch(1, 1);
}

QLabel* AlignedForm::addRow(const QString& label, QWidget* value) {
    auto* labelWidget = new QLabel(label, this);
    labelWidget->setTextFormat(Qt::PlainText);
    labelWidget->setWordWrap(true);
    labelWidget->setFixedWidth(m_labelWidth);
    labelWidget->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    applyTone(*labelWidget, Tone::secondary);
    const int row = m_grid->rowCount();
    // A text value is top-aligned like its label, so their first lines share a baseline; a control
    // gets its label centred on its first line.
    Qt::Alignment labelAlignment = Qt::AlignLeading | Qt::AlignTop;
    if (!qobject_cast<QLabel*>(value)) {
        labelWidget->setContentsMargins(
            0, std::max(0, (value->sizeHint().height() - labelWidget->fontMetrics().height()) / 2), 0, 0);
    }
    m_grid->addWidget(labelWidget, row, 0, labelAlignment);
    // No horizontal alignment: the value takes all the width the label column leaves.
    m_grid->addWidget(value, row, 1, Qt::AlignTop);
    // Read label first, then its value, whichever was made first; the label names the value too.
    labelWidget->raise();
    value->raise();
    labelWidget->setBuddy(value);
    return labelWidget;
}

} // namespace quorvelle::ui
