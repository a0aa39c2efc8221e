#include "state/files/FileQueueState.h"

#include "StateTesting.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "support/DeepFolder.h"
#include "support/Fixtures.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// The queue's log lines, for the time the object lives.
class FileQueueLog {
public:
    FileQueueLog() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&FileQueueLog::handle);
    }
    ~FileQueueLog() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (QLatin1String(context.category) == QLatin1String("com.harvik.Quorvelle.FileQueue"))
            s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// `count` copies of one small PNG, named so that they sort in order.
fs::path folderOfImages(const fs::path& folder, int count, const char* stem = "img") {
    fs::create_directories(folder);
    const fs::path first = test::makeImage(folder / QString("%1-000.png").arg(stem).toStdString(), 16, 12);
    for (int i = 1; i < count; ++i)
        fs::copy_file(first, folder / QString("%1-%2.png").arg(stem).arg(i, 3, 10, QChar('0')).toStdString());
    return folder;
}

std::size_t countWhere(const FileQueueState& queue, const std::function<bool(const InputFile&)>& test) {
    return std::count_if(queue.files().begin(), queue.files().end(), test);
}

bool isProbing(const InputFile& file) {
    return file.status.is<FileStatus::Probing>();
}

QStringList names(const FileQueueState& queue) {
    QStringList result;
    for (const InputFile& file : queue.files())
        result << file.displayName;
    return result;
}

// A stand-in probe that holds every file until the test lets it go.
class HeldProbe {
public:
    ProbeOutcome operator()(const ProbeItem& item) {
        std::unique_lock lock(m_mutex);
        m_started.push_back(item.id);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
        ImageProbeResult result;
        result.pixelSize = PixelSize{1, 1};
        return {std::optional(result)};
    }
    std::size_t started() {
        const std::lock_guard lock(m_mutex);
        return m_started.size();
    }
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QUuid> m_started;
    bool m_open = false;
};

// A folder arrives in batches of 64, each appended and probed before the next is taken; nested
// folders are read depth first in name order, hidden files skipped, and a file reached twice (through
// two roots or a link) is queued once, where it first arrived.
TEST(FileQueueState, IngestReadsFoldersInBatchesAndDropsDuplicates) {
    const fs::path root = test::makeTempFolder();
    FileQueueState queue;
    std::vector<std::size_t> sizes;
    bool earlierBatchStillProbing = false;
    QObject::connect(&queue, &FileQueueState::filesChanged, [&] {
        const std::size_t size = queue.files().size();
        if (!sizes.empty() && size == sizes.back())
            return;
        if (!sizes.empty())
            earlierBatchStillProbing |=
                std::any_of(queue.files().begin(), queue.files().begin() + sizes.back(), isProbing);
        sizes.push_back(size);
    });
    QSignalSpy countChanged(&queue, &FileQueueState::activeIngestCountChanged);
    queue.ingest({folderOfImages(root / "flat", 130)});
    EXPECT_EQ(queue.activeIngestCount(), 1);
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{64, 128, 130}));
    EXPECT_FALSE(earlierBatchStillProbing);
    EXPECT_EQ(countChanged.count(), 2);
    EXPECT_EQ(countWhere(queue,
                         [](const InputFile& f) {
                             return f.facts.pixelSize == PixelSize{16, 12};
                         }),
              130u);

    const fs::path nest = root / "nest";
    fs::create_directories(nest / "a" / "b");
    test::makeImage(nest / "a" / "one.png", 8, 8);
    test::makeImage(nest / "a" / "b" / "two.png", 8, 8);
    test::makeImage(nest / ".hidden.png", 8, 8);
    fs::create_symlink(nest / "a" / "one.png", nest / "link.png");
    FileQueueState nested;
    nested.ingest({nest, nest / "a" / "b" / "two.png", root / "flat" / "img-000.png"});
    ASSERT_EVENTUALLY(nested.activeIngestCount() == 0);
    nested.ingest({nest / "link.png", nest / "a"});
    ASSERT_EVENTUALLY(nested.activeIngestCount() == 0);
    EXPECT_EQ(names(nested), (QStringList{"two.png", "one.png", "img-000.png"}));
}

// Files the system cannot open for the length of their paths are never dropped without a word: one
// that is listed says why it fails, and those in folders too deep to open are counted for the list's
// summary and named once in the diagnostics.
TEST(FileQueueState, FilesBeyondThePathLimitAreNamedOrCounted) {
    const fs::path root = test::makeTempFolder();
    const test::DeepFolder deep(root, 4080);
    const std::string longName = std::string(30, 'n') + ".txt";
    for (const std::string& name :
         {longName, std::string(30, 'e') + "/a.txt", std::string(30, 'e') + "/b.txt"})
        deep.writeFile(name, "x");
    DiagnosticsLog diagnostics(test::freshDefaults());
    FileQueueState queue;
    queue.setDiagnostics(&diagnostics);
    queue.ingest({root});
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    ASSERT_EQ(queue.files().size(), 1u);
    EXPECT_EQ(queue.files()[0].sourceURL, deep.path() / longName);
    EXPECT_EQ(queue.files()[0].status, FileStatus::failed("The file's path is too long for the system."));
    EXPECT_EQ(queue.leftOutFileCount(), 2);
    ASSERT_EQ(diagnostics.events().size(), 1);
    EXPECT_EQ(diagnostics.events()[0].message,
              "2 files were left out: they are in folders nested too deeply for the system to open.");
    EXPECT_EQ(FileQueueState::leftOutSentence(1),
              "1 file was left out: it is in a folder nested too deeply for the system to open.");

    queue.clear();
    EXPECT_EQ(queue.leftOutFileCount(), 0);
}

TEST(FileQueueState, ProbesFillInTheFactsOfEveryKind) {
    for (const char* tool : {"magick", "ffmpeg", "qpdf"})
        QUORVELLE_REQUIRE_TOOL(tool);
    const fs::path folder = test::makeTempFolder();
    test::makeImage(folder / "a-photo.jpg", 40, 30);
    test::makeImage(folder / "b-alpha.png", 20, 10,
                    {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%"});
    test::writeTextPDF(folder / "c-doc.pdf", {"one", "two"});
    ASSERT_EQ(test::runTool("qpdf",
                            {"--encrypt", "user", "owner", "256", "--", test::toQString(folder / "c-doc.pdf"),
                             test::toQString(folder / "d-locked.pdf")})
                  .exitCode,
              0);
    for (const char* damaged : {"e-damaged.png", "f-damaged.pdf"}) {
        QFile file(test::toQString(folder / damaged));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, 'x'));
    }
    test::makeClip(folder / "g-clip.mp4", 0.5);
    test::makeClip(folder / "h-tone.wav", 0.5, false);
    QFile notes(test::toQString(folder / "i-notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("hello");
    notes.close();

    FileQueueState queue;
    queue.ingest({folder});
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    ASSERT_EQ(names(queue),
              (QStringList{"a-photo.jpg", "b-alpha.png", "c-doc.pdf", "d-locked.pdf", "e-damaged.png",
                           "f-damaged.pdf", "g-clip.mp4", "h-tone.wav", "i-notes.txt"}));
    const auto& files = queue.files();
    for (const InputFile& file : files) {
        SCOPED_TRACE(file.displayName.toStdString());
        EXPECT_EQ(file.status,
                  file.displayName == "e-damaged.png"
                      ? FileStatus::failed("Couldn't read this image. It may be damaged or incomplete.")
                      : FileStatus::ready());
    }
    EXPECT_EQ(files[0].facts.pixelSize, (PixelSize{40, 30}));
    EXPECT_EQ(files[0].facts.hasAlpha, false);
    EXPECT_EQ(files[1].facts.hasAlpha, true);
    EXPECT_EQ(files[2].facts.pageCount, 2);
    EXPECT_EQ(files[2].facts.isPasswordProtected, false);
    EXPECT_EQ(files[3].facts.pageCount, std::nullopt);
    EXPECT_EQ(files[3].facts.isPasswordProtected, true);
    EXPECT_EQ(files[4].facts.pixelSize, std::nullopt);
    EXPECT_EQ(files[5].facts.pageCount, std::nullopt);
    EXPECT_EQ(files[5].facts.isPasswordProtected, std::nullopt);
    EXPECT_EQ(files[6].facts.pixelSize, (PixelSize{64, 48}));
    EXPECT_EQ(files[6].facts.hasAudio, true);
    EXPECT_NEAR(files[6].facts.duration.value_or(0), 0.5, 0.1);
    EXPECT_NEAR(files[7].facts.duration.value_or(0), 0.5, 0.1);
    EXPECT_EQ(files[8].fileKind, FileKind::other());
}

// Stop adding: the batch in hand is appended and its first probes run, no further probe or batch is
// taken, and files never probed are released from probing once the last ingest has ended.
TEST(FileQueueState, CancelEndsTheIngestAfterTheBatchInHand) {
    const fs::path folder = folderOfImages(test::makeTempFolder() / "many", 130);
    FileQueueState queue;
    queue.setMaxConcurrentProbes(4);
    bool probingAtTheEnd = false;
    QObject::connect(&queue, &FileQueueState::filesChanged, [&] {
        if (queue.files().size() == 64 && queue.activeIngestCount() == 1 &&
            countWhere(queue, isProbing) == 64)
            queue.cancelIngest();
    });
    QObject::connect(&queue, &FileQueueState::activeIngestCountChanged, [&] {
        if (queue.activeIngestCount() == 0)
            probingAtTheEnd = countWhere(queue, isProbing) > 0;
    });
    queue.ingest({folder});
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    EXPECT_EQ(queue.files().size(), 64u);
    EXPECT_EQ(countWhere(queue, [](const InputFile& f) { return f.facts.pixelSize.has_value(); }), 4u);
    EXPECT_EQ(countWhere(queue, isProbing), 0u);
    EXPECT_TRUE(probingAtTheEnd); // the count reaches 0 before the unprobed files are settled
}

// The probe limit is read when a batch starts: lowering it while a batch is under way leaves that
// batch at its limit, and the next batch runs with the new one.
TEST(FileQueueState, AChangedProbeLimitAppliesFromTheNextBatch) {
    struct Counting {
        std::mutex mutex;
        int running = 0;
        std::map<QString, int> maxRunning; // by the name's first letter: the batch
    };
    auto counting = std::make_shared<Counting>();
    const auto probe = [counting](const ProbeItem& item) {
        const QString batch = QString::fromStdString(item.url.filename().string()).left(1);
        {
            const std::lock_guard lock(counting->mutex);
            const int now = ++counting->running;
            counting->maxRunning[batch] = std::max(counting->maxRunning[batch], now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // stands in for a slow decode
        const std::lock_guard lock(counting->mutex);
        --counting->running;
        return ProbeOutcome{std::optional<ImageProbeResult>()};
    };
    const fs::path folder = test::makeTempFolder() / "two-batches";
    folderOfImages(folder, 64, "a");
    folderOfImages(folder, 12, "b");
    FileQueueState queue(probe);
    QObject::connect(&queue, &FileQueueState::filesChanged, [&] {
        if (queue.files().size() == 64)
            queue.setMaxConcurrentProbes(2);
    });
    queue.ingest({folder});
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    EXPECT_GT(counting->maxRunning["a"], 2);
    EXPECT_LE(counting->maxRunning["a"], 6);
    EXPECT_EQ(counting->maxRunning["b"], 2);
}

TEST(FileQueueState, RemoveClearAndTheLock) {
    const fs::path folder = folderOfImages(test::makeTempFolder() / "three", 3);
    auto probe = std::make_shared<HeldProbe>();
    FileQueueState queue([probe](const ProbeItem& item) { return (*probe)(item); });
    queue.ingest({folder});
    ASSERT_EVENTUALLY(probe->started() == 3);
    const QUuid first = queue.files()[0].id;
    const QUuid second = queue.files()[1].id;
    queue.setSelection({first, second});

    // A file removed while its probe runs stays out; its outcome changes nothing.
    QSignalSpy selectionChanged(&queue, &FileQueueState::selectionChanged);
    queue.removeFiles({second});
    EXPECT_EQ(names(queue), (QStringList{"img-000.png", "img-002.png"}));
    EXPECT_EQ(queue.selection(), QSet<QUuid>{first});
    EXPECT_EQ(selectionChanged.count(), 1);
    probe->open();
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    EXPECT_EQ(names(queue), (QStringList{"img-000.png", "img-002.png"}));
    EXPECT_EQ(countWhere(queue, [](const InputFile& f) { return f.status.is<FileStatus::Ready>(); }), 2u);
    EXPECT_EQ(queue.file(second), nullptr);
    EXPECT_EQ(queue.file(queue.files()[1].id)->displayName, "img-002.png");

    // Dropped again, it is admitted again, at the end.
    queue.ingest({folder / "img-001.png", folder / "img-000.png"});
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    EXPECT_EQ(names(queue), (QStringList{"img-000.png", "img-002.png", "img-001.png"}));

    // While a run or an install works from the files, nothing changes them, and a refused ingest
    // leaves no trace.
    bool locked = true;
    queue.setLockTest([&] { return locked; });
    const std::vector<InputFile> before = queue.files();
    QSignalSpy filesChanged(&queue, &FileQueueState::filesChanged);
    {
        FileQueueLog log;
        EXPECT_TRUE(queue.ingest({folder / "new.png"}).isNull());
        EXPECT_TRUE(queue.ingest({}).isNull());
        EXPECT_EQ(queue.activeIngestCount(), 0);
        queue.removeFiles({first});
        queue.clear();
        QCoreApplication::processEvents();
        EXPECT_TRUE(log.lines().isEmpty());
    }
    EXPECT_EQ(queue.files(), before);
    EXPECT_EQ(filesChanged.count(), 0);

    locked = false;
    queue.clear();
    EXPECT_TRUE(queue.files().empty());
    EXPECT_TRUE(queue.selection().isEmpty());
    EXPECT_EQ(filesChanged.count(), 1);
    queue.ingest({folder / "img-001.png"});
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    EXPECT_EQ(names(queue), QStringList{"img-001.png"}); // cleared keys no longer count as duplicates
}

// Probe results reach the queue in batches: one filesUpdated, naming the files it changed in queue
// order, and one filesChanged per batch, not one per file. Results for files that have left the
// queue are dropped, and the counts by kind follow every change.
TEST(FileQueueState, ProbeResultsArriveInBatchesWithTheFilesTheyChanged) {
    const fs::path folder = folderOfImages(test::makeTempFolder() / "batch", 64);
    auto probe = std::make_shared<HeldProbe>();
    FileQueueState queue([probe](const ProbeItem& item) { return (*probe)(item); });
    queue.ingest({folder});
    ASSERT_EVENTUALLY(probe->started() > 0);
    ASSERT_EQ(queue.files().size(), 64u);
    ASSERT_EQ(queue.queuedKinds().kinds.size(), 1u);
    EXPECT_EQ(queue.queuedKinds().kinds[0].count, 64);
    EXPECT_EQ(queue.queuedKinds().kinds[0].first, &queue.files()[0]);
    const QUuid removed = queue.files()[10].id;
    queue.removeFiles({removed});
    EXPECT_EQ(queue.queuedKinds().kinds[0].count, 63);
    QList<QUuid> expected;
    for (const InputFile& file : queue.files())
        expected << file.id;

    QSignalSpy changed(&queue, &FileQueueState::filesChanged);
    QSignalSpy updated(&queue, &FileQueueState::filesUpdated);
    QSignalSpy removedSignal(&queue, &FileQueueState::filesRemoved);
    QElapsedTimer clock;
    clock.start();
    probe->open();
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    const qint64 elapsed = clock.elapsed();
    QList<QUuid> named;
    for (const QList<QVariant>& batch : updated)
        named << batch[0].value<QList<QUuid>>();
    EXPECT_EQ(named, expected) << "each file once, in queue order, the removed one never";
    EXPECT_EQ(changed.count(), updated.count()) << "one change per batch";
    const auto interval = FileQueueState::outcomeBatchInterval.count();
    EXPECT_LE(updated.count(), elapsed / interval + 2) << "at most one batch an interval, not one a file";
    EXPECT_EQ(removedSignal.count(), 0);
    EXPECT_EQ(countWhere(queue, isProbing), 0u);

    // Results that change nothing make no batch; a clear drops the counts and says files left.
    changed.clear();
    queue.ingest({folder / "img-000.png"});
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0) << "a duplicate adds nothing";
    queue.clear();
    EXPECT_EQ(removedSignal.count(), 1);
    EXPECT_TRUE(queue.queuedKinds().kinds.empty());
    EXPECT_EQ(queue.queuedKinds().fileCount, 0);
}

// A reader of the shared files keeps them as they were while the queue goes on changing; the queue
// copies them only then.
TEST(FileQueueState, SharedFilesStayAsTheyWereWhileHeld) {
    const fs::path folder = folderOfImages(test::makeTempFolder() / "shared", 3);
    FileQueueState queue;
    queue.ingest({folder});
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    EXPECT_EQ(queue.sharedFiles().get(), &queue.files()) << "nothing is copied while nobody changes them";
    const auto held = queue.sharedFiles();
    const std::vector<InputFile> before = *held;
    queue.removeFiles({queue.files()[0].id});
    EXPECT_EQ(*held, before);
    EXPECT_EQ(queue.files().size(), 2u);
    queue.clear();
    EXPECT_EQ(*held, before);
}

// Two ingests run side by side and log their end once; a clear during them empties the list for
// good: no batch that either was still reading or building appears afterwards.
TEST(FileQueueState, ClearDuringIngestsLeavesTheListEmpty) {
    const fs::path root = test::makeTempFolder();
    const fs::path left = folderOfImages(root / "left", 200, "l");
    const fs::path right = folderOfImages(root / "right", 200, "r");
    FileQueueLog log;
    FileQueueState queue;
    bool cleared = false;
    QObject::connect(&queue, &FileQueueState::filesChanged, [&] {
        if (!cleared && queue.files().size() >= 64) {
            cleared = true;
            queue.clear();
        }
    });
    queue.ingest({left});
    queue.ingest({right});
    EXPECT_EQ(queue.activeIngestCount(), 2);
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(queue.files().empty());
    EXPECT_EQ(log.lines(),
              (QStringList{"Ingest started with 1 root item(s)", "Ingest started with 1 root item(s)",
                           "Ingest finished; queue has 0 file(s)"}));
}

} // namespace
} // namespace quorvelle
