#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quorvelle::ui {

// A wrapping caption in an inspector (caption size, secondary), lined up with the rows' controls
// when indented.
QLabel* makeCaption(const QString& text, bool indented, QWidget* parent);

} // namespace quorvelle::ui
