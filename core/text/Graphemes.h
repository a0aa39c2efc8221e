#pragma once

#include <QString>

namespace quorvelle {

// Text lengths (Recipe limits, quoted tool output) count user-perceived characters (extended grapheme
// clusters).
qsizetype graphemeCount(const QString& text);

// The first `count` user-perceived characters of the text (all of it when it is shorter).
QString leftGraphemes(const QString& text, qsizetype count);

} // namespace quorvelle
