#pragma once

#include <QString>
#include <filesystem>
#include <functional>

namespace quorvelle {

// Texts made from file-system paths. Linux file names are bytes and need not be UTF-8, so code that
// opens a file keeps the std::filesystem::path; these texts are for showing, keying and naming.

// The path as UTF-8 text, each byte that is not valid UTF-8 shown as U+FFFD. Never open a file by it:
// two different names can give the same text.
QString displayText(const std::filesystem::path& path);

// A text that keeps every byte: valid UTF-8 decodes as usual and every other byte b becomes the lone
// surrogate U+DC00 + b, which no valid UTF-8 text contains. Distinct paths give distinct texts.
QString keyText(const std::filesystem::path& path);

// The inverse of keyText: the path whose bytes keyText turned into this text.
std::filesystem::path pathFromKeyText(const QString& text);

// A key text with each run of decodable text changed by `change` and every byte it keeps that is not
// UTF-8 left where it is: a case change or a normalization that keeps a name's other bytes.
QString changingDecodableRuns(const QString& text, const std::function<QString(const QString&)>& change);

// A key text as displayText shows its path: every byte it keeps that is not UTF-8 as U+FFFD.
QString displayTextOfKey(const QString& text);

// The extension of a file name: the text after its last dot, unless that dot is the first character
// (".profile" has none) or the last one ("name." has none). Empty when there is none.
QString pathExtension(const QString& fileName);

// The file name without its extension and that extension's dot; the name itself when it has none.
QString deletingPathExtension(const QString& fileName);

// The nine characters that some platform forbids in a file name (/ \ : * ? " < > |) and the line
// breaks (U+000A to U+000D, U+0085, U+2028, U+2029): what a name made from user text must not carry.
bool isUnsafeFileNameCharacter(char32_t c);

} // namespace quorvelle
