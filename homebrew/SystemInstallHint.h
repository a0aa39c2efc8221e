#pragma once

#include "core/steps/ToolID.h"
#include "homebrew/OsRelease.h"

#include <QString>
#include <optional>
#include <vector>

namespace quorvelle {

// The package managers of the distribution families a hint knows.
enum class SystemPackager { apt, dnf, pacman, zypper };

// The family of the distribution: its ID first, then the IDs it is like; none when unknown.
std::optional<SystemPackager> systemPackager(const OsRelease& os);

// How a person gets a tool on this system without Homebrew: the distribution's install command for
// the tool's package, or, where the distribution packages none (or is unknown), where the tool's
// project publishes its builds. Nothing is ever run from it; it is shown and copied.
struct SystemInstallHint {
    ToolID tool = ToolID::imageMagick;
    QString package;     // the distribution's package; empty when there is none
    QString command;     // "sudo apt install imagemagick"; empty when there is no package
    QString downloadURL; // the project's own page; set exactly when there is no command

    friend bool operator==(const SystemInstallHint&, const SystemInstallHint&) = default;

    bool hasCommand() const { return !command.isEmpty(); }
    // "Install it with sudo apt install imagemagick" or "Get it from https://github.com/…"
    QString sentence() const;
};

SystemInstallHint systemInstallHint(ToolID tool, const OsRelease& os);

// The readiness sentence for tools that are missing with no Homebrew to install them: on a known
// distribution the names, then one install command for every packaged tool and where to get the rest
// ("ExifTool and ImageMagick aren't installed. Install them with sudo apt install
// libimage-exiftool-perl imagemagick"); on an unknown one the Homebrew sentence
// ("ImageMagick needs Homebrew, which wasn't found."). The tools in the order given; an empty text when
// none is missing.
QString missingSystemToolsSentence(const std::vector<ToolID>& tools, const OsRelease& os);

} // namespace quorvelle
