#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

namespace quorvelle::test {

// The Homebrew-style prefix of real tools made by the build (QUORVELLE_TEST_PREFIX overrides it).
QString testPrefix();

// The folders a distribution and scripts/install-deps put the real tools in: /usr/bin, then the tools
// folder's bin (QUORVELLE_TOOLS_DIR at build time, else ~/.cache/quorvelle-tools).
std::vector<QString> systemToolFolders();

// Path of a tool executable in the test prefix ("magick", "cjpeg", ...), or an empty string.
QString toolPath(const QString& executableName);

// True in CI, where a missing tool is a failure rather than a skip.
bool runningInCI();

// A fresh folder below the test run's own temporary folder, removed at process exit.
std::filesystem::path makeTempFolder();

// The tools the Debian package carries, by executable name.
inline const QStringList bundledToolNames{QStringLiteral("cjpeg"), QStringLiteral("oxipng"),
                                          QStringLiteral("gifski")};

// An installed layout in a fresh folder, as the package lays it out: PREFIX/bin/quorvelle (an empty
// stand-in) and copies of the tools folder's cjpeg, oxipng and gifski in PREFIX/lib/quorvelle/bin.
// Returns the program's path; empty when a tool is missing from the tools folder.
QString makeInstalledLayout();

struct CommandResult {
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// Runs a helper command for fixtures (no shell); the program is an absolute path.
CommandResult runCommand(const QString& program, const QStringList& arguments);

// Runs a tool of the test prefix; fails the current test when the tool is missing.
CommandResult runTool(const QString& executableName, const QStringList& arguments);

} // namespace quorvelle::test

// Skips (locally) or fails (in CI) the current test when a tool of the prefix is missing.
#define QUORVELLE_REQUIRE_TOOL(name)                                                                         \
    do {                                                                                                     \
        if (::quorvelle::test::toolPath(name).isEmpty()) {                                                   \
            if (::quorvelle::test::runningInCI())                                                            \
                FAIL() << "Tool missing from the test prefix: " << (name);                                   \
            else                                                                                             \
                GTEST_SKIP() << "Tool missing from the test prefix: " << (name);                             \
        }                                                                                                    \
    } while (false)
