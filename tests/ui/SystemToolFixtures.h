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
