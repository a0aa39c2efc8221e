#pragma once

#include <QLabel>
#include <QStringList>

namespace quorvelle::ui {

// A plain-text label of at most a given number of lines: the text wraps at word boundaries (inside a
// word only when it is longer than the line), and what does not fit ends the last line with "…". As
// tall as the lines it shows at its width, so no line is ever cut through its letters.
class LineClampedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineClampedLabel)

public:
    explicit LineClampedLabel(int maximumLines, QWidget* parent = nullptr);

    // The lines drawn at the label's width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesAt(int textWidth) const;
    int lineStep() const;
    int textWidth(int width) const;

    int m_maximumLines;
};

} // namespace quorvelle::ui
