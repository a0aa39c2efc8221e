#pragma once

#include "state/update/BundleInformation.h"

#include <QString>

namespace quorvelle::ui {

// The application's version and build as the bundle gives them, "?" for a missing one or one that
// is not text.
struct AppVersion {
    QString shortVersion = QStringLiteral("?");
    QString build = QStringLiteral("?");

    friend bool operator==(const AppVersion&, const AppVersion&) = default;

    static AppVersion of(const BundleInformation& bundle);
};

} // namespace quorvelle::ui
