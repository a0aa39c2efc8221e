#pragma once

#include <QString>

class QWidget;

namespace quorvelle {

// Ends a later launch's startup notification in the window that took its files: on X11 the launcher's
// sequence is removed (its busy cursor and "starting" entry go) and the window is activated with the
// time of the user's action that the id carries, so a window manager that prevents focus stealing
// raises it; on Wayland the window is activated with the launch's token.
void endStartupNotification(QWidget& window, const QString& startupId, const QString& activationToken);

// The startup notification's "remove" message for an id, as the startup-notification protocol
// quotes a value.
QByteArray startupRemoveMessage(const QString& startupId);

// The X server time an id made by a launcher carries ("…_TIME<time>"), or 0 when it has none.
quint32 startupIdTime(const QString& startupId);

} // namespace quorvelle
