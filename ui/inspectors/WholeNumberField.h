#pragma once

#include <QLineEdit>
#include <cstdint>

namespace quorvelle::ui {

// A field for a whole number in the user's locale, without thousands separators (1600, never 1,600).
// It sets no bounds; text that does not read as a whole number is put back to the value.
class WholeNumberField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WholeNumberField)

public:
    explicit WholeNumberField(QWidget* parent = nullptr);

    // Shows the value without emitting anything.
    void setValue(std::int64_t value);
    std::int64_t value() const { return m_value; }

Q_SIGNALS:
    // A committed edit (Return or leaving the field) that reads as a whole number.
    void valueEdited(std::int64_t value);

private:
    void commit();

    std::int64_t m_value = 0;
};

} // namespace quorvelle::ui
