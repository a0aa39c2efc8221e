#include "app/PlatformFailure.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace quorvelle {

void PlatformFailure::note(const QString& message) {
    // "Could not find the Qt platform plugin "wayland" in """ when it was asked for; else the fatal
    // message's "Available platform plugins are: eglfs, …, xcb." lacks it. One that is there but can't
    // reach its compositor is "found" and listed.
    if (message.contains(QLatin1String("Could not find the Qt platform plugin \"wayland\""))) {
        m_waylandPluginMissing = true;
        return;
    }
    static const QRegularExpression available(QStringLiteral("Available platform plugins are: ([^\\n]*)"));
    const QRegularExpressionMatch match = available.match(message);
    if (match.hasMatch() && !match.captured(1).contains(QLatin1String("wayland")))
        m_waylandPluginMissing = true;
}

QString PlatformFailure::sentence() const {
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (m_waylandPluginMissing && !wayland.isEmpty())
        return QStringLiteral("quorvelle: Qt's Wayland platform plugin is missing, so Quorvelle can't open "
                              "its window on the Wayland display \"%1\". Install the package qt6-wayland "
                              "(sudo apt install qt6-wayland) and start Quorvelle again.\n")
            .arg(wayland);
    return QStringLiteral("quorvelle: the display could not be opened to show Quorvelle on.\n");
}

} // namespace quorvelle
