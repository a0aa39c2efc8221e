#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

namespace quorvelle::ui {

// The file URL of a path given as a key text (core/text/PathNames.h), its bytes that are not UTF-8
// kept as they are.
QUrl fileUrlOfKey(const QString& path);
// The key text of a local file URL's path, from its percent-encoded bytes; empty for another URL.
QString keyOfFileUrl(const QUrl& url);
// The URIs of paths as they go to another program: every byte that is not unreserved percent-encoded.
QStringList fileUriTexts(const QStringList& paths);

// Showing files in the desktop's file manager and opening them with their default application.
class FileManager {
public:
    virtual ~FileManager() = default;
    // Selects the items (key texts) in a file manager window; opens their folders where no file manager
    // answers. Calls `failed` (later, on this thread) with the items neither could show, in their order:
    // those of the folders that did not open.
    virtual void reveal(const QStringList& paths, std::function<void(const QStringList&)> failed) = 0;
    virtual void open(const QString& path) = 0;
};

class SystemFileManager final : public FileManager {
public:
    SystemFileManager();
    // `openFolder` hands a folder's URL to the desktop, true when a program took it.
    explicit SystemFileManager(std::function<bool(const QUrl&)> openFolder);
    void reveal(const QStringList& paths, std::function<void(const QStringList&)> failed) override;
    void open(const QString& path) override;

private:
    std::function<bool(const QUrl&)> m_openFolder;
};

} // namespace quorvelle::ui
