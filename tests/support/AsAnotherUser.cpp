/*
 * Copies the running test program into a folder that uid 65534 can enter, then has setpriv start
 * the copy there with a filter for a single test. What the copy prints and its exit code come back
 * to the caller, and the folder is removed.
 */
#include "support/AsAnotherUser.h"

#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorvelle::test {

namespace fs = std::filesystem;

HelperRun runTestAsNobody(const QString& testName, const QMap<QString, QString>& environment) {
    std::string pattern = "/tmp/quorvelle-as-nobody-XXXXXX";
    // mkdtemp writes the final name over the X's, so the string must be modifiable.
    if (!mkdtemp(pattern.data()))
        return {-1, {}, QStringLiteral("No folder for the helper could be made.")};
    const fs::path folder(pattern);
    const auto enterable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    std::error_code error;
    // mkdtemp makes the folder with mode 0700; without read and execute for others the new uid
    // couldn't reach the helper.
    fs::permissions(folder, enterable, error);
    fs::copy_file("/proc/self/exe", folder / "helper", error);
    fs::permissions(folder / "helper", enterable, error);

    QProcess helper;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (auto entry = environment.cbegin(); entry != environment.cend(); ++entry)
        variables.insert(entry.key(), entry.value());
    variables.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    helper.setProcessEnvironment(variables);
    helper.start(QStringLiteral("/usr/bin/setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                  QStringLiteral("--clear-groups"), QString::fromStdString((folder / "helper").string()),
                  QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=") + testName});
    HelperRun run;
    // The code stays -1 when the helper doesn't start, runs past 60 seconds or crashes.
    if (helper.waitForFinished(60000) && helper.exitStatus() == QProcess::NormalExit)
        run.exitCode = helper.exitCode();
    run.output = QString::fromUtf8(helper.readAllStandardOutput());
    run.errors = QString::fromUtf8(helper.readAllStandardError());
    fs::remove_all(folder, error);
    return run;
}

} // namespace quorvelle::test
