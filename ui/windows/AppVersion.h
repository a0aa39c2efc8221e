#pragma once

#include <QString>

namespace quorvelle::ui {

// The application's version and build as the bundle gives them, "?" for a missing one.
struct AppVersion {
    QString shortVersion = QStringLiteral("?");
    QString build = QStringLiteral("?");

    friend bool operator==(const AppVersion&, const AppVersion&) = default;
};

} // namespace quorvelle::ui
