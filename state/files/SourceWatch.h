#pragma once

#include "state/files/PathWatch.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>

namespace quorvelle {

// A file-system watch on the queued files and their folders: a file written in place shows on its
// own watch, one replaced, removed or put back on its folder's. What changed within the pause is
// reported once, as the paths of the files and folders concerned. A path the system refuses to
// watch (its watch limit reached) is not reported; the check before a run still sees its file.
class SourceWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pause{100};

    explicit SourceWatch(QObject* parent = nullptr);

    // A file that is not there (yet) is seen through its folder only.
    void add(const std::filesystem::path& file, bool exists);
    void remove(const std::filesystem::path& file);
    void clear();
    // Watches the file again: a file replaced by rename ended its own watch.
    void renew(const std::filesystem::path& file);

Q_SIGNALS:
    void changed(const QSet<QString>& paths);

private:
    void note(const QString& path);

    PathWatch m_watcher;
    QHash<QString, int> m_folderUses; // the queued files in each watched folder
    QSet<QString> m_noted;
    QTimer m_pause;
};

} // namespace quorvelle
