#pragma once

#include <QStringList>

class QScrollArea;
class QWidget;

namespace quorvelle::ui {

// Warnings and lists inside a fixed-size sheet: one plain-text, wrapping line each in a scroll area
// that takes the room the sheet has, so a long list scrolls instead of being cut off or growing the
// sheet past its size.
QScrollArea* makeScrollingList(const QStringList& lines, QWidget* parent = nullptr);

} // namespace quorvelle::ui
