/*
 * Tells the desktop that a launch is over by bringing an existing window forward on its behalf.
 * The entry point chooses by the platform Qt runs on: X11 gets raw xcb requests, Wayland an
 * activation token put in the environment ahead of Qt's own request. On X11 the startup id feeds
 * each step: it is stored on the window, its trailing time dates the activation, and it is quoted
 * into the message that closes the launcher's sequence.
 */
#include "app/StartupNotification.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <xcb/xcb.h>

namespace quorvelle {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 has the server create a name it doesn't know yet.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    // If the query fails, the first screen's root stands in.
    xcb_window_t root = tree ? tree->root : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::free(tree);
    return root;
}

// The protocol's messages go to the root window in pieces of 20 bytes, the first typed BEGIN, the
// whole ended by a NUL.
void sendStartupMessage(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                        const QByteArray& message) {
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // The NUL is a real byte of the array, so the loop sends it too: a 22-character message
    // becomes 23 bytes, one event of 20 and one of 3.
    const QByteArray bytes = message + '\0';
    for (qsizetype sent = 0; sent < bytes.size(); sent += 20) {
        // Zeroed anew for each piece, so a short last one is padded with NULs.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, bytes.constData() + sent, std::min<qsizetype>(20, bytes.size() - sent));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

void endOnX11(xcb_connection_t* connection, QWidget& window, const QString& startupId) {
    const auto id = static_cast<xcb_window_t>(window.window()->winId());
    const xcb_window_t root = rootOf(connection, id);
    const QByteArray idBytes = startupId.toLatin1();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_STARTUP_ID"),
                        atom(connection, "UTF8_STRING"), 8, static_cast<uint32_t>(idBytes.size()),
                        idBytes.constData());
    const quint32 time = startupIdTime(startupId);
    // A zero user time asks window managers not to focus a window, so without a known time the
    // property is left alone.
    if (time != 0)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_USER_TIME"),
                            XCB_ATOM_CARDINAL, 32, 1, &time);
    // An application's request (source 1) with the time of the user's action in the launcher.
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = id;
    activate.type = atom(connection, "_NET_ACTIVE_WINDOW");
    activate.data.data32[0] = 1;
    activate.data.data32[1] = time;
    // The window manager listens on the root with these masks, which is how the request reaches
    // it.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&activate));
    sendStartupMessage(connection, root, id, startupRemoveMessage(startupId));
    // xcb queues requests; without the flush these could sit in its buffer.
    xcb_flush(connection);
}

} // namespace

QByteArray startupRemoveMessage(const QString& startupId) {
    QByteArray value = startupId.toLatin1();
    if (value.contains(' ') || value.contains('"') || value.contains('\\')) {
        // Backslashes go first: done second, they would double the ones just put before quotes.
        // The id a "b becomes "a \"b".
        value.replace('\\', "\\\\").replace('"', "\\\"");
        value = '"' + value + '"';
    }
    return "remove: ID=" + value;
}

quint32 startupIdTime(const QString& startupId) {
    static const QRegularExpression timed(QStringLiteral("_TIME([0-9]+)$"));
    const QRegularExpressionMatch match = timed.match(startupId);
    bool ok = false;
    // host_TIME1234 gives 1234; a number beyond 4294967295 leaves ok false, as does a missing
    // match, so both end as 0.
    const quint32 time = match.hasMatch() ? match.captured(1).toUInt(&ok) : 0;
    return ok ? time : 0;
}

void endStartupNotification(QWidget& window, const QString& startupId, const QString& activationToken) {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (!startupId.isEmpty() && window.window()->windowHandle())
            endOnX11(x11->connection(), window, startupId);
        return;
    }
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && !activationToken.isEmpty()) {
        // Qt's xdg-shell activates with the token it finds in the environment, and then drops it.
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
        if (QWindow* handle = window.window()->windowHandle())
            handle->requestActivate();
    }
}

} // namespace quorvelle
