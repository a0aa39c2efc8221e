#pragma once

#include <QString>

namespace quorvelle {

// A brew executable that answered `brew --version` as Homebrew does.
struct HomebrewInstallation {
    QString executableURL; // the path as given, links not resolved
    QString prefix;        // executableURL without its last two path components
    QString version;       // the second word of the first line of `brew --version`

    friend bool operator==(const HomebrewInstallation&, const HomebrewInstallation&) = default;
};

} // namespace quorvelle
