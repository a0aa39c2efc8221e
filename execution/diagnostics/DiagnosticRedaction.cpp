#include "execution/diagnostics/DiagnosticRedaction.h"

#include "core/plan/PlannedFile.h"
#include "core/text/PathNames.h"
#include "execution/operations/FileOperations.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace quorvelle {

namespace {

namespace fs = std::filesystem;

QString replaceAll(QString text, const QRegularExpression& pattern, const QString& replacement) {
    return text.replace(pattern, replacement);
}

bool isByteStandIn(char32_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The characters of a key text, each stand-in for a byte kept as one (QString::toUcs4 would make it
// U+FFFD).
QList<char32_t> codePoints(const QString& text) {
    QList<char32_t> characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            characters.append(QChar::surrogateToUcs4(text[i], text[i + 1]));
            ++i;
        } else {
            characters.append(text[i].unicode());
        }
    }
    return characters;
}

QString characterText(char32_t c) {
    if (!QChar::requiresSurrogates(c))
        return QString(QChar(static_cast<char16_t>(c)));
    const QChar pair[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(pair, 2);
}

// What tools do not print as it is: control and format characters (U+202E among them), and the bytes
// that are not UTF-8 (a key text's stand-ins, or U+FFFD once decoded).
bool isUnprintable(char32_t c) {
    if (c == QChar::ReplacementCharacter || isByteStandIn(c))
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

enum class Shown { kept, question, dropped, ffmpegQuestion, hex, hexWithC, octal, octalWithC, json };

QString cEscape(char32_t c, bool json) {
    switch (c) {
    case U'\a':
        return json ? QString() : QStringLiteral("\\a");
    case U'\b':
        return QStringLiteral("\\b");
    case U'\t':
        return QStringLiteral("\\t");
    case U'\n':
        return QStringLiteral("\\n");
    case U'\v':
        return json ? QString() : QStringLiteral("\\v");
    case U'\f':
        return QStringLiteral("\\f");
    case U'\r':
        return QStringLiteral("\\r");
    default:
        return {};
    }
}

QString escapedBytes(const QByteArray& bytes, bool octal) {
    QString text;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += octal ? QStringLiteral("\\%1").arg(value, 3, 8, QLatin1Char('0'))
                      : QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// One unprintable character as a tool shows it: FFmpeg's log puts "?" for the controls other than
// \b to \r, ls and shells escape in octal, Python in hex, JSON as \uNNNN.
QString shownCharacter(char32_t c, Shown shown) {
    const QString itself = characterText(c);
    switch (shown) {
    case Shown::kept:
        return itself;
    case Shown::question:
        return QStringLiteral("?");
    case Shown::dropped:
        return {};
    case Shown::ffmpegQuestion:
        return c < 0x08 || (c > 0x0D && c < 0x20) ? QStringLiteral("?") : itself;
    case Shown::hex:
    case Shown::octal:
    case Shown::hexWithC:
    case Shown::octalWithC:
        if (const QString escape = cEscape(c, false);
            !escape.isEmpty() && (shown == Shown::hexWithC || shown == Shown::octalWithC))
            return escape;
        return escapedBytes(itself.toUtf8(), shown == Shown::octal || shown == Shown::octalWithC);
    case Shown::json:
        if (const QString escape = cEscape(c, true); !escape.isEmpty())
            return escape;
        return QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
    }
    return itself;
}

// A byte that is not UTF-8 (or U+FFFD, whose byte is lost) as a tool shows it.
QString shownByte(char32_t c, Shown shown) {
    const bool known = c != QChar::ReplacementCharacter;
    switch (shown) {
    case Shown::question:
        return QStringLiteral("?");
    case Shown::dropped:
        return {};
    case Shown::hex:
    case Shown::octal:
        if (known)
            return escapedBytes(QByteArray(1, static_cast<char>(c - 0xDC00)), shown == Shown::octal);
        break;
    default:
        break;
    }
    return QString(QChar::ReplacementCharacter);
}

// Every text a tool can print a name in, from its key text: its unprintable characters each kept,
// as "?", dropped or escaped, and its other bytes kept, as U+FFFD, as "?", dropped or escaped.
QStringList printedForms(const QString& key) {
    const QList<char32_t> characters = codePoints(key);
    if (std::ranges::none_of(characters, isUnprintable))
        return {key};
    constexpr std::array characterForms{Shown::kept,           Shown::question,   Shown::dropped,
                                        Shown::ffmpegQuestion, Shown::hex,        Shown::hexWithC,
                                        Shown::octal,          Shown::octalWithC, Shown::json};
    constexpr std::array byteForms{Shown::kept, Shown::question, Shown::dropped, Shown::hex, Shown::octal};
    QStringList forms{key};
    for (const Shown characterForm : characterForms)
        for (const Shown byteForm : byteForms) {
            QString form;
            for (const char32_t c : characters)
                if (c == QChar::ReplacementCharacter || isByteStandIn(c))
                    form += shownByte(c, byteForm);
                else
                    form += isUnprintable(c) ? shownCharacter(c, characterForm) : characterText(c);
            // A form of no letter or digit, such as "?", tells nothing and stands everywhere.
            if (!forms.contains(form) &&
                std::ranges::any_of(form, [](QChar c) { return c.isLetterOrNumber(); }))
                forms.append(form);
        }
    return forms;
}

// A name's runs of six or more printable characters, for a tool that shows the rest some other way.
QStringList printableRuns(const QString& key) {
    QStringList runs;
    QString run;
    const auto close = [&] {
        run = run.trimmed();
        if (codePoints(run).size() >= 6 && run != key && !runs.contains(run))
            runs.append(run);
        run.clear();
    };
    for (const char32_t c : codePoints(key)) {
        if (isUnprintable(c))
            close();
        else
            run += characterText(c);
    }
    close();
    return runs;
}

// Every text a message can hold the path in: our decoding and Qt's (tools' output, QFile::decodeName)
// each put U+FFFD for bytes that are not UTF-8, though not always as many; an argument keeps them; a
// tool may show the unprintable characters its own way.
void addForms(QStringList& texts, const QString& key) {
    if (key.isEmpty() || key == QLatin1String("/"))
        return;
    for (const QString& text : printedForms(key))
        if (!texts.contains(text))
            texts.append(text);
}

void addForms(QStringList& texts, const fs::path& path) {
    if (path.empty())
        return;
    const QString native = QString::fromUtf8(path.native());
    for (const QString& text : {displayText(path), native})
        if (!text.isEmpty() && text != QLatin1String("/") && !texts.contains(text))
            texts.append(text);
    addForms(texts, keyText(path));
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
    // A run is shorter than the forms it comes from, which so go first where they stand; a name's
    // run before the same run of its path.
    const auto addRuns = [&](const QStringList& texts, const QString& placeholder) {
        for (const QString& value : texts)
            for (const QString& run : printableRuns(value))
                if (text.contains(run))
                    values.push_back({run, placeholder, false});
    };
    addRuns(handled.names, QStringLiteral("<file>"));
    addRuns(handled.paths + handled.folders, QStringLiteral("<path>"));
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
        addForms(handled.names, name);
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
            "quorvellerecipe|wav|mp3|m4a|aac|flac|ogg|opus|mkv|avi|webm)\\b"),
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
