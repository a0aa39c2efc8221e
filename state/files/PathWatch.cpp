/*
 * Keeps one inotify descriptor and two hashes that mirror each other, path to watch number and
 * watch number to paths, which have to change together. The notifier calls read when the
 * descriptor has events; read drains it, turns watch numbers back into paths and drops the watches
 * that have ended. The signals go out after that, from a local set, once the hashes are settled.
 */
#include "state/files/PathWatch.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace quorvelle {

namespace {

// QFileSystemWatcher's own masks.
constexpr std::uint32_t fileEvents = IN_ATTRIB | IN_MODIFY | IN_MOVE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr std::uint32_t folderEvents =
    IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
// A rename leaves the kernel's watch on the moved file, so it is counted as an end here. The
// kernel sends IN_UNMOUNT and IN_IGNORED without being asked.
constexpr std::uint32_t watchEnds = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

} // namespace

PathWatch::PathWatch(QObject* parent) : QObject(parent) {}

PathWatch::~PathWatch() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PathWatch::open() {
    if (m_fd >= 0)
        return true;
    // Made at the first watch, as QFileSystemWatcher makes its own, and tried again after a failure.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PathWatch::read);
    return true;
}

bool PathWatch::add(const QString& path, Kind kind) {
    if (path.isEmpty())
        return false;
    if (m_watchOf.contains(path))
        return true;
    if (!open())
        return false;
    // IN_MASK_ADD: a second path to a file already watched keeps the events the first asked for.
    const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(),
                                          (kind == Kind::folder ? folderEvents : fileEvents) | IN_MASK_ADD);
    if (watch < 0)
        return false;
    // Two hard links a and b to one file get the same number, say 3: m_watchOf holds a and b with
    // 3 each, m_pathsOf holds 3 twice.
    m_watchOf.insert(path, watch);
    m_pathsOf.insert(watch, path);
    return true;
}

void PathWatch::remove(const QString& path) {
    const auto found = m_watchOf.constFind(path);
    if (found == m_watchOf.constEnd())
        return;
    const int watch = *found;
    m_watchOf.erase(found);
    m_pathsOf.remove(watch, path);
    // The kernel's watch goes with its last path: removing a keeps watch 3 alive for b.
    if (!m_pathsOf.contains(watch))
        ::inotify_rm_watch(m_fd, watch);
}

void PathWatch::clear() {
    // Closing the descriptor ends every watch at once; the next watch opens another.
    delete std::exchange(m_notifier, nullptr);
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    m_watchOf.clear();
    m_pathsOf.clear();
}

void PathWatch::forget(int watch) {
    for (const QString& path : m_pathsOf.values(watch))
        m_watchOf.remove(path);
    m_pathsOf.remove(watch);
}

void PathWatch::read() {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    QSet<QString> touched;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            // Advanced before any continue, or the loop would not end. A 16-byte header with a len
            // of 16 moves it by 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW)
                continue;
            // Looked up before forget erases the pairs, so a removed file is still reported.
            for (const QString& path : m_pathsOf.values(event.wd))
                touched.insert(path);
            if (event.mask & watchEnds) {
                // IN_IGNORED means the kernel has already dropped the watch.
                if (!(event.mask & IN_IGNORED) && m_pathsOf.contains(event.wd))
                    ::inotify_rm_watch(m_fd, event.wd);
                forget(event.wd);
            }
        }
    }
    for (const QString& path : touched)
        Q_EMIT changed(path);
}

} // namespace quorvelle
