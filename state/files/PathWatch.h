#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace quorvelle {

// Paths watched with inotify, as QFileSystemWatcher watches them (the same events for files and for
// folders, a watch that ends when its file is removed or renamed away), but with every path in a hash:
// adding, removing or asking about a path costs the same however many are watched, where
// QFileSystemWatcher's lists make a large folder's watches cost the square of its files.
class PathWatch : public QObject {
    Q_OBJECT
public:
    enum class Kind { file, folder };

    explicit PathWatch(QObject* parent = nullptr);
    ~PathWatch() override;

    // False when the system refuses the watch (no such path, the watch limit reached).
    bool add(const QString& path, Kind kind);
    void remove(const QString& path);
    void clear();
    bool contains(const QString& path) const { return m_watchOf.contains(path); }

Q_SIGNALS:
    // Something happened to the file or folder, or within the folder; a file removed or renamed
    // away is no longer watched by the time this is emitted.
    void changed(const QString& path);

private:
    bool open();
    void read();
    void forget(int watch);

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QHash<QString, int> m_watchOf;
    QMultiHash<int, QString> m_pathsOf; // more than one for links to one file
};

} // namespace quorvelle
