#include "ui/workbench/FileThumbnails.h"

#include "core/text/PathNames.h"

#include <QIcon>
#include <QMimeDatabase>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace quorvelle::ui {
namespace {

// Requests beyond this many are dropped, oldest first: a fast scroll through a long list asks for many
// pictures nobody looks at any more, and the rows drawn again ask again.
constexpr std::size_t waitingLimit = 128;

QImage imageOf(const ThumbnailPixels& pixels) {
    QImage image(pixels.width, pixels.height, QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(image.scanLine(y), pixels.rgba.data() + static_cast<std::size_t>(y) * pixels.width * 4,
                    static_cast<std::size_t>(pixels.width) * 4);
    return image;
}

// The file's size and modification time, or none for a file that is not there (or not a file). One
// stat: it runs for every row painted.
std::optional<std::pair<qint64, qint64>> stampOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return std::pair{static_cast<qint64>(info.st_size),
                     static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

} // namespace

FileThumbnails::FileThumbnails(Decode decode, QObject* parent)
    : QObject(parent), m_decode(std::move(decode)) {}

FileThumbnails::~FileThumbnails() = default;

FileThumbnails::Picture FileThumbnails::picture(const QUuid& row, const std::filesystem::path& file,
                                                int side) {
    const auto stamp = stampOf(file);
    if (!stamp) {
        // Nothing to load until the file is there again.
        release(row);
        m_shown.remove(row);
        return {};
    }
    const Key key{keyText(file), side, stamp->first, stamp->second};
    if (const auto found = kept(key)) {
        if (const auto wanted = m_wanted.constFind(row); wanted != m_wanted.constEnd() && *wanted != key)
            want(row, key, file); // gives up the other wait
        m_wanted.remove(row);
        // A row that moved on to another file with neither a picture nor an icon (a source's result in a
        // kind the desktop has no icon for) keeps the picture it had, its source's; a file written anew
        // at the same path is what it is now.
        if (found->image.isNull())
            if (const auto shown = m_shown.constFind(row);
                shown != m_shown.constEnd() && shown->file != key.file)
                if (const auto previous = kept(*shown); previous && !previous->image.isNull())
                    return *previous;
        m_shown.insert(row, key);
        return *found;
    }
    want(row, key, file);
    if (const auto shown = m_shown.constFind(row); shown != m_shown.constEnd())
        if (const auto previous = kept(*shown))
            return *previous;
    return {};
}

void FileThumbnails::want(const QUuid& row, const Key& key, const std::filesystem::path& file) {
    if (const auto old = m_wanted.constFind(row); old != m_wanted.constEnd()) {
        if (*old == key)
            return;
        release(row);
    }
    if (kept(key))
        return;
    m_wanted.insert(row, key);
    m_waitingRows[key].insert(row);
    const bool queued = m_running.contains(key) || std::ranges::any_of(m_waiting, [&](const auto& waiting) {
                            return waiting.first == key;
                        });
    if (!queued) {
        m_waiting.emplace_front(key, file);
        if (m_waiting.size() > waitingLimit) {
            const Key dropped = m_waiting.back().first;
            m_waiting.pop_back();
            for (const QUuid& waitingRow : m_waitingRows.take(dropped))
                m_wanted.remove(waitingRow);
        }
    }
    startWaiting();
}

void FileThumbnails::release(const QUuid& row) {
    const auto old = m_wanted.constFind(row);
    if (old == m_wanted.constEnd())
        return;
    const Key previous = *old;
    m_wanted.erase(old);
    auto rows = m_waitingRows.find(previous);
    if (rows != m_waitingRows.end()) {
        rows->remove(row);
        if (rows->isEmpty()) {
            m_waitingRows.erase(rows);
            forget(previous); // a stale picture: nobody will draw it
        }
    }
}

void FileThumbnails::startWaiting() {
    while (m_running.size() < concurrentLoads && !m_waiting.empty()) {
        auto [key, file] = m_waiting.front();
        m_waiting.pop_front();
        m_running.insert(key, m_jobs.run([decode = m_decode, file = file, side = key.side](
                                             std::stop_token stop) { return decode(file, side, stop); },
                                         [this, key = key](std::optional<ThumbnailPixels> pixels) {
                                             finished(key, std::move(pixels));
                                         }));
    }
}

void FileThumbnails::finished(const Key& key, std::optional<ThumbnailPixels> pixels) {
    m_running.remove(key);
    Picture picture;
    if (pixels)
        picture.image = imageOf(*pixels);
    // A file without a picture of its content shows its type's icon. One gone meanwhile keeps nothing:
    // its rows draw the placeholder, and load it again should it come back.
    const std::filesystem::path file = pathFromKeyText(key.file);
    const bool exists = stampOf(file).has_value();
    if (picture.image.isNull() && exists)
        picture = iconFor(key, file);
    if (exists)
        keep(key, picture);
    for (const QUuid& row : m_waitingRows.take(key)) {
        m_wanted.remove(row);
        emit pictureReady(row);
    }
    startWaiting();
}

void FileThumbnails::keep(const Key& key, Picture picture) {
    if (m_kept.contains(key))
        return;
    m_recent.push_front(key);
    m_kept.insert(key, Kept{std::move(picture), m_recent.begin()});
    while (m_recent.size() > keptPictures) {
        m_kept.remove(m_recent.back());
        m_recent.pop_back();
    }
}

std::optional<FileThumbnails::Picture> FileThumbnails::kept(const Key& key) {
    const auto found = m_kept.find(key);
    if (found == m_kept.end())
        return std::nullopt;
    m_recent.splice(m_recent.begin(), m_recent, found->recent);
    return found->picture;
}

FileThumbnails::Picture FileThumbnails::iconFor(const Key& key, const std::filesystem::path& file) {
    // By name only: reading the file's content for its type is the worker's business, not the GUI's.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(displayText(file), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return {};
    return {icon.pixmap(QSize(key.side, key.side)).toImage(), true};
}

void FileThumbnails::forget(const Key& key) {
    if (const auto running = m_running.find(key); running != m_running.end()) {
        running->discard();
        m_running.erase(running);
        startWaiting();
        return;
    }
    const auto waiting =
        std::ranges::find_if(m_waiting, [&](const auto& entry) { return entry.first == key; });
    if (waiting != m_waiting.end())
        m_waiting.erase(waiting);
}

} // namespace quorvelle::ui
