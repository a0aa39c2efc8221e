/*
 * Reduces brew's console output to a short text for showing progress. A line is trimmed, loses its
 * "==> " marker and is then judged by its first word, with one block of rules for each known word.
 * A line that names no package gives no activity, so callers can pass in everything brew prints.
 */
#include "homebrew/HomebrewActivity.h"

#include <QStringList>

namespace quorvelle {

namespace {

// Unicode space separators and the tab; never line breaks.
bool isHorizontalSpace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Trims both ends; text of nothing but spaces moves begin up to end and gives an empty string.
QString trimmedHorizontally(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin]))
        ++begin;
    while (end > begin && isHorizontalSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// "downloading"/"installing" + a single package name, as brew prints it after "Fetching " or "Installing ".
std::optional<QString> singleName(const QString& line, const QString& rest, const char* verb) {
    // A colon or an inner space marks a sentence or a list, not one name: "Fetching lame" passes,
    // "Fetching dependencies for ffmpeg: lame" does not.
    if (rest.isEmpty() || line.contains(u':') || rest.contains(u' '))
        return std::nullopt;
    return QLatin1String(verb) + rest;
}

} // namespace

std::optional<QString> parseHomebrewActivityLine(const QString& rawLine) {
    QString line = trimmedHorizontally(rawLine);
    if (line.startsWith(QLatin1String("==> ")))
        line.remove(0, 4);

    const auto restAfter = [&line](QLatin1String prefix) {
        // The slice relies on startsWith(prefix) having been checked; it is trimmed again because
        // more spaces may follow the prefix.
        return trimmedHorizontally(QStringView(line).sliced(prefix.size()));
    };

    if (const QLatin1String prefix("Fetching "); line.startsWith(prefix))
        return singleName(line, restAfter(prefix), "downloading ");

    if (const QLatin1String prefix("Downloading "); line.startsWith(prefix)) {
        const QLatin1String core("/homebrew/core/");
        const qsizetype at = line.indexOf(core);
        if (at >= 0) {
            // From ".../homebrew/core/lame/blobs/x" this keeps "lame/blobs/x", whose first piece
            // is the name. Without "/blobs/" the line gives no activity.
            const QString path = line.sliced(at + core.size());
            const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
            if (pieces.isEmpty() || !path.contains(QLatin1String("/blobs/")))
                return std::nullopt;
            return QStringLiteral("downloading ") + pieces.first();
        }
    }

    if (const QLatin1String prefix("Installing "); line.startsWith(prefix)) {
        const QLatin1String dependency(" dependency: ");
        // Looked for first, since singleName refuses a colon: "Installing ffmpeg dependency: lame"
        // gives "installing lame".
        const qsizetype at = line.indexOf(dependency);
        if (at >= 0)
            return QStringLiteral("installing ") +
                   trimmedHorizontally(QStringView(line).sliced(at + dependency.size()));
        return singleName(line, restAfter(prefix), "installing ");
    }

    if (const QLatin1String prefix("Pouring "); line.startsWith(prefix)) {
        const QString rest = restAfter(prefix);
        if (rest.isEmpty())
            return std::nullopt;
        // The name ends at the first double dash: "lame--x.bottle.tar.gz" gives "lame".
        const qsizetype dashes = rest.indexOf(QLatin1String("--"));
        const QString name = dashes >= 0 ? rest.first(dashes) : rest;
        if (name.isEmpty())
            return std::nullopt;
        return QStringLiteral("installing ") + name;
    }

    return std::nullopt;
}

std::optional<QString> latestHomebrewActivity(const QString& output) {
    std::optional<QString> latest;
    // A line without an activity leaves the earlier one in place, so the last match wins.
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
        if (auto activity = parseHomebrewActivityLine(line))
            latest = std::move(activity);
    return latest;
}

} // namespace quorvelle
