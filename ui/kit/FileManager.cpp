#include "ui/kit/FileManager.h"

#include "core/text/PathNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace quorvelle::ui {
namespace {

// Whether every folder could be handed to a program that shows it.
bool openFolders(const QStringList& paths) {
    QSet<QString> folders;
    bool opened = true;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder)) {
            folders.insert(folder);
            opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && opened;
        }
    }
    return opened;
}

} // namespace

QUrl fileUrlOfKey(const QString& path) {
    const QByteArray bytes = QByteArray::fromStdString(pathFromKeyText(path).native());
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

void SystemFileManager::reveal(const QStringList& paths, std::function<void()> failed) {
    if (paths.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (!openFolders(paths) && failed)
            // Later, as an answer from the bus would come: the caller's own work finishes first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [failed = std::move(failed)] { failed(); },
                Qt::QueuedConnection);
        return;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris << fileUrlOfKey(path).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous, so a slow or absent file manager never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, paths, failed = std::move(failed)] {
                         if (watcher->isError() && !openFolders(paths) && failed)
                             failed();
                         watcher->deleteLater();
                     });
}

void SystemFileManager::open(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quorvelle::ui
