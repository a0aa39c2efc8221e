/*
 * Hands files and their parent folders to a PathWatch and gathers what it reports: paths collect
 * in one set, and the timer's end emits them together. Folders are counted by the files added in
 * them, so each add needs one matching remove.
 */
#include "state/files/SourceWatch.h"

#include <QFile>

namespace quorvelle {

namespace {

QString pathText(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

} // namespace

SourceWatch::SourceWatch(QObject* parent) : QObject(parent) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(pause);
    connect(&m_watcher, &PathWatch::changed, this, &SourceWatch::note);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        QSet<QString> noted = std::move(m_noted);
        m_noted.clear();
        Q_EMIT changed(noted);
    });
}

void SourceWatch::add(const std::filesystem::path& file, bool exists) {
    if (exists)
        m_watcher.add(pathText(file), PathWatch::Kind::file);
    const QString folder = pathText(file.parent_path());
    // Two files in one folder make the count 2, so the folder's watch ends with the second remove.
    if (m_folderUses[folder]++ == 0)
        m_watcher.add(folder, PathWatch::Kind::folder);
}

void SourceWatch::remove(const std::filesystem::path& file) {
    m_watcher.remove(pathText(file));
    const QString folder = pathText(file.parent_path());
    const auto uses = m_folderUses.find(folder);
    if (uses == m_folderUses.end() || --*uses > 0)
        return;
    m_folderUses.erase(uses);
    m_watcher.remove(folder);
}

void SourceWatch::clear() {
    m_watcher.clear();
    m_folderUses.clear();
    m_noted.clear();
    m_pause.stop();
}

void SourceWatch::renew(const std::filesystem::path& file) {
    const QString path = pathText(file);
    if (!m_watcher.contains(path))
        m_watcher.add(path, PathWatch::Kind::file);
}

void SourceWatch::note(const QString& path) {
    m_noted.insert(path);
    // Later changes do not restart the timer: notes at 0, 60 and 90 ms go out together at about
    // 100 ms.
    if (!m_pause.isActive())
        m_pause.start();
}

} // namespace quorvelle
