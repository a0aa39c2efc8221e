#include "ui/kit/FileManager.h"

#include "core/text/PathNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QHash>
#include <QUrl>

namespace quorvelle::ui {
namespace {

// Opens each folder once; the items of the folders that could not be handed to a program that shows
// them, in their order.
QStringList openFolders(const QStringList& paths, const std::function<bool(const QUrl&)>& openFolder) {
    QHash<QString, bool> opened;
    QStringList unshown;
    for (const QString& path : paths) {
        const QString folder = keyText(pathFromKeyText(path).parent_path());
        auto known = opened.constFind(folder);
        if (known == opened.constEnd())
            known = opened.insert(folder, openFolder(fileUrlOfKey(folder)));
        if (!*known)
            unshown << path;
    }
    return unshown;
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

SystemFileManager::SystemFileManager()
    : SystemFileManager([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

SystemFileManager::SystemFileManager(std::function<bool(const QUrl&)> openFolder)
    : m_openFolder(std::move(openFolder)) {}

void SystemFileManager::reveal(const QStringList& paths, std::function<void(const QStringList&)> failed) {
    if (paths.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const QStringList unshown = openFolders(paths, m_openFolder);
        if (!unshown.isEmpty() && failed)
            // Later, as an answer from the bus would come: the caller's own work finishes first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [failed = std::move(failed), unshown] { failed(unshown); },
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
                     [watcher, paths, openFolder = m_openFolder, failed = std::move(failed)] {
                         if (watcher->isError()) {
                             const QStringList unshown = openFolders(paths, openFolder);
                             if (!unshown.isEmpty() && failed)
                                 failed(unshown);
                         }
                         watcher->deleteLater();
                     });
}

void SystemFileManager::open(const QString& path) {
    // From the file's bytes: a name that is not UTF-8 reaches xdg-open as its own bytes, encoded.
    QDesktopServices::openUrl(fileUrlOfKey(path));
}

} // namespace quorvelle::ui
