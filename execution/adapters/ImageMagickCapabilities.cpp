/*
 * Reads ImageMagick's text output into a version and a set of formats. Both parsers split it into
 * lines and words with the same helper and pass over lines that don't fit, so unfamiliar output
 * yields less instead of failing. Nothing is kept between calls, and the parsers can be used apart
 * or joined by fromOutputs.
 */
#include "execution/adapters/ImageMagickCapabilities.h"

#include <QStringList>

namespace quorvelle {

namespace {

// Lines at line feeds and words at spaces only, empties dropped: tabs are part of a word.
std::vector<QStringList> wordsByLine(const QString& output) {
    std::vector<QStringList> lines;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return lines;
}

// The match is exact, so the caller strips stars and upper-cases first. The table has no JPEG XL
// row, which keeps jxl out of the writable set.
std::optional<ImageFormat> formatNamed(const QString& name) {
    static const std::pair<QLatin1StringView, ImageFormat> names[] = {
        {QLatin1StringView("JPEG"), ImageFormat::jpeg}, {QLatin1StringView("PNG"), ImageFormat::png},
        {QLatin1StringView("WEBP"), ImageFormat::webp}, {QLatin1StringView("HEIC"), ImageFormat::heic},
        {QLatin1StringView("AVIF"), ImageFormat::avif}, {QLatin1StringView("TIFF"), ImageFormat::tiff},
        {QLatin1StringView("GIF"), ImageFormat::gif},
    };
    for (const auto& [text, format] : names)
        if (name == text)
            return format;
    return std::nullopt;
}

// The format list can mark a name with a star: "JPEG*" becomes "JPEG". A word of stars alone
// becomes empty and matches no format.
QString withoutStars(QString word) {
    while (word.startsWith(QLatin1Char('*')))
        word.remove(0, 1);
    while (word.endsWith(QLatin1Char('*')))
        word.chop(1);
    return word;
}

} // namespace

std::optional<QString> ImageMagickCapabilities::parseVersion(const QString& versionOutput) {
    for (const QStringList& words : wordsByLine(versionOutput))
        for (qsizetype i = 0; i + 1 < words.size(); ++i)
            if (words[i] == QLatin1String("ImageMagick"))
                return words[i + 1];
    return std::nullopt;
}

std::set<ImageFormat> ImageMagickCapabilities::parseWritableFormats(const QString& formatListOutput) {
    std::set<ImageFormat> formats;
    for (const QStringList& words : wordsByLine(formatListOutput)) {
        if (words.size() < 3)
            continue;
        const std::optional<ImageFormat> format = formatNamed(withoutStars(words[0]).toUpper());
        if (!format)
            continue;
        // The mode word ("rw+", "r--") is the first short word; module names can be short too,
        // but they are upper case.
        for (qsizetype i = 1; i < words.size(); ++i) {
            // The test is case-sensitive: in "WEBP* WEBP rw+" the module word has only a capital
            // W, so "rw+" is the one that counts.
            if (words[i].size() <= 4 && words[i].contains(QLatin1Char('w'))) {
                formats.insert(*format);
                break;
            }
        }
    }
    return formats;
}

ImageMagickCapabilities ImageMagickCapabilities::fromOutputs(const QString& versionOutput,
                                                             const QString& formatListOutput) {
    return {parseVersion(versionOutput).value_or(QStringLiteral("unknown")),
            parseWritableFormats(formatListOutput)};
}

} // namespace quorvelle
