#include "execution/diagnostics/DiagnosticRedaction.h"

#include "core/plan/PlannedFile.h"
#include "core/text/PathNames.h"
#include "execution/operations/FileOperations.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace quorvelle {

namespace {

namespace fs = std::filesystem;

QString replaceAll(QString text, const QRegularExpression& pattern, const QString& replacement) {
    return text.replace(pattern, replacement);
}

// Every text a message can hold the path in: our decoding and Qt's (tools' output, QFile::decodeName)
// each put U+FFFD for bytes that are not UTF-8, though not always as many; an argument keeps them.
void addForms(QStringList& texts, const fs::path& path) {
    if (path.empty())
        return;
    const QString native = QString::fromUtf8(path.native());
    for (const QString& text : {displayText(path), native, keyText(path)})
        if (!text.isEmpty() && text != QLatin1String("/") && !texts.contains(text))
            texts.append(text);
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A path goes on past a folder up to white space or a quote, as a pattern path does.
bool endsPath(QChar c) {
    return c.isSpace() || c == QLatin1Char('"') || c == u'”' || c == QLatin1Char('\'');
}

struct Value {
    QString text;
    QString placeholder;
    bool isFolder = false;
};

// One pass from left to right, the longest value at each place, so a value never matches inside a
// placeholder or a part of a longer value already replaced. A value that starts or ends with a letter
// or digit counts only where it is not part of a longer word.
QString replaceValues(const QString& text, const HandledNames& handled) {
    std::vector<Value> values;
    const auto add = [&](const QStringList& texts, const QString& placeholder, bool isFolder) {
        for (const QString& value : texts)
            if (!value.isEmpty() && text.contains(value))
                values.push_back({value, placeholder, isFolder});
    };
    add(handled.paths, QStringLiteral("<path>"), false);
    add(handled.folders, QStringLiteral("<path>"), true);
    add(handled.names, QStringLiteral("<file>"), false);
    if (values.empty())
        return text;
    std::ranges::stable_sort(values, std::greater{}, [](const Value& value) { return value.text.size(); });

    QString result;
    result.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const auto found = std::ranges::find_if(values, [&](const Value& value) {
            const qsizetype end = at + value.text.size();
            if (!QStringView(text).sliced(at).startsWith(value.text))
                return false;
            if (isWordCharacter(value.text.front()) && at > 0 && isWordCharacter(text[at - 1]))
                return false;
            return !(isWordCharacter(value.text.back()) && end < text.size() && isWordCharacter(text[end]));
        });
        if (found == values.end()) {
            result.append(text[at++]);
            continue;
        }
        at += found->text.size();
        if (found->isFolder && at < text.size() && text[at] == QLatin1Char('/'))
            while (at < text.size() && !endsPath(text[at]))
                ++at;
        result.append(found->placeholder);
    }
    return result;
}

} // namespace

HandledNames HandledNames::of(const PlannedFile& file) {
    HandledNames handled;
    const fs::path& source = file.input.sourceURL;
    addForms(handled.paths, source);
    addForms(handled.folders, source.parent_path());
    addForms(handled.names, source.filename());
    for (const QString& name : {file.input.displayName, file.resolvedFileName.value_or(QString())})
        if (!name.isEmpty() && !handled.names.contains(name))
            handled.names.append(name);
    if (const std::optional<fs::path> destination = file.destinationPath()) {
        addForms(handled.paths, *destination);
        addForms(handled.names, destination->filename());
    }
    if (file.destinationFolder)
        addForms(handled.folders, *file.destinationFolder);
    // The staged files are named after no user file, but their folder's path may be the user's.
    addForms(handled.folders, temporaryFolder());
    return handled;
}

QString redactForDiagnostics(const QString& text) {
    return redactForDiagnostics(text, QDir::homePath());
}

QString redactForDiagnostics(const QString& text, const HandledNames& handled) {
    return redactForDiagnostics(text, handled, QDir::homePath());
}

QString redactForDiagnostics(const QString& text, const HandledNames& handled, const QString& homePath) {
    return redactForDiagnostics(replaceValues(text, handled), homePath);
}

QString redactForDiagnostics(const QString& text, const QString& homePath) {
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    // Stop set A ends a path at whitespace or a quote; stop set B also at a left curly quote and at
    // the grave accent ImageMagick opens its quotes with, so that the quote's two halves stay together.
    static const QRegularExpression quotedName(QStringLiteral("“[^”]{0,300}”"), unicode);
    static const QRegularExpression absolutePath(QStringLiteral("(?<=^|[\\s:`])/[^\\s\"”']+"), unicode);
    static const QRegularExpression homeRelativePath(QStringLiteral("~/[^\\s\"”']+"), unicode);
    static const QRegularExpression macUserFolder(QStringLiteral("/Users/[^/\\s]+"), unicode);
    static const QRegularExpression linuxUserFolder(QStringLiteral("/home/[^/\\s]+"), unicode);
    static const QRegularExpression bareFileName(
        QStringLiteral(
            "[^\\s“”\"'`]+\\.(jpg|jpeg|png|heic|heif|avif|jxl|webp|tiff|gif|pdf|txt|mov|mp4|zip|dmg|"
            "quorvellerecipe)\\b"),
        unicode | QRegularExpression::CaseInsensitiveOption);

    QString result = replaceAll(text, quotedName, QStringLiteral("“<file>”"));
    result = replaceAll(result, absolutePath, QStringLiteral("<path>"));
    // A home of "/" would turn every slash into "~".
    if (!homePath.isEmpty() && homePath != QLatin1String("/"))
        result.replace(homePath, QStringLiteral("~"), Qt::CaseSensitive);
    result = replaceAll(result, homeRelativePath, QStringLiteral("<path>"));
    result = replaceAll(result, macUserFolder, QStringLiteral("~"));
    result = replaceAll(result, linuxUserFolder, QStringLiteral("~"));
    return replaceAll(result, bareFileName, QStringLiteral("<file>"));
}

} // namespace quorvelle
