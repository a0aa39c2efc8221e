#pragma once

#include "core/steps/RenameParameters.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvelle {

// The text rules of the rename step: numbering, the file-name sanitizer, the pattern tokens and the
// date text. Pure functions over plain values.
namespace RenameTokens {

// start + index, or the largest 64-bit value when the sum overflows (numbering never wraps around).
std::int64_t sequenceNumber(std::int64_t start, std::int64_t eligibleIndex);

// The value in decimal, zero-padded to `padding` characters (at most 255); negative values unpadded.
QString paddedSequenceNumber(std::int64_t value, std::int64_t padding);

// Characters that are unsafe in a file name on any platform, line breaks and control and format
// characters become "-"; spaces, tabs and dots are trimmed from both ends.
QString sanitizedFileName(const QString& text);

// One file-name component: every "/" and every NUL (which would cut a Linux path short) becomes "-";
// "." and ".." become empty.
QString fileNameComponent(QString text);

// The calendar date in the current time zone, "2024-03-09".
QString formatDate(const QDateTime& date);

// What the pattern tokens stand for, for one file at one step.
struct PatternValues {
    QString originalName;      // {original-name}: the source file's stem
    QString name;              // {name}: the stem before this step
    QString originalExtension; // {original-ext}
    QString extension;         // {ext}: the current extension
    QString sequence;          // {sequence}: the padded number
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
    QString folder; // {folder}: the name of the source's folder
};

// Replaces the ten tokens one after another over the whole text (so a token inside an inserted value
// is replaced by a later one); other text, stray braces included, is kept as typed.
QString expandPattern(const QString& pattern, const PatternValues& values);

// Unicode default case mapping, the same in every locale ("Straße" upper-cases to "STRASSE");
// capitalized starts every word (after spaces, tabs and line breaks) with its title-case letter.
QString changedCase(const QString& text, CaseStyle style);

} // namespace RenameTokens

} // namespace quorvelle
