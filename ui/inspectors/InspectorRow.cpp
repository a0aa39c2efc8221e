#include "ui/inspectors/InspectorRow.h"

#include "ui/kit/ElidedText.h"
#include "ui/kit/Style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {

int InspectorRow::labelWidth() {
    // Measured, not estimated from an average letter: a column a few pixels short in some font size
    // would let those rows take their own.
    const QFontMetrics metrics(QApplication::font());
    int widest = 74;
    for (const char* longest : {"Compression", "Replace with", "Interlacing", "Background", "Max quality",
                                "Max height", "Frame rate", "Operation"})
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(longest)));
    return widest;
}

InspectorRow::InspectorRow(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_labelWidth(labelWidth())
    , m_labelView(new QLabel(this))
    , m_line(new QHBoxLayout)
    , m_content(new QHBoxLayout) {
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->addLayout(m_line);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(8);
    m_labelView->setObjectName(QStringLiteral("inspectorRowLabel"));
    m_labelView->setTextFormat(Qt::PlainText);
    m_labelView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applyTone(*m_labelView, Tone::secondary);
    m_line->addWidget(m_labelView);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(3);
    m_line->addLayout(m_content);
    m_line->addStretch(1);
    setLabel(label);
}

void InspectorRow::setLabel(const QString& label) {
    m_label = label;
    // The column is sized by the font's average letter, so in another font size a label can need a few
    // pixels more: it takes them, as a word slightly out of line reads better than a cut one. A label far
    // wider is cut at the column, which keeps the controls in place.
    const QFontMetrics metrics = m_labelView->fontMetrics();
    const int needed = metrics.horizontalAdvance(label);
    const int slack = 2 * metrics.averageCharWidth();
    int width = m_labelWidth;
    if (needed > m_labelWidth && needed <= m_labelWidth + slack)
        width = needed;
    m_labelView->setFixedWidth(width);
    // The controls carry their own accessible names; the label is only what the eye reads.
    m_labelView->setText(elidedToFit(metrics, label, Qt::ElideRight, width));
    m_labelView->setToolTip(m_labelView->text() == label ? QString() : label);
}

void InspectorRow::placeControlsUnderLabelWhenNarrow() {
    if (m_under)
        return;
    m_under = new QHBoxLayout;
    m_under->setContentsMargins(0, 0, 0, 0);
    m_under->setSpacing(0);
    m_under->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addLayout(m_under);
    // The row takes the width it is given; its controls then choose their line.
    setMinimumWidth(m_labelView->width());
}

void InspectorRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_under)
        return;
    const bool sideBySide =
        m_labelView->width() + m_line->spacing() + m_content->sizeHint().width() <= width();
    const bool isSideBySide = m_line->indexOf(m_content) >= 0;
    if (sideBySide == isSideBySide)
        return;
    // Above its controls, the label reads as their heading from the same edge.
    if (sideBySide) {
        m_under->removeItem(m_content);
        m_line->insertLayout(1, m_content);
        m_labelView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        m_line->removeItem(m_content);
        m_under->insertLayout(0, m_content);
        m_labelView->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    }
}

void InspectorRow::addContent(QWidget* widget) {
    m_content->addWidget(widget);
}

} // namespace quorvelle::ui
