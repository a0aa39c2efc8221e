#pragma once

#include <QFontMetrics>
#include <QString>

namespace quorvelle::ui {

// A text cut with "…" only when it is wider than the room by horizontalAdvance, the measure rooms
// are sized with. QFontMetrics::elidedText measures the shaped text, which can come out a point
// wider, and so cuts names that have exactly their room ("b.png" drawn as "b…g").
QString elidedToFit(const QFontMetrics& metrics, const QString& text, Qt::TextElideMode mode, int width);

} // namespace quorvelle::ui
