#include "execution/process/ProcessRunning.h"

#include "core/services/TemporaryFolder.h"

#include <QDir>
#include <QFile>

namespace quorvelle {

std::map<QString, QString> ToolInvocation::defaultEnvironment() {
    QString temporary = QFile::decodeName(TemporaryFolder::current().path.c_str());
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
