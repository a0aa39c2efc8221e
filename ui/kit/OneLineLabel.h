#pragma once

#include <QLabel>

namespace quorvelle::ui {

// A plain-text label kept to one line: text too long for its width is cut short with an ellipsis
// instead of widening the window, and the whole text becomes the tooltip then.
class OneLineLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OneLineLabel)

public:
    explicit OneLineLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as drawn at the label's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace quorvelle::ui
