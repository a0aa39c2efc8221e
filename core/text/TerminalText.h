#pragma once

#include <QString>

namespace quorvelle {

// Tool output as a terminal would show it, for a view that is no terminal: escape sequences (colours,
// cursor moves, window titles) and other control characters are dropped, tabs and line feeds kept, and
// a line redrawn with carriage returns (a progress bar) keeps only what was drawn last.
QString withoutTerminalControls(const QString& text);

} // namespace quorvelle
