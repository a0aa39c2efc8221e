#pragma once

#include <QLineEdit>
#include <functional>

namespace quorvelle::ui {

// The Library's search field: it reports every keystroke, and turns Up and Down into moves through
// the list, Return into activating the selection, and Escape into emptying the text, or, when it is
// already empty, into cancelling. Other keys edit as in any text field.
class LibrarySearchField final : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibrarySearchField)

public:
    explicit LibrarySearchField(QWidget* parent = nullptr);

    std::function<void(int offset)> onMove;
    std::function<void()> onSubmit;
    std::function<void()> onCancel;

    // Shows the text unless it already does (so the cursor stays where it is).
    void showText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace quorvelle::ui
