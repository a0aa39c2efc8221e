#pragma once

#include <QLoggingCategory>

namespace quorvelle {

// The "Homebrew" category of the application's log.
const QLoggingCategory& homebrewLog();

} // namespace quorvelle
