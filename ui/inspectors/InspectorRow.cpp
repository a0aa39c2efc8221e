#include "ui/inspectors/InspectorRow.h"

#include "ui/kit/ElidedText.h"
#include "ui/kit/Style.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvelle::ui {

InspectorRow::InspectorRow(const QString& label, QWidget* parent)
    : QWidget(parent), m_labelView(new QLabel(this)), m_content(new QHBoxLayout) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_labelView->setObjectName(QStringLiteral("inspectorRowLabel"));
    m_labelView->setTextFormat(Qt::PlainText);
    m_labelView->setFixedWidth(labelWidth);
    m_labelView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyTone(*m_labelView, Tone::secondary);
    layout->addWidget(m_labelView);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(3);
    layout->addLayout(m_content);
    layout->addStretch(1);
    setLabel(label);
}

void InspectorRow::setLabel(const QString& label) {
    m_label = label;
    // The controls carry their own accessible names; the label is only what the eye reads.
    m_labelView->setText(elidedToFit(m_labelView->fontMetrics(), label, Qt::ElideRight, labelWidth));
    m_labelView->setToolTip(m_labelView->text() == label ? QString() : label);
}

void InspectorRow::addContent(QWidget* widget) {
    m_content->addWidget(widget);
}

} // namespace quorvelle::ui
