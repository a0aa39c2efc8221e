#pragma once

#include <QPushButton>

namespace quorvelle::ui {

// A button drawn as a link: the palette's link colour, no bezel, a pointing hand.
class LinkButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkButton)

public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);
};

} // namespace quorvelle::ui
