#pragma once

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace quorvelle {

// The error interpreters' one test: plain substrings of the lower-cased error text, no patterns.
inline bool containsAnyPhrase(const QString& lowered, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases)
        if (lowered.contains(QLatin1String(phrase)))
            return true;
    return false;
}

// The sentences several interpreters give for the same cause.
inline QString damagedImageSentence() {
    return QStringLiteral("This image is damaged or incomplete.");
}

inline QString diskFullSentence() {
    return QStringLiteral("The disk is full.");
}

// A tool's own words for a full disk: the system's sentence for ENOSPC, and libjpeg's (cjpeg,
// ImageMagick) "Output file write error --- out of disk space?".
inline bool saysDiskIsFull(const QString& lowered) {
    return containsAnyPhrase(lowered, {"no space left", "out of disk space"});
}

inline QString stagedFileNotWrittenSentence(const QString& toolName) {
    return QStringLiteral("%1 could not write the staged file.").arg(toolName);
}

// Also the sentence of a tool run that has no interpreter of its own.
inline QString unexpectedExitSentence(const QString& toolName, std::int32_t exitStatus) {
    return QStringLiteral("%1 exited unexpectedly (status %2).").arg(toolName).arg(exitStatus);
}

// A tool's own error line passed on when none of the interpreter's phrases matched it.
inline QString toolReportedSentence(const QString& toolName, const QString& line) {
    return QStringLiteral("%1 reported an error: %2").arg(toolName, line);
}

// Whether an interpreter's sentence names no cause (the two above): only then may the run's own
// observations, such as a temporary folder with no room left, stand in for it.
inline bool namesNoCause(const QString& sentence) {
    return sentence.contains(QLatin1String(" exited unexpectedly (status ")) ||
           sentence.contains(QLatin1String(" reported an error: "));
}

} // namespace quorvelle
