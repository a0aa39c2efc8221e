#include "ui/kit/FileManager.h"

#include "core/text/PathNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QSet>
#include <QUrl>

namespace quorvelle::ui {
namespace {

// Whether every folder could be handed to a program that shows it.
bool openFolders(const QStringList& paths) {
    QSet<QString> folders;
    bool opened = true;
    for (const QString& path : paths) {
        const QString folder = keyText(pathFromKeyText(path).parent_path());
        if (!folders.contains(folder)) {
            folders.insert(folder);
            opened = QDesktopServices::openUrl(fileUrlOfKey(folder)) && opened;
        }
    }
    return opened;
}

} // namespace

QUrl fileUrlOfKey(const QString& path) {
    const QByteArray bytes = QByteArray::fromStdString(pathFromKeyText(path).native());
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

QString keyOfFileUrl(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return keyText(std::filesystem::path(bytes.toStdString()));
}

QStringList fileUriTexts(const QStringList& paths) {
    QStringList uris;
    for (const QString& path : paths)
        uris << fileUrlOfKey(path).toString(QUrl::FullyEncoded);
    return uris;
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
    const QStringList uris = fileUriTexts(paths);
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
    // From the file's bytes: a name that is not UTF-8 reaches xdg-open as its own bytes, encoded.
    QDesktopServices::openUrl(fileUrlOfKey(path));
}

} // namespace quorvelle::ui
