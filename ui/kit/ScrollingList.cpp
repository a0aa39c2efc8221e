/*
 * Builds a scroll area around a column of labels. Everything made here hangs below the returned
 * area, which belongs to `parent` or, without one, to the caller.
 */
#include "ui/kit/ScrollingList.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvelle::ui {

QScrollArea* makeScrollingList(const QStringList& lines, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("scrollingList"));
    // Keeps the content as wide as the area, so the labels wrap to it; with the horizontal bar
    // off, wider content could not be reached.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Takes what is left, never asks for more.
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    auto* content = new QWidget(area);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& line : lines) {
        auto* label = new QLabel(line, content);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    // Takes the spare height, so a few lines stay together at the top.
    layout->addStretch(1);
    area->setWidget(content);
    return area;
}

} // namespace quorvelle::ui
