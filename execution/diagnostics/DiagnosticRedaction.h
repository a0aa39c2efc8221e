#pragma once

#include <QString>
#include <QStringList>

namespace quorvelle {

struct PlannedFile;

// What a run handled for one file, as the texts a message can hold them in: a tool's output, an
// argument and a sentence each decode a name that is not UTF-8 their own way.
struct HandledNames {
    QStringList paths;   // files: each becomes "<path>"
    QStringList folders; // each becomes "<path>", with the rest of a path that goes on inside it
    QStringList names;   // file names: each becomes "<file>"

    // The source's path, folder and name, the output's path and name, the output folder, and the
    // temporary folder the staged files live in.
    static HandledNames of(const PlannedFile& file);
};

// Strips personal data from a diagnostic message: quoted names, absolute paths, the home folder (given,
// or the user's), other users' folders under /Users and /home, and bare file names.
QString redactForDiagnostics(const QString& text);
QString redactForDiagnostics(const QString& text, const QString& homePath);
// The same after the handled names are replaced whole, wherever they stand: the patterns cannot know
// where a name with a space, a quote or no known extension ends.
QString redactForDiagnostics(const QString& text, const HandledNames& handled);
QString redactForDiagnostics(const QString& text, const HandledNames& handled, const QString& homePath);

} // namespace quorvelle
