#pragma once

#include "homebrew/SystemToolSearch.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace quorvelle::test {

inline const QString debianOsRelease =
    QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");

// A system search over a folder of its own that holds links to the named executables of /usr/bin (the
// distribution's real tools), on a system its os-release text describes. Any other tool is nowhere.
inline SystemToolSearch systemSearchWith(const QStringList& usrBinTools,
                                         const QString& osRelease = debianOsRelease) {
    const std::filesystem::path folder = makeTempFolder();
    for (const QString& name : usrBinTools)
        QFile::link(QStringLiteral("/usr/bin/") + name, toQString(folder / name.toStdString()));
    QFile release(toQString(folder / "os-release"));
    if (release.open(QIODevice::WriteOnly))
        release.write(osRelease.toUtf8());
    return {{toQString(folder)}, {}, release.fileName(), {}};
}

// A system search over two folders of its own holding copies of the named executables of /usr/bin:
// the first those that no package owns, the second those that the search's package database (a
// fixture of dpkg's file lists) lists as a package's.
inline SystemToolSearch systemSearchWithCopies(const QStringList& unlisted, const QStringList& listed) {
    const std::filesystem::path found = makeTempFolder();
    const std::filesystem::path packaged = makeTempFolder();
    const std::filesystem::path database = makeTempFolder();
    QByteArray lines = "/.\n";
    for (const QString& name : unlisted)
        QFile::copy(QStringLiteral("/usr/bin/") + name, toQString(found / name.toStdString()));
    for (const QString& name : listed) {
        QFile::copy(QStringLiteral("/usr/bin/") + name, toQString(packaged / name.toStdString()));
        lines += QFile::encodeName(toQString(packaged / name.toStdString())) + '\n';
    }
    QFile list(toQString(database / "fixture-tools.list"));
    if (list.open(QIODevice::WriteOnly))
        list.write(lines);
    SystemToolSearch search = systemSearchWith({});
    search.folders = {toQString(found), toQString(packaged)};
    search.packageDatabaseFolder = toQString(database);
    return search;
}

inline bool hasSystemTools(const QStringList& usrBinTools) {
    for (const QString& name : usrBinTools)
        if (!QFileInfo(QStringLiteral("/usr/bin/") + name).isExecutable())
            return false;
    return true;
}

} // namespace quorvelle::test

// Skips (locally) or fails (in CI) the current test when the distribution lacks one of the tools.
#define QUORVELLE_REQUIRE_SYSTEM_TOOLS(...)                                                                  \
    do {                                                                                                     \
        if (!::quorvelle::test::hasSystemTools(__VA_ARGS__)) {                                               \
            if (::quorvelle::test::runningInCI())                                                            \
                FAIL() << "A tool is missing from /usr/bin";                                                 \
            else                                                                                             \
                GTEST_SKIP() << "A tool is missing from /usr/bin";                                           \
        }                                                                                                    \
    } while (false)
