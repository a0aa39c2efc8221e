#pragma once

#include <QString>

namespace quorvelle {

// The file-name form of a Recipe name: characters that paths or other systems treat specially become
// "-", white space and leading dots are trimmed, at most 100 characters are kept; never empty.
QString sanitizeRecipeName(const QString& name);

// True when `stem` is `base`, or `base` followed by a space and only number characters ("Web Images 3").
bool isNumberedVariant(const QString& stem, const QString& base);

// The library file name for a sanitized name and its number (1 gives no number: "Web Images", then
// "Web Images 2", ...). Linux allows 255 bytes per name, so the name is cut at a character boundary,
// from the end, until the number and the extension fit.
QString recipeFileName(const QString& sanitizedName, qint64 number);

// The stem of `recipeFileName` (the file name without ".quorvellerecipe").
QString recipeFileStem(const QString& sanitizedName, qint64 number);

// True when a file with this stem is a name the Recipe can keep: the name itself, a numbered
// variant of it, or either of those cut to fit the file-name limit.
bool stemBelongsToName(const QString& stem, const QString& sanitizedName);

} // namespace quorvelle
