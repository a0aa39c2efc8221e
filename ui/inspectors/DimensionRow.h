#pragma once

#include "ui/inspectors/InspectorRow.h"

#include <cstdint>

namespace quorvelle::ui {

class WholeNumberField;

// A labelled whole-number pixel field. It sets no bounds: any whole number typed reaches
// valueEdited, limits belong to the inspector and the plan.
class DimensionRow final : public InspectorRow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DimensionRow)

public:
    explicit DimensionRow(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // Shows the value without emitting anything.
    void setValue(std::int64_t value);
    std::int64_t value() const;
    WholeNumberField* field() const { return m_field; }

Q_SIGNALS:
    // A committed edit (Return or leaving the field) that reads as a whole number.
    void valueEdited(std::int64_t value);

private:
    WholeNumberField* m_field;
};

} // namespace quorvelle::ui
