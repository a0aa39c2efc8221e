#pragma once

#include <QJsonValue>
#include <QRect>
#include <optional>

class QWidget;

namespace quorvelle {
class UserDefaults;
}

namespace quorvelle::ui {

// The main window's size, place and maximised state, kept in the user defaults from one launch to the
// next.
struct KeptWindowGeometry {
    QRect normal; // the window without its frame, as it is when not maximised
    bool maximized = false;

    static inline const QString key = QStringLiteral("com.harvik.quorvelle.mainWindowGeometry.v1");

    QJsonValue json() const;
    // None for a value that is not one of these, or a window of no size.
    static std::optional<KeptWindowGeometry> fromJson(const QJsonValue& value);
};

// Notes the window's geometry in the defaults (written with their next write, or when they go).
void keepWindowGeometry(const QWidget& window, UserDefaults& defaults);

// Gives the window the kept geometry, brought inside the screen it opens on now (which may be smaller
// than the one it was kept on), and its maximised state; false when nothing is kept. Where the window
// system places windows itself (Wayland), only the size is taken and the window is centred.
bool restoreWindowGeometry(QWidget& window, const UserDefaults& defaults);

} // namespace quorvelle::ui
