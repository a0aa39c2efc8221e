/*
 * Makes a word-wrapped, plain-text label in the caption style for inspectors.
 */
#include "ui/inspectors/Caption.h"

#include "ui/inspectors/InspectorRow.h"
#include "ui/kit/Style.h"

#include <QLabel>

namespace quorvelle::ui {

QLabel* makeCaption(const QString& text, bool indented, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(QStringLiteral("inspectorCaption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    applyTextStyle(*caption, TextStyle::caption, Tone::secondary);
    // The left margin is the rows' label width plus 8, so it follows any change to that width.
    if (indented)
        caption->setContentsMargins(InspectorRow::labelWidth() + 8, 0, 0, 0);
    return caption;
}

} // namespace quorvelle::ui
