#pragma once

#include <QString>

namespace quorvelle {

// Strips personal data from a diagnostic message: quoted names, absolute paths, the home folder (given,
// or the user's), other users' folders under /Users and /home, and bare file names.
QString redactForDiagnostics(const QString& text);
QString redactForDiagnostics(const QString& text, const QString& homePath);

} // namespace quorvelle
