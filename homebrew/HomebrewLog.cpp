/*
 * Supplies one shared logging category, created on first use.
 */
#include "homebrew/HomebrewLog.h"

namespace quorvelle {

const QLoggingCategory& homebrewLog() {
    static const QLoggingCategory category("com.harvik.quorvelle.Homebrew", QtInfoMsg);
    return category;
}

} // namespace quorvelle
