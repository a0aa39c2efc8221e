#pragma once

#include <QString>

namespace quorvelle {

// Text lengths (Recipe limits, quoted tool output) count user-perceived characters (extended grapheme
// clusters).
qsizetype graphemeCount(const QString& text);

// The first `count` user-perceived characters of the text (all of it when it is shorter).
QString leftGraphemes(const QString& text, qsizetype count);

// The bytes the text takes in UTF-8. A lone surrogate, which has no UTF-8 form, counts as the three
// bytes of U+FFFD, so the count is never below what QString::toUtf8 writes.
qsizetype utf8Size(const QString& text);

// The longest start of the text that takes at most `bytes` in UTF-8 and ends at a user-perceived
// character's end; at a code point's end only when not even its first character fits.
QString leftWithinUtf8Size(const QString& text, qsizetype bytes);

} // namespace quorvelle
