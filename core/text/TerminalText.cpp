#include "core/text/TerminalText.h"

namespace quorvelle {

namespace {

constexpr char16_t escape = 0x1B;
constexpr char16_t bell = 0x07;

bool isControl(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// Where the escape sequence that starts at `at` (an ESC) ends, one past its last character.
qsizetype escapeSequenceEnd(const QString& text, qsizetype at) {
    const qsizetype size = text.size();
    if (at + 1 >= size)
        return size;
    const char16_t kind = text[at + 1].unicode();
    if (kind == u'[') {
        // CSI: parameter and intermediate bytes, then one final byte in @ … ~.
        qsizetype end = at + 2;
        while (end < size && text[end].unicode() >= 0x20 && text[end].unicode() <= 0x3F)
            ++end;
        while (end < size && text[end].unicode() >= 0x20 && text[end].unicode() <= 0x2F)
            ++end;
        return end < size && text[end].unicode() >= 0x40 && text[end].unicode() <= 0x7E ? end + 1 : end;
    }
    if (kind == u']' || kind == u'P' || kind == u'X' || kind == u'^' || kind == u'_') {
        // OSC and the other string sequences: up to BEL or ESC \, never past the line.
        for (qsizetype end = at + 2; end < size; ++end) {
            const char16_t c = text[end].unicode();
            if (c == bell)
                return end + 1;
            if (c == escape && end + 1 < size && text[end + 1] == u'\\')
                return end + 2;
            if (c == u'\n')
                return end;
        }
        return size;
    }
    // Two-character sequences, and character-set choices with one more (ESC ( B).
    qsizetype end = at + 1;
    while (end < size && text[end].unicode() >= 0x20 && text[end].unicode() <= 0x2F)
        ++end;
    return end < size ? end + 1 : end;
}

} // namespace

QString withoutTerminalControls(const QString& text) {
    QString result;
    result.reserve(text.size());
    qsizetype lineStart = 0; // where the current line starts in `result`
    bool redrawn = false;    // a carriage return came: what follows is drawn over the line
    for (qsizetype at = 0; at < text.size();) {
        const char16_t c = text[at].unicode();
        if (c == escape) {
            at = escapeSequenceEnd(text, at);
            continue;
        }
        if (c == u'\r') {
            redrawn = true;
            ++at;
            continue;
        }
        if (c == u'\n') {
            redrawn = false;
            result += u'\n';
            lineStart = result.size();
            ++at;
            continue;
        }
        if (redrawn) {
            // Only a carriage return followed by more of the line overwrites it; CR LF ends it as it was.
            result.truncate(lineStart);
            redrawn = false;
        }
        if (!isControl(c))
            result += QChar(c);
        ++at;
    }
    return result;
}

} // namespace quorvelle
