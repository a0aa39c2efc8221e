#include "ui/workbench/FileThumbnails.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using ui::FileThumbnails;

TEST(FileThumbnails, ARealPictureArrivesAtTheRequestedSizeAndIsKept) {
    const fs::path folder = test::makeTempFolder();
    const fs::path image = test::makeImage(folder / "a.png", 64, 48);
    FileThumbnails thumbnails;
    QSignalSpy ready(&thumbnails, &FileThumbnails::pictureReady);
    const QUuid row = QUuid::createUuid();
    EXPECT_TRUE(thumbnails.picture(row, image, 22).image.isNull()); // the placeholder while it loads
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(ready.at(0).at(0).toUuid(), row);
    const FileThumbnails::Picture picture = thumbnails.picture(row, image, 22);
    EXPECT_EQ(picture.image.size(), QSize(22, 22));
    EXPECT_FALSE(picture.isIcon);
    EXPECT_FALSE(thumbnails.isLoading());
    // Another row drawing the same file at the same size gets it at once.
    EXPECT_FALSE(thumbnails.picture(QUuid::createUuid(), image, 22).image.isNull());
    // A file with no picture of its content falls back to its type's icon, or the placeholder where
    // the desktop has no icon theme.
    const fs::path text = folder / "notes.txt";
    QFile(test::toQString(text)).open(QIODevice::WriteOnly);
    const QUuid textRow = QUuid::createUuid();
    thumbnails.picture(textRow, text, 22);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !thumbnails.isLoading(); }, 10000));
    const FileThumbnails::Picture none = thumbnails.picture(textRow, text, 22);
    EXPECT_EQ(none.isIcon, !none.image.isNull());
    // A row that had a picture keeps it when its file becomes one with neither picture nor icon (a
    // source whose result is text).
    if (none.image.isNull()) {
        const FileThumbnails::Picture kept = thumbnails.picture(row, text, 22);
        EXPECT_EQ(kept.image, picture.image);
    }
}

// The picture's colour at its centre, once the row's load has ended.
QColor loadedColour(FileThumbnails& thumbnails, const QUuid& row, const fs::path& file) {
    thumbnails.picture(row, file, 22);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !thumbnails.isLoading(); }, 10000));
    const QImage image = thumbnails.picture(row, file, 22).image;
    return image.isNull() ? QColor() : image.pixelColor(11, 11);
}

TEST(FileThumbnails, APictureIsOfTheFileAsItIsNowAtItsPath) {
    const fs::path folder = test::makeTempFolder();
    const fs::path file = folder / "photo.png";
    // Each writing a later modification time, as a file written again a while later has.
    auto when = fs::file_time_type::clock::now();
    const auto touch = [&] {
        when += std::chrono::seconds(2);
        fs::last_write_time(file, when);
    };
    const auto write = [&](const char* colour, int width, int height) {
        test::magickImage(file, {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height),
                                 QStringLiteral("xc:") + QLatin1String(colour)});
        touch();
    };
    FileThumbnails thumbnails;
    const QUuid row = QUuid::createUuid();
    write("#ff0000", 32, 24);
    EXPECT_EQ(loadedColour(thumbnails, row, file), QColor(Qt::red));

    // Written anew in another colour: a new picture, the old one shown until it is ready.
    write("#0000ff", 40, 30);
    EXPECT_EQ(thumbnails.picture(row, file, 22).image.pixelColor(11, 11), QColor(Qt::red));
    EXPECT_EQ(loadedColour(thumbnails, row, file), QColor(Qt::blue));

    // A file that cannot be read as an image gets no picture of its content; once written as an
    // image, it is read again.
    {
        QFile damaged(test::toQString(file));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a PNG at all");
    }
    touch();
    thumbnails.picture(row, file, 22);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnails.isLoading(); }, 10000));
    const FileThumbnails::Picture unreadable = thumbnails.picture(row, file, 22);
    EXPECT_TRUE(unreadable.image.isNull() || unreadable.isIcon);
    write("#00ff00", 20, 20);
    EXPECT_EQ(loadedColour(thumbnails, row, file), QColor(Qt::green));

    // Gone: the placeholder, and nothing to load.
    fs::remove(file);
    const FileThumbnails::Picture gone = thumbnails.picture(row, file, 22);
    EXPECT_TRUE(gone.image.isNull());
    EXPECT_FALSE(gone.isIcon);
    EXPECT_FALSE(thumbnails.isLoading());
    EXPECT_TRUE(thumbnails.picture(QUuid::createUuid(), folder / "never-there.txt", 22).image.isNull());
    EXPECT_FALSE(thumbnails.isLoading());
}

// A decoder that finishes only when the test lets it, to order the results.
class HeldDecoder {
public:
    FileThumbnails::Decode decode() {
        return [this](const fs::path& path, int side, std::stop_token) -> std::optional<ThumbnailPixels> {
            std::unique_lock lock(m_mutex);
            m_started.insert(path.string());
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_released.contains(path.string()); });
            return ThumbnailPixels{side, side,
                                   std::vector<std::uint8_t>(static_cast<std::size_t>(side * side * 4), 255)};
        };
    }
    void release(const std::string& path) {
        const std::lock_guard lock(m_mutex);
        m_released.insert(path);
        m_changed.notify_all();
    }
    bool started(const std::string& path) {
        const std::lock_guard lock(m_mutex);
        return m_started.contains(path);
    }
    ~HeldDecoder() {
        const std::lock_guard lock(m_mutex);
        m_released.insert(m_started.begin(), m_started.end());
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_started;
    std::set<std::string> m_released;
};

TEST(FileThumbnails, ARowKeepsItsPictureUntilTheNewOneArrivesAndAStaleOneIsDropped) {
    HeldDecoder decoder;
    auto thumbnails = std::make_unique<FileThumbnails>(decoder.decode());
    QSignalSpy ready(thumbnails.get(), &FileThumbnails::pictureReady);
    const QUuid row = QUuid::createUuid();
    // Files that are there; the held decoder makes their pictures.
    const fs::path folder = test::makeTempFolder();
    const auto existing = [&](const char* name) {
        const fs::path path = folder / name;
        QFile(test::toQString(path)).open(QIODevice::WriteOnly);
        return path;
    };
    const fs::path source = existing("source.png"), result = existing("result.png"),
                   again = existing("again.png");

    thumbnails->picture(row, source, 22);
    decoder.release(source.string());
    ASSERT_TRUE(ready.wait(5000));
    ASSERT_FALSE(thumbnails->picture(row, source, 22).image.isNull());

    // The row's file changes (its result is written): the source's picture stands in meanwhile.
    EXPECT_FALSE(thumbnails->picture(row, result, 22).image.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return decoder.started(result.string()); }, 5000));
    // It changes again before that picture is ready: the result's load is nobody's any more.
    thumbnails->picture(row, again, 22);
    decoder.release(result.string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return decoder.started(again.string()); }, 5000));
    decoder.release(again.string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnails->isLoading(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 2); // the source and the last file; the stale result said nothing
    EXPECT_FALSE(thumbnails->picture(row, again, 22).image.isNull());
}

} // namespace
} // namespace quorvelle
