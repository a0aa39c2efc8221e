/*
 * Makes names fit to stand in a sentence: characters that would break or reorder the text are
 * replaced, and right-to-left text is isolated. withShownQuotedNames cuts a message at its
 * quotation marks and hands what they enclose to shownName, which walks the UTF-16 units with the
 * help of two character tests. Showing a name twice must change nothing the second time.
 */
#include "core/text/ShownNames.h"

namespace quorvelle {

namespace {

bool isBidirectionalControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool needsIsolate(char32_t c) {
    const QChar::Direction direction = QChar::direction(c);
    return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN;
}

} // namespace

QString shownName(const QString& name) {
    // Shown already: a helper that shows the quoted names of a message may get one.
    constexpr char16_t isolateStart = 0x2068;
    constexpr char16_t isolateEnd = 0x2069;
    if (name.size() >= 2 && name.front() == QChar(isolateStart) && name.back() == QChar(isolateEnd)) {
        const QString inner = name.sliced(1, name.size() - 2);
        // The outer marks count as ours only if the inside comes back unchanged or as this very
        // name; otherwise the loop below turns them into U+FFFD.
        if (const QString again = shownName(inner); again == inner || again == name)
            return name;
    }
    QString shown;
    shown.reserve(name.size() + 2);
    bool isolate = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name[i];
        // A valid pair is tested as one code point and copied whole; a lone surrogate falls
        // through and becomes U+FFFD.
        if (unit.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            isolate = isolate || needsIsolate(QChar::surrogateToUcs4(unit, name[i + 1]));
            shown.append(unit).append(name[++i]);
            continue;
        }
        const char16_t c = unit.unicode();
        if (c < 0x20)
            shown.append(QChar(char16_t(0x2400 + c)));
        else if (c == 0x7F)
            shown.append(QChar(char16_t(0x2421)));
        else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isBidirectionalControl(c) ||
                 unit.isSurrogate())
            shown.append(QChar::ReplacementCharacter);
        else {
            isolate = isolate || needsIsolate(c);
            shown.append(unit);
        }
    }
    if (!isolate)
        return shown;
    return QChar(isolateStart) + shown + QChar(isolateEnd);
}

QString withShownQuotedNames(const QString& text) {
    QString shown;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'“', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'”', open + 1);
        // With no complete pair left, the rest is copied as it stands.
        if (close < 0)
            break;
        shown += QStringView(text).sliced(at, open + 1 - at);
        shown += shownName(text.sliced(open + 1, close - open - 1));
        // The closing mark isn't copied yet: it begins the next piece.
        at = close;
    }
    shown += QStringView(text).sliced(at);
    return shown;
}

} // namespace quorvelle
