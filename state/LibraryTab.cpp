/*
 * Turns a library tab into a fixed text and back; a text that matches neither name exactly gives
 * nullopt.
 */
#include "state/LibraryTab.h"

namespace quorvelle {

QString toRaw(LibraryTab tab) {
    return tab == LibraryTab::recipes ? QStringLiteral("recipes") : QStringLiteral("steps");
}

std::optional<LibraryTab> libraryTabFromRaw(const QString& raw) {
    if (raw == QLatin1String("recipes"))
        return LibraryTab::recipes;
    if (raw == QLatin1String("steps"))
        return LibraryTab::steps;
    return std::nullopt;
}

} // namespace quorvelle
