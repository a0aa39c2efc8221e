#include "core/text/PathNames.h"

#include <algorithm>
#include <string>

namespace quorvelle {

namespace {

// Length of the valid UTF-8 sequence starting at bytes[i] and its code point, or 0 when invalid
// (overlong forms, surrogates and values above U+10FFFF included).
int utf8Sequence(const std::string& bytes, std::size_t i, char32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

QString decode(const std::string& bytes, bool keepInvalidBytes) {
    // Most names are plain ASCII: one conversion, no per-character work (this runs for every queued
    // file on every preview).
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));

    // Every byte gives at most one UTF-16 unit, so the bytes' count bounds the text's.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const int length = utf8Sequence(bytes, i, codePoint);
        if (length == 0) {
            *out++ = keepInvalidBytes ? char16_t(0xDC00 + static_cast<unsigned char>(bytes[i]))
                                      : char16_t(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
        } else {
            *out++ = char16_t(codePoint);
        }
        i += static_cast<std::size_t>(length);
    }
    text.truncate(out - reinterpret_cast<char16_t*>(text.data()));
    return text;
}

// Position of the dot that starts the extension, or -1.
qsizetype extensionDot(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return -1;
    return dot;
}

} // namespace

QString displayText(const std::filesystem::path& path) {
    return decode(path.native(), false);
}

QString keyText(const std::filesystem::path& path) {
    return decode(path.native(), true);
}

std::filesystem::path pathFromKeyText(const QString& text) {
    // Most texts hold no stand-in for a byte: their UTF-8 is their bytes.
    if (std::none_of(text.cbegin(), text.cend(),
                     [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }))
        return std::filesystem::path(text.toStdString());
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Surrogate pairs are taken whole below, so a low surrogate seen here stands alone.
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes.push_back(static_cast<char>(unit - 0xDC00));
            continue;
        }
        qsizetype length = 1;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode()))
            length = 2;
        bytes += text.mid(i, length).toStdString();
        i += length - 1;
    }
    return std::filesystem::path(std::move(bytes));
}

QString displayTextOfKey(const QString& text) {
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown[i].unicode();
        // The low half of a pair is a character's, not a byte's stand-in.
        if (unit >= 0xDC80 && unit <= 0xDCFF && !(i > 0 && shown[i - 1].isHighSurrogate()))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString changingDecodableRuns(const QString& text, const std::function<QString(const QString&)>& change) {
    QString result;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const bool pairedLow = i > 0 && text[i - 1].isHighSurrogate();
        const bool pairedHigh = i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const bool lone =
            QChar::isLowSurrogate(unit) ? !pairedLow : QChar::isHighSurrogate(unit) && !pairedHigh;
        if (!lone)
            continue;
        result += change(text.mid(runStart, i - runStart));
        result += text[i];
        runStart = i + 1;
    }
    if (runStart == 0)
        return change(text);
    return result + change(text.mid(runStart));
}

QString pathExtension(const QString& fileName) {
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString deletingPathExtension(const QString& fileName) {
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

bool isUnsafeFileNameCharacter(char32_t c) {
    switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace quorvelle
