#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;

namespace quorvelle::ui {

// A form whose labels sit in a leading column of fixed width, in the secondary tone, so the values
// of every row start at the same place whatever the labels' lengths. A longer label wraps inside its
// column instead of pushing its value aside. A text value shares its label's first baseline.
class AlignedForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlignedForm)

public:
    explicit AlignedForm(int labelWidth, QWidget* parent = nullptr);

    // Adds a row and returns its label; the form takes the value widget.
    QLabel* addRow(const QString& label, QWidget* value);

    int labelWidth() const { return m_labelWidth; }

private:
    int m_labelWidth;
    QGridLayout* m_grid;
};

} // namespace quorvelle::ui
