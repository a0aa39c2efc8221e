/*
 * Makes a centred label that stands in for a view's content.
 */
#include "ui/mainwindow/Placeholders.h"

#include "ui/kit/Style.h"

#include <QLabel>

namespace quorvelle::ui {

QWidget* makePlaceholderView(const QString& title, QWidget* parent) {
    auto* label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("placeholder"));
    // Without this, a title that looks like HTML would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(40, 40, 40, 40);
    applyTextStyle(*label, TextStyle::title, Tone::tertiary);
    return label;
}

} // namespace quorvelle::ui
