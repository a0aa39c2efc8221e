#include "recipes/RecipeFileName.h"

#include "core/text/Graphemes.h"
#include "core/text/PathNames.h"
#include "recipes/Recipe.h"

#include <QStringView>
#include <QTextBoundaryFinder>

namespace quorvelle {
namespace {

constexpr qsizetype longestFileNameBytes = 255;
constexpr qsizetype longestSanitizedName = 100;

bool isReplaced(char32_t c) {
    if (isUnsafeFileNameCharacter(c))
        return true;
    // Direction controls would let a name show another extension than the one it has.
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
        c == 0x061C)
        return true;
    return QChar::category(c) == QChar::Other_Control;
}

bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

qsizetype utf8Size(QStringView text) {
    return text.toUtf8().size();
}

// The longest prefix of `text` that fits in `budget` UTF-8 bytes, cut at a grapheme boundary (at a code
// point boundary when not even the first grapheme fits).
QString prefixWithinBytes(const QString& text, qsizetype budget) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype best = 0;
    for (qsizetype position = finder.toNextBoundary(); position > 0; position = finder.toNextBoundary()) {
        if (utf8Size(QStringView(text).left(position)) > budget)
            break;
        best = position;
    }
    if (best == 0) {
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            bytes += utf8Size(QStringView(text).mid(i, width));
            if (bytes > budget)
                break;
            i += width;
            best = i;
        }
    }
    return text.left(best);
}

} // namespace

QString sanitizeRecipeName(const QString& name) {
    QString replaced;
    replaced.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (isReplaced(c))
            replaced += u'-';
        else
            replaced += QString::fromUcs4(&c, 1);
    }
    QString result = trimBlanks(replaced);
    // Dots and blanks go until neither leads: a name like ". .x" must not come out as the hidden ".x",
    // which a listing skips, so the saved Recipe would vanish from the library.
    while (result.startsWith(u'.')) {
        qsizetype dots = 0;
        while (dots < result.size() && result[dots] == u'.')
            ++dots;
        result = trimBlanks(result.mid(dots));
    }
    if (graphemeCount(result) > longestSanitizedName)
        result = trimBlanks(leftGraphemes(result, longestSanitizedName));
    if (result.isEmpty())
        return QStringLiteral("Recipe");
    return result;
}

bool isNumberedVariant(const QString& stem, const QString& base) {
    if (!stem.startsWith(base))
        return false;
    const QString rest = stem.mid(base.size());
    if (rest.isEmpty())
        return true;
    if (rest[0] != u' ')
        return false;
    for (const char32_t c : rest.mid(1).toUcs4())
        if (!QChar::isNumber(c))
            return false;
    return true;
}

QString recipeFileStem(const QString& sanitizedName, qint64 number) {
    const QString suffix = number > 1 ? QStringLiteral(" %1").arg(number) : QString();
    const qsizetype budget = longestFileNameBytes - utf8Size(suffix) - 1 - utf8Size(recipeFileExtension);
    QString stem = sanitizedName;
    if (utf8Size(stem) > budget) {
        stem = trimBlanks(prefixWithinBytes(stem, budget));
        if (stem.isEmpty())
            stem = QStringLiteral("Recipe");
    }
    return stem + suffix;
}

QString recipeFileName(const QString& sanitizedName, qint64 number) {
    return recipeFileStem(sanitizedName, number) + u'.' + QString::fromUtf16(recipeFileExtension);
}

bool stemBelongsToName(const QString& stem, const QString& sanitizedName) {
    if (isNumberedVariant(stem, sanitizedName) || stem == recipeFileStem(sanitizedName, 1))
        return true;
    // A cut name carries its number after the cut: "<cut name> 12".
    const qsizetype space = stem.lastIndexOf(u' ');
    if (space < 0)
        return false;
    const QString digits = stem.mid(space + 1);
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    const qint64 number = digits.toLongLong();
    return number > 1 && stem == recipeFileStem(sanitizedName, number);
}

} // namespace quorvelle
