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

} // namespace quorvelle
