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
    // answers. Calls `failed` (later, on this thread) when neither could be opened.
    virtual void reveal(const QStringList& paths, std::function<void()> failed) = 0;
    virtual void open(const QString& path) = 0;
};

class SystemFileManager final : public FileManager {
public:
    void reveal(const QStringList& paths, std::function<void()> failed) override;
    void open(const QString& path) override;
};

} // namespace quorvelle::ui
