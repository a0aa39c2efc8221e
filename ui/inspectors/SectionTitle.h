#pragma once

#include <QMargins>
#include <QString>

class QLabel;
class QWidget;

namespace quorvelle::ui {

// A section title inside an inspector: caption size, semibold, secondary.
QLabel* makeSectionTitle(const QString& text, QMargins margins, QWidget* parent);

} // namespace quorvelle::ui
