/*
 * Saves a window's place and size as JSON in the user defaults and puts them back later. Saving
 * records the unmaximised rectangle beside a maximised flag, and restoring applies them in that
 * order. Stored data that can't be read is treated as if nothing had been kept.
 */
#include "ui/mainwindow/KeptWindowGeometry.h"

#include "core/services/UserDefaults.h"
#include "ui/kit/WindowFitting.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QWidget>

namespace quorvelle::ui {

QJsonValue KeptWindowGeometry::json() const {
    return QJsonObject{{QStringLiteral("x"), normal.x()},
                       {QStringLiteral("y"), normal.y()},
                       {QStringLiteral("width"), normal.width()},
                       {QStringLiteral("height"), normal.height()},
                       {QStringLiteral("maximized"), maximized}};
}

std::optional<KeptWindowGeometry> KeptWindowGeometry::fromJson(const QJsonValue& value) {
    // Anything but an object turns into an empty one here, so its numbers are all absent and the
    // result is nullopt.
    const QJsonObject object = value.toObject();
    const auto number = [&object](const char* name) -> std::optional<int> {
        const QJsonValue field = object.value(QLatin1String(name));
        if (!field.isDouble())
            return std::nullopt;
        const double read = field.toDouble();
        // The range is tested before the cast, since converting a double that doesn't fit an int
        // is undefined. 640.9 is read as 640, while 250000 is refused.
        if (read < -100000 || read > 100000)
            return std::nullopt;
        return static_cast<int>(read);
    };
    const auto x = number("x"), y = number("y"), width = number("width"), height = number("height");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return KeptWindowGeometry{QRect(*x, *y, *width, *height),
                              object.value(QLatin1String("maximized")).toBool()};
}

void keepWindowGeometry(const QWidget& window, UserDefaults& defaults) {
    // A minimised window keeps what it had before.
    if (window.isMinimized() || !window.isVisible())
        return;
    const QJsonValue kept = KeptWindowGeometry{window.normalGeometry(), window.isMaximized()}.json();
    // Comparing first leaves the defaults untouched when the window hasn't changed.
    if (defaults.value(KeptWindowGeometry::key) != kept)
        defaults.setValueUnwritten(KeptWindowGeometry::key, kept);
}

bool restoreWindowGeometry(QWidget& window, const UserDefaults& defaults) {
    const std::optional<QJsonValue> stored = defaults.value(KeptWindowGeometry::key);
    const std::optional<KeptWindowGeometry> kept =
        stored ? KeptWindowGeometry::fromJson(*stored) : std::nullopt;
    if (!kept)
        return false;
    // Wayland doesn't let a program place its own windows, so only the size is restored there.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window.resize(kept->normal.size());
        fitWindowIntoScreen(window, nullptr);
    } else {
        window.setGeometry(kept->normal);
        bringWindowInsideScreen(window);
    }
    // Comes after the geometry, so that leaving the maximised state returns to the kept rectangle.
    // The other state flags are preserved.
    if (kept->maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

} // namespace quorvelle::ui
