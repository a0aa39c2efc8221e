#pragma once

#include <QTextEdit>

namespace quorvelle::ui {

// A read-only plain text that wraps at word boundaries and, where a word (a path, a file name, a
// command's option) is longer than the line, inside it; as tall as its lines at its width. Unlike a
// wrapping QLabel, whose narrowest width is its longest word, it never pushes past the room it is
// given. Selectable with the mouse when asked; the wheel goes to what scrolls around it.
class WrappedText : public QTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrappedText)

public:
    explicit WrappedText(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    // Selectable text takes a click's focus and shows the text cursor; other text is only read.
    void setSelectable(bool selectable);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace quorvelle::ui
