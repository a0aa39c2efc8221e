#include "execution/process/ProcessRunning.h"

#include <QDir>

namespace quorvelle {

std::map<QString, QString> ToolInvocation::defaultEnvironment() {
    QString temporary = QDir::tempPath();
    if (!temporary.endsWith('/'))
        temporary += '/';
    return {
        {"PATH", "/usr/bin:/bin"},
        {"HOME", QDir::homePath()},
        {"TMPDIR", temporary},
#ifdef __APPLE__
        {"LANG", "en_US.UTF-8"},
#else
        // Debian has no en_US.UTF-8 locale by default; Perl tools would warn into every error output.
        {"LANG", "C.UTF-8"},
#endif
    };
}

QString ProcessResult::stdoutText() const {
    return QString::fromUtf8(stdoutBytes);
}

QString ProcessResult::stderrText() const {
    return QString::fromUtf8(stderrBytes);
}

} // namespace quorvelle
