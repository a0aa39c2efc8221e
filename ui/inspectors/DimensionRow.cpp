/*
 * Puts a whole-number field and its px unit into an inspector row and passes the field's edits on
 * as the row's own signal.
 */
#include "ui/inspectors/DimensionRow.h"

#include "ui/inspectors/WholeNumberField.h"
#include "ui/kit/Style.h"

#include <QLabel>

namespace quorvelle::ui {

DimensionRow::DimensionRow(const QString& label, QWidget* parent)
    : InspectorRow(label, parent), m_field(new WholeNumberField(this)) {
    m_field->setObjectName(QStringLiteral("dimensionField"));
    m_field->setFixedWidth(56);
    m_field->setAccessibleName(label);
    addContent(m_field);
    auto* unit = new QLabel(tr("px"), this);
    unit->setTextFormat(Qt::PlainText);
    unit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    applyTone(*unit, Tone::secondary);
    addContent(unit);
    connect(m_field, &WholeNumberField::valueEdited, this, &DimensionRow::valueEdited);
}

// The field's accessible name gets the full label, since the visible text may be cut short.
// InspectorRow::setLabel isn't virtual, so calling it through the base class would leave the
// accessible name unchanged.
void DimensionRow::setLabel(const QString& label) {
    InspectorRow::setLabel(label);
    m_field->setAccessibleName(label);
}

void DimensionRow::setValue(std::int64_t value) {
    m_field->setValue(value);
}

std::int64_t DimensionRow::value() const {
    return m_field->value();
}

} // namespace quorvelle::ui
