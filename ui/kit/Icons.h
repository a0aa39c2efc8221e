#pragma once

#include <QColor>
#include <QIcon>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace quorvelle::ui {

// Symbols are named as the views name them ("exclamationmark.triangle.fill", "plus") and drawn from the
// bundled SVG set. An icon is tinted when painted: with the given colour, or else with the palette's
// text colour for its mode, so it follows the theme and greys out when disabled.
// A name the table does not know gives a null icon and a warning under symbolLog().
QIcon symbolIcon(const QString& symbolName, const QColor& tint = QColor());

const QLoggingCategory& symbolLog();

// The resource path of a symbol's SVG file; empty for a name the table does not know.
QString symbolResourcePath(const QString& symbolName);

// Every name the table knows, sorted.
QStringList knownSymbolNames();

} // namespace quorvelle::ui
