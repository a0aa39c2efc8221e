#pragma once

#include "recipes/OpenedRecipe.h"
#include "ui/kit/Style.h"

#include <QDateTime>
#include <QFont>
#include <QString>
#include <vector>

class QFrame;
class QLabel;
class QLocale;
class QScrollArea;
class QWidget;

namespace quorvelle::ui {

// Pieces the Recipe sheets share.

// One orange row per compatibility warning: the warning symbol and the message, in the caption font.
QWidget* makeCompatibilityWarningRows(const std::vector<RecipeCompatibilityWarning>& warnings,
                                      QWidget* parent);

// A thin horizontal line between the parts of a sheet.
QFrame* makeDivider(QWidget* parent);

// A frameless, vertically scrolling area that takes the room a fixed-size sheet has left and never
// asks for more, so long lists scroll inside the sheet.
QScrollArea* makeSheetScrollArea(const QString& objectName, QWidget* parent);

// A Recipe name as a menu item's text: "&" is shown, never read as a keyboard mnemonic.
QString menuItemText(const QString& name);

// A plain-text label that wraps (names, descriptions, messages: never read as markup).
QLabel* makePlainLabel(const QString& text, const QString& objectName, QWidget* parent);

// The first `lines` lines of the text as it wraps at that width in that font, the last one ending in
// "…" when something was cut.
QString firstLines(const QString& text, const QFont& font, int width, int lines);

// Dates in the user's locale and time zone: "Jan 1, 2026", and "Jan 1, 2026 at 9:00 AM".
// The date as the locale writes it with the month's name abbreviated ("Dec 27, 2026", "27. Dez. 2026"),
// the time in its short format.
QString abbreviatedDateFormat(const QLocale& locale);
QString abbreviatedDate(const QDateTime& date);
QString abbreviatedDateAndTime(const QDateTime& date);

} // namespace quorvelle::ui
