/*
 * Builds a heading label that shows its text literally, because the plain-text format keeps angle
 * brackets from being read as rich text; the parent owns it.
 */
#include "ui/inspectors/SectionTitle.h"

#include "ui/kit/Style.h"

#include <QLabel>

namespace quorvelle::ui {

QLabel* makeSectionTitle(const QString& text, QMargins margins, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("sectionTitle"));
    title->setTextFormat(Qt::PlainText);
    applyTextStyle(*title, TextStyle::caption, Tone::secondary, QFont::DemiBold);
    title->setContentsMargins(margins);
    return title;
}

} // namespace quorvelle::ui
