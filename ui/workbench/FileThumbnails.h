#pragma once

#include "core/thumbnails/ThumbnailDecoder.h"
#include "state/jobs/BackgroundJobs.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>

namespace quorvelle::ui {

// The file list's small pictures. Each is decoded on a worker at the size it is drawn at (in device
// pixels), a few at a time, newest requests first; a finished picture is kept for as long as it is
// among the recently drawn ones, and only for the file as it was: a file written anew at the same
// path (another size or modification time) is decoded again, and a file that is gone shows the
// placeholder. A row whose file changes (a source becoming its result) keeps its previous picture
// until the new one is ready; a picture nobody waits for any more is dropped.
class FileThumbnails final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileThumbnails)

public:
    using Decode =
        std::function<std::optional<ThumbnailPixels>(const std::filesystem::path&, int, std::stop_token)>;

    struct Picture {
        QImage image;        // null: nothing to draw yet (the placeholder)
        bool isIcon = false; // the file's type icon, for a file without a picture of its content
    };

    static constexpr int concurrentLoads = 2;
    static constexpr std::size_t keptPictures = 400;

    explicit FileThumbnails(Decode decode = decodeThumbnail, QObject* parent = nullptr);
    ~FileThumbnails() override;

    // What to draw for a row now, at `side` device pixels: starts loading its file's picture when it is
    // not known yet.
    Picture picture(const QUuid& row, const std::filesystem::path& file, int side);

    // For tests: whether a picture is being made or waits to be.
    bool isLoading() const { return !m_running.isEmpty() || !m_waiting.empty(); }

signals:
    // A picture a row waited for is ready (or turned out to be its icon): redraw that row.
    void pictureReady(const QUuid& row);

private:
    struct Key {
        QString file; // the path's key text
        int side = 0;
        // The file as it was when asked for.
        qint64 byteCount = 0;
        qint64 modified = 0; // in the file clock's ticks
        friend bool operator==(const Key&, const Key&) = default;
    };
    friend std::size_t qHash(const Key& key, std::size_t seed) {
        return qHashMulti(seed, key.file, key.side, key.byteCount, key.modified);
    }
    struct Kept {
        Picture picture;
        std::list<Key>::iterator recent;
    };

    void want(const QUuid& row, const Key& key, const std::filesystem::path& file);
    // The row waits for nothing any more.
    void release(const QUuid& row);
    void startWaiting();
    void finished(const Key& key, std::optional<ThumbnailPixels> pixels);
    void keep(const Key& key, Picture picture);
    std::optional<Picture> kept(const Key& key);
    Picture iconFor(const Key& key, const std::filesystem::path& file);
    void forget(const Key& key);

    const Decode m_decode;
    QHash<Key, Kept> m_kept;
    std::list<Key> m_recent;    // most recently drawn first
    QHash<QUuid, Key> m_wanted; // what each row waits for
    QHash<QUuid, Key> m_shown;  // what each row drew last
    QHash<Key, QSet<QUuid>> m_waitingRows;
    std::deque<std::pair<Key, std::filesystem::path>> m_waiting; // newest first
    QHash<Key, JobHandle> m_running;
    BackgroundJobs m_jobs{this};
};

} // namespace quorvelle::ui
