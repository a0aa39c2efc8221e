/*
 * Finds the real tools, runs them to completion and makes scratch folders for tests. runTool
 * resolves a name through toolPath, which looks below testPrefix, then hands the path to
 * runCommand. makeInstalledLayout takes its tools from systemToolFolders instead, so the test
 * prefix has no effect on it.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace quorvelle::test {

QString testPrefix() {
    const QByteArray fromEnvironment = qgetenv("QUORVELLE_TEST_PREFIX");
    // A variable set to nothing counts as unset.
    return fromEnvironment.isEmpty() ? QStringLiteral(QUORVELLE_DEFAULT_TEST_PREFIX)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

std::vector<QString> systemToolFolders() {
    return {QStringLiteral("/usr/bin"), QStringLiteral(QUORVELLE_DEFAULT_TOOLS_DIR "/bin")};
}

QString toolPath(const QString& executableName) {
    const QString prefix = testPrefix();
    // Order matters: a cjpeg in both places is taken from PREFIX/bin, not from the mozjpeg folder.
    for (const QString& candidate :
         {prefix + "/bin/" + executableName, prefix + "/opt/mozjpeg/bin/" + executableName}) {
        const QFileInfo info(candidate);
        if (info.exists() && info.isExecutable())
            return candidate;
    }
    return {};
}

bool runningInCI() {
    // Only the exact text "true" counts; "1" does not.
    return qgetenv("CI") == "true";
}

std::filesystem::path makeTempFolder() {
    // QDir::tempPath follows TMPDIR, so the folder lands in the run's own root once that is set.
    const std::filesystem::path folder = std::filesystem::path(QDir::tempPath().toStdString()) /
                                         ("t-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
    std::filesystem::create_directories(folder);
    return folder;
}

QString makeInstalledLayout() {
    namespace fs = std::filesystem;
    const fs::path prefix = makeTempFolder();
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "lib/quorvelle/bin");
    const QString program = QString::fromStdString((prefix / "bin/quorvelle").string());
    QFile stand(program);
    if (!stand.open(QIODevice::WriteOnly))
        return {};
    // Needs the tools folder to stay last in systemToolFolders; /usr/bin is not tried.
    const QString tools = systemToolFolders().back();
    for (const QString& name : bundledToolNames) {
        std::error_code failed;
        // With an error code, a missing tool gives an empty result rather than an exception.
        fs::copy_file((tools + u'/' + name).toStdString(), prefix / "lib/quorvelle/bin" / name.toStdString(),
                      failed);
        if (failed)
            return {};
    }
    return program;
}

CommandResult runCommand(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    CommandResult result;
    // A program that cannot start leaves exitCode at -1 and the output empty.
    if (!process.waitForStarted(10000))
        return result;
    process.waitForFinished(120000);
    result.output = process.readAll();
    // A crash has no meaningful exit code, so it gives -1 too.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

CommandResult runTool(const QString& executableName, const QStringList& arguments) {
    const QString path = toolPath(executableName);
    if (path.isEmpty()) {
        // Records the failure without ending the test, so the caller still receives a result, with
        // exitCode -1.
        ADD_FAILURE() << "Tool missing from the test prefix: " << executableName.toStdString();
        return {};
    }
    return runCommand(path, arguments);
}

} // namespace quorvelle::test
