#include "core/steps/RenameTokens.h"

#include "core/text/PathNames.h"

#include <QChar>
#include <QLocale>
#include <QStringList>
#include <limits>
#include <string>
#include <string_view>

namespace quorvelle::RenameTokens {

namespace {

bool isUnsafeInFileName(char32_t c) {
    if (isUnsafeFileNameCharacter(c))
        return true;
    // Catches invisible characters such as line feeds and zero-width joiners. A lone surrogate has
    // a category of its own, so this test leaves it alone.
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isTrimmed(char32_t c) {
    return c == U'.' || c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

// Covers spaces, tabs and line separators only. Hyphens and underscores do not end a word, so
// “foo-bar” is one word.
bool isWordBreak(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 ||
           c == 0x2028 || c == 0x2029 || QChar::category(c) == QChar::Separator_Space;
}

QString fromCodePoint(char32_t c) {
    // A lone surrogate is a byte of the name that is not UTF-8 (PathNames.h): kept as it is.
    if (QChar::isSurrogate(c))
        return QString(QChar(static_cast<char16_t>(c)));
    return QString::fromUcs4(&c, 1);
}

// The name's characters, each byte that is not UTF-8 one of its own (its lone surrogate), so that an
// operation changes what it can decode and keeps every other byte.
std::u32string charactersOf(const QString& text) {
    std::u32string characters;
    characters.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        // A valid pair is one character in two units, so both are consumed. The bounds test comes
        // before the look at the next unit, which a high surrogate at the end does not have.
        if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            characters += QChar::surrogateToUcs4(c, text[index + 1]);
            ++index;
        } else {
            // An unpaired surrogate also lands here and keeps its value, which lets fromCodePoint
            // restore it exactly.
            characters += c.unicode();
        }
    }
    return characters;
}

QString textOf(std::u32string_view characters) {
    QString text;
    text.reserve(static_cast<qsizetype>(characters.size()));
    for (const char32_t c : characters)
        text += fromCodePoint(c);
    return text;
}

} // namespace

// Saturates, since signed overflow would be undefined: 5 plus index 2 gives 7, but the largest
// value plus 1 stays the largest value.
std::int64_t sequenceNumber(std::int64_t start, std::int64_t eligibleIndex) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(start, eligibleIndex, &sum))
        return std::numeric_limits<std::int64_t>::max();
    return sum;
}

QString paddedSequenceNumber(std::int64_t value, std::int64_t padding) {
    const QString digits = QString::number(static_cast<qlonglong>(value));
    // Zeros in front of a minus sign would garble the number, so negative values are not padded.
    if (value < 0)
        return digits;
    // Limits the padding, so that a huge setting cannot build an enormous name.
    const qsizetype width = static_cast<qsizetype>(std::min<std::int64_t>(padding, 255));
    // Also covers zero or negative padding, and ensures that the zero count below is positive.
    if (digits.size() >= width)
        return digits;
    // For value 7 and padding 3, two zeros go before one digit, giving 007.
    return QString(width - digits.size(), QLatin1Char('0')) + digits;
}

// Replaces first and trims afterwards, so a dash that came from a replacement stops the trimming:
// a line feed followed by “.a” becomes “-.a”. The result may be empty, which callers must handle.
QString sanitizedFileName(const QString& text) {
    std::u32string scalars = charactersOf(text);
    for (char32_t& c : scalars)
        if (isUnsafeInFileName(c))
            c = U'-';
    std::size_t first = 0;
    std::size_t last = scalars.size();
    while (first < last && isTrimmed(scalars[first]))
        ++first;
    // The bound is first, not zero, so a name made only of dots and spaces yields an empty range
    // and not a negative length.
    while (last > first && isTrimmed(scalars[last - 1]))
        --last;
    return textOf(std::u32string_view(scalars).substr(first, last - first));
}

// Takes its own copy to edit. Slash separates path components and a null character ends a path, so
// neither can stay in a name.
QString fileNameComponent(QString text) {
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    text.replace(QChar(u'\0'), QLatin1Char('-'));
    // "." and ".." name a folder, not a file: a result without extension would land outside its folder.
    if (text == u"." || text == u"..")
        return {};
    return text;
}

QString formatDate(const QDateTime& date) {
    // Converts before taking the day, as a moment late in the evening in UTC may already be the
    // next day locally.
    const QDate day = date.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Replaces known tokens and leaves other text alone, including unknown tokens. “{name}-{width}”
// with name “cat” and width 800 gives “cat-800”; without a width it gives “cat-”.
QString expandPattern(const QString& pattern, const PatternValues& values) {
    const auto number = [](const std::optional<std::int64_t>& value) {
        return value ? QString::number(static_cast<qlonglong>(*value)) : QString();
    };
    // Tests for presence and validity, so an invalid date expands to nothing.
    const auto date = [](const std::optional<QDateTime>& value) {
        return value && value->isValid() ? formatDate(*value) : QString();
    };
    const std::pair<QLatin1StringView, QString> tokens[] = {
        {QLatin1StringView("{original-name}"), values.originalName},
        {QLatin1StringView("{name}"), values.name},
        {QLatin1StringView("{original-ext}"), values.originalExtension},
        {QLatin1StringView("{ext}"), values.extension},
        {QLatin1StringView("{sequence}"), values.sequence},
        {QLatin1StringView("{width}"), number(values.width)},
        {QLatin1StringView("{height}"), number(values.height)},
        {QLatin1StringView("{created}"), date(values.created)},
        {QLatin1StringView("{modified}"), date(values.modified)},
        {QLatin1StringView("{folder}"), values.folder},
    };
    QString text = pattern;
    // Matches case exactly, so “{Name}” stays in the result as typed.
    for (const auto& [token, value] : tokens)
        text.replace(token, value, Qt::CaseSensitive);
    return text;
}

QString changedCase(const QString& text, CaseStyle style) {
    switch (style) {
    case CaseStyle::lowercase:
        return changingDecodableRuns(text, [](const QString& run) { return run.toLower(); });
    case CaseStyle::uppercase:
        // Maps strings and not single characters, as uppercase can be longer: “ß” becomes “SS”.
        return changingDecodableRuns(text, [](const QString& run) { return run.toUpper(); });
    case CaseStyle::capitalized:
        break;
    }
    QString result;
    result.reserve(text.size());
    // Starts true so that the first word is capitalized without a break before it. Breaks set it
    // again and other characters clear it: “my hOLIDAY” becomes “My Holiday”.
    bool atWordStart = true;
    for (char32_t c : charactersOf(text)) {
        if (QChar::isSurrogate(c)) {
            // A byte that is not UTF-8 is kept; it is part of its word.
            result += fromCodePoint(c);
            atWordStart = false;
        } else if (isWordBreak(c)) {
            result += fromCodePoint(c);
            atWordStart = true;
        } else if (atWordStart) {
            // Title case differs from uppercase for a few joined letters, such as “ǆ”, where only
            // the first part is raised.
            result += fromCodePoint(QChar::toTitleCase(c));
            atWordStart = false;
        } else {
            result += fromCodePoint(c).toLower();
        }
    }
    return result;
}

} // namespace quorvelle::RenameTokens
