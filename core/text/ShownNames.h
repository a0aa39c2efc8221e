#pragma once

#include <QString>

namespace quorvelle {

// A name (a Recipe's, a file's) as a view, an alert or a window title shows it; the stored name stays
// as it is. Control characters become visible: C0 ones as their U+2400 symbols ("␊", "␉"), DEL as
// "␡", C1 ones and line or paragraph separators as U+FFFD; bidirectional controls (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) as U+FFFD too, so none can reorder the sentence around
// the name. A name that then holds right-to-left text is set in an isolate (U+2068 … U+2069), so it
// reads as one run whatever stands beside it; a left-to-right one reads the same without, and is
// left so. A name shown already comes back as it is.
QString shownName(const QString& name);

// The text with each name it quotes between “ and ” shown as shownName shows it: for messages made
// elsewhere (errors, alerts) that quote a name.
QString withShownQuotedNames(const QString& text);

} // namespace quorvelle
