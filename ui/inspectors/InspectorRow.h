#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QResizeEvent;

namespace quorvelle::ui {

// One labelled row of an inspector: a fixed-width label aligned to its trailing edge, then the row's
// controls, then free space so the controls stay next to the label.
class InspectorRow : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InspectorRow)

public:
    // The label column, shared by every row of every inspector so their controls line up: room for
    // the longest labels ("Compression", "Replace with") in the application's font, never less than
    // 74 pixels. A label wider than the column widens its own row's.
    static int labelWidth();

    explicit InspectorRow(const QString& label, QWidget* parent = nullptr);

    // Where the label and the controls can't fit side by side, the controls go on the line under
    // the label, from the row's leading edge, rather than being cut.
    void placeControlsUnderLabelWhenNarrow();

    // The label's full text (a long one is shown cut off on its one line).
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    // Adds a control after the ones already in the row.
    void addContent(QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_label;
    int m_labelWidth;
    QLabel* m_labelView;
    QHBoxLayout* m_line;
    QHBoxLayout* m_content;
    QHBoxLayout* m_under = nullptr; // the line under the label, for rows that may use it
};

} // namespace quorvelle::ui
