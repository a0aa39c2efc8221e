#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace quorvelle::ui {

// Stand-ins for views that are not built yet, each named after the view that replaces it, so the
// windows and presentations that hold them already work end to end.

// A single window's content: its title, quietly.
QWidget* makePlaceholderView(const QString& title, QWidget* parent = nullptr);

// A sheet with its title and a Close button (which rejects it).
QDialog* makePlaceholderSheet(const QString& objectName, const QString& title, QWidget* parent);

} // namespace quorvelle::ui
