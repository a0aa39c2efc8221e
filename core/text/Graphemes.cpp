/*
 * Measures and shortens text without splitting what a reader sees as one character, either by
 * character count or by UTF-8 size. Cuts are made at the boundaries Qt's finder reports, and
 * utf8Size supplies the byte cost of each piece.
 */
#include "core/text/Graphemes.h"

#include <QTextBoundaryFinder>

namespace quorvelle {

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0 and returns -1 past the last boundary, so empty text counts as 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString leftGraphemes(const QString& text, qsizetype count) {
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while ((position = finder.toNextBoundary()) > 0)
        if (++seen == count)
            return text.left(position);
    return text;
}

qsizetype utf8Size(const QString& text) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text[i + 1].unicode()))
            bytes += 4, ++i;
        else
            bytes += 3; // a lone surrogate counts as U+FFFD
    }
    return bytes;
}

QString leftWithinUtf8Size(const QString& text, qsizetype bytes) {
    if (utf8Size(text) <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype fitting = 0;
    qsizetype used = 0;
    // fitting trails one boundary behind position, so a break leaves it at the last cluster that
    // still fit.
    for (qsizetype position = 0; (position = finder.toNextBoundary()) > 0; fitting = position) {
        used += utf8Size(text.mid(fitting, position - fitting));
        if (used > bytes)
            break;
    }
    if (fitting > 0)
        return text.left(fitting);
    // One character larger than the whole allowance: cut between its code points instead.
    used = 0;
    // For "e" plus a combining acute (1 + 2 bytes) and an allowance of 2, the first pass keeps
    // nothing; this one keeps the "e". An allowance of 0 gives empty text.
    for (qsizetype position = 0; position < text.size(); position = fitting) {
        const qsizetype next =
            position + (text[position].isHighSurrogate() && position + 1 < text.size() ? 2 : 1);
        used += utf8Size(text.mid(position, next - position));
        if (used > bytes)
            break;
        fitting = next;
    }
    return text.left(fitting);
}

} // namespace quorvelle
