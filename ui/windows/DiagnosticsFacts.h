#pragma once

#include "execution/diagnostics/DiagnosticEvent.h"
#include "homebrew/HomebrewInstallation.h"
#include "ui/windows/AppVersion.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// The running system as QSysInfo describes it.
struct SystemFacts {
    QString name;         // distribution and version ("Debian GNU/Linux 12 (bookworm)")
    QString kernel;       // kernel type and version ("Linux 6.1.0-18-amd64")
    QString architecture; // "x86_64"
    int processorCount = 1;
    QString locale; // "en_US"

    static SystemFacts current();
};

struct ToolFacts {
    QString displayName;
    QString stateWord;
    std::optional<QString> installedVersion;
    std::optional<QString> executable; // home folder shortened to "~"
};

// Everything the diagnostics window and report show, read at one moment. Paths are already
// shortened; the report prints them as they are.
struct DiagnosticsFacts {
    AppVersion version;
    QString bundleIdentifier = QStringLiteral("?");
    std::int64_t recipeSchemaVersion = 1;
    QString configuration;
    SystemFacts system;
    bool reduceEnergyUse = false;
    std::optional<HomebrewInstallation> homebrew; // executable and prefix with "~"
    bool homebrewChecked = false;
    std::vector<ToolFacts> tools; // catalog order, all ten
    qsizetype stepCount = 0;
    QStringList requiredToolNames; // sorted by character code
    std::int64_t eligibleFileCount = 0;
    std::int64_t warningFileCount = 0;
    std::int64_t unsupportedFileCount = 0; // unsupported and failed together
    QList<DiagnosticEvent> events;         // oldest first, as the history keeps them

    // The application, the system and the state objects as they are now; changes nothing.
    static DiagnosticsFacts read(const AppState& appState, const AppVersion& version);
};

// How this program was built: "Release" for an optimised build, else "Debug".
QString buildConfigurationName();
// The word for a CMake configuration name: "Debug" for Debug (or none), "Release" for any other.
QString buildConfigurationWord(const QString& cmakeConfiguration);

} // namespace quorvelle::ui
