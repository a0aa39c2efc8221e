#pragma once

#include <QString>

class QWidget;

namespace quorvelle::ui {

// Stand-ins for views that are not built yet, each named after the view that replaces it, so the
// windows and presentations that hold them already work end to end.

// A single window's content: its title, quietly.
QWidget* makePlaceholderView(const QString& title, QWidget* parent = nullptr);

} // namespace quorvelle::ui
