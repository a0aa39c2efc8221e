/*
 * Writes a command as one line of shell text. shellLine joins the executable, as it stands, with
 * its arguments; shellQuoted leaves an argument bare when isShellSafe accepts it and puts it in
 * single quotes otherwise.
 */
#include "execution/CommandPreview.h"

#include "execution/GifskiAdapter.h"

namespace quorvelle {

namespace {

bool isShellSafe(const QString& argument) {
    // An empty argument needs quotes, or it would vanish from the line.
    if (argument.isEmpty())
        return false;
    for (char32_t c : argument.toStdU32String()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            continue;
        default:
            if (c < 0x80 && QByteArrayView("-_.,:=+/%@").contains(static_cast<char>(c)))
                continue;
            return false;
        }
    }
    return true;
}

QString shellQuoted(const QString& argument) {
    if (isShellSafe(argument))
        return argument;
    QString escaped = argument;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped one and reopens it: it's becomes 'it'\''s'.
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

QString CommandPreview::Command::shellLine() const {
    static const QString framesSuffix = QLatin1Char('/') + QLatin1String(GIFFrames::shellPattern);
    QStringList words{executable};
    for (const QString& argument : arguments) {
        // Only the folder is quoted; the pattern stays outside the quotes, where a shell can still
        // expand it.
        if (argument.endsWith(framesSuffix) && argument.size() > framesSuffix.size())
            words << shellQuoted(argument.chopped(framesSuffix.size())) + framesSuffix;
        else
            words << shellQuoted(argument);
    }
    return words.join(QLatin1Char(' '));
}

} // namespace quorvelle
