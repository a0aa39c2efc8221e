/*
 * Points HOME, the XDG folders and TMPDIR of this process into a new temporary tree. The returned
 * object owns that tree and deletes it when destroyed, so the caller must hold it while tests run.
 */
#include "IsolatedEnvironment.h"

#include <QDir>
#include <QFile>

namespace quorvelle::test {

QTemporaryDir isolateEnvironment() {
    QTemporaryDir root(QDir::tempPath() + "/quorvelle-tests-XXXXXX");
    // On failure the environment is still unchanged; the caller can tell by isValid().
    if (!root.isValid())
        return root;
    const QString base = root.path();
    for (const char* name : {"home", "config", "data", "cache", "tmp", "runtime"})
        QDir(base).mkpath(name);
    qputenv("HOME", (base + "/home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (base + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (base + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (base + "/cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toLocal8Bit());
    qputenv("TMPDIR", (base + "/tmp").toLocal8Bit());
    // The XDG rules want the runtime folder open to its owner alone (0700).
    QFile::setPermissions(base + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return root;
}

} // namespace quorvelle::test
