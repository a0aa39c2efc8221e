#include "execution/engine/StagingJanitor.h"

#include "execution/engine/WorkFolderLock.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using Result = StagingJanitor::Result;

fs::path makeWorkFolder(const fs::path& root) {
    const fs::path folder =
        root / ("Quorvelle-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
    fs::create_directory(folder);
    return folder;
}

void touch(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

QDateTime createdAt(const fs::path& path) {
    const auto facts = StagingJanitor::examineEntry(path);
    EXPECT_TRUE(facts && facts->creationDate) << "the test folder's file system records no creation date";
    return facts && facts->creationDate ? *facts->creationDate : QDateTime::currentDateTimeUtc();
}

// Collects the janitor's log lines while alive.
class LogCapture {
public:
    LogCapture() {
        instance = this;
        previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (QByteArray(context.category) == "com.harvik.Quorvelle.Execution") {
                    std::lock_guard lock(instance->mutex);
                    instance->lines << text;
                }
            });
    }
    ~LogCapture() {
        qInstallMessageHandler(previous);
        instance = nullptr;
    }
    QStringList take() {
        std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }

private:
    static inline LogCapture* instance = nullptr;
    QtMessageHandler previous = nullptr;
    std::mutex mutex;
    QStringList lines;
};

TEST(StagingJanitor, RemovesOnlyFoldersOlderThanOneDayByCreationDate) {
    struct Case {
        const char* label;
        qint64 ageMilliseconds;
        Result expected;
    };
    const Case cases[] = {
        {"25 hours", 25 * 3600 * 1000LL, {1, 0, 0}},
        {"23 hours", 23 * 3600 * 1000LL, {0, 1, 0}},
        {"exactly one day", 86'400'000LL, {0, 1, 0}},
        {"one day and a millisecond", 86'400'001LL, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const fs::path root = test::makeTempFolder();
        const fs::path folder = makeWorkFolder(root);
        touch(folder / "staged.jpg");
        const QDateTime now = createdAt(folder).addMSecs(c.ageMilliseconds);
        EXPECT_EQ(StagingJanitor{root}.clean(now), c.expected) << c.label;
        EXPECT_EQ(fs::exists(folder), c.expected.removed == 0) << c.label;
    }
}

TEST(StagingJanitor, LeavesEverythingButTheUsersOwnWorkFolders) {
    const fs::path root = test::makeTempFolder();
    const fs::path outside = test::makeTempFolder();
    const fs::path old = makeWorkFolder(root);
    // A link inside a work folder is removed with the folder; what it points to stays.
    touch(outside / "precious.txt");
    fs::create_symlink(outside / "precious.txt", old / "link-to-file");
    fs::create_directory_symlink(outside, old / "link-to-folder");

    touch(root / "Quorvelle-file");
    const fs::path linkedTarget = makeWorkFolder(outside);
    fs::create_directory_symlink(linkedTarget, root / "Quorvelle-link");
    fs::create_directory(root / "quorvelle-lowercase");
    fs::create_directory(root / "Other-folder");
    fs::create_directory(root / ".Quorvelle-hidden");

    // Another user's folder in a shared temporary folder is never touched.
    fs::path foreign = makeWorkFolder(root);
    const bool haveForeign = ::chown(foreign.c_str(), 65534, 65534) == 0;
    if (!haveForeign) {
        fs::remove(foreign);
        foreign.clear();
    }

    const QDateTime now = QDateTime::currentDateTimeUtc().addDays(2);
    EXPECT_EQ(StagingJanitor{root}.clean(now), (Result{1, 0, haveForeign ? 3 : 2}));

    EXPECT_FALSE(fs::exists(fs::symlink_status(old)));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_TRUE(fs::is_directory(linkedTarget));
    EXPECT_TRUE(fs::is_symlink(root / "Quorvelle-link"));
    EXPECT_TRUE(fs::is_regular_file(root / "Quorvelle-file"));
    for (const char* name : {"quorvelle-lowercase", "Other-folder", ".Quorvelle-hidden"})
        EXPECT_TRUE(fs::is_directory(root / name)) << name;
    if (haveForeign) {
        EXPECT_TRUE(fs::is_directory(foreign));
    }
}

// Another process holding a folder's run lock, as a live run does, until it is killed.
class LockHolder {
public:
    explicit LockHolder(const fs::path& folder) {
        m_process.start("sh", {"-c", "exec 9<\"$1\" && flock --exclusive 9 && exec sleep 120", "sh",
                               QString::fromStdString((folder / WorkFolderLock::fileName).string())});
        EXPECT_TRUE(m_process.waitForStarted());
        for (int i = 0; i < 500 && WorkFolderLock::holderOf(folder) != WorkFolderLock::Holder::live; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(WorkFolderLock::holderOf(folder), WorkFolderLock::Holder::live);
    }
    ~LockHolder() { kill(); }
    void kill() {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// A folder whose run has ended goes whatever its age; one a live run holds stays whatever its age;
// folders without a lock, another user's and other names keep the older rules.
TEST(StagingJanitor, TheRunsLockDecidesBeforeTheAge) {
    const fs::path root = test::makeTempFolder();
    const auto lockedFolder = [&](const fs::path& folder) {
        fs::create_directories(folder);
        EXPECT_TRUE(WorkFolderLock::hold(folder).has_value()); // and let go, as a killed run lets go
        return folder;
    };
    const fs::path ended = lockedFolder(makeWorkFolder(root));
    touch(ended / "staged.jpg");
    const fs::path live = lockedFolder(makeWorkFolder(root));
    const fs::path unlocked = makeWorkFolder(root);
    const fs::path otherName = lockedFolder(root / "Other-run");
    const fs::path linkedLock = makeWorkFolder(root);
    fs::create_symlink(otherName / WorkFolderLock::fileName, linkedLock / WorkFolderLock::fileName);
    fs::path foreign = lockedFolder(makeWorkFolder(root));
    const bool haveForeign = ::chown(foreign.c_str(), 65534, 65534) == 0;
    if (!haveForeign)
        fs::remove_all(std::exchange(foreign, {}));
    const std::int64_t foreignCount = haveForeign ? 1 : 0;

    LockHolder holder(live);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(StagingJanitor{root}.clean(now), (Result{1, 3, foreignCount}));
    EXPECT_FALSE(fs::exists(ended));
    for (const fs::path& kept : {live, unlocked, linkedLock, otherName})
        EXPECT_TRUE(fs::is_directory(kept)) << kept;

    EXPECT_EQ(StagingJanitor{root}.clean(now.addDays(2)), (Result{2, 1, foreignCount}));
    EXPECT_TRUE(fs::is_directory(live));
    EXPECT_TRUE(fs::exists(otherName / WorkFolderLock::fileName));

    holder.kill();
    EXPECT_EQ(StagingJanitor{root}.clean(now), (Result{1, 0, foreignCount}));
    EXPECT_FALSE(fs::exists(live));
    EXPECT_TRUE(fs::is_directory(otherName));
    if (haveForeign) {
        EXPECT_TRUE(fs::is_directory(foreign));
    }
}

TEST(StagingJanitor, MatchesEntriesOfARootGivenThroughALink) {
    const fs::path real = test::makeTempFolder();
    const fs::path folder = makeWorkFolder(real);
    const fs::path linkedRoot = test::makeTempFolder() / "tmp-link";
    fs::create_directory_symlink(real, linkedRoot);

    EXPECT_EQ(StagingJanitor{linkedRoot}.clean(createdAt(folder).addDays(2)), (Result{1, 0, 0}));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(StagingJanitor, LogsTheRemovedCountOnlyWhenSomethingWasRemoved) {
    struct Case {
        int folders;
        QStringList expected;
    };
    const Case cases[] = {
        {0, {}},
        {1, {"Staging cleanup removed 1 abandoned directory"}},
        {2, {"Staging cleanup removed 2 abandoned directories"}},
    };
    for (const Case& c : cases) {
        const fs::path root = test::makeTempFolder();
        for (int i = 0; i < c.folders; ++i)
            makeWorkFolder(root);
        LogCapture log;
        StagingJanitor{root}.clean(QDateTime::currentDateTimeUtc().addDays(2));
        EXPECT_EQ(log.take(), c.expected) << c.folders;
    }
}

TEST(StagingJanitor, AFailedDeletionIsSkippedAndThePassGoesOn) {
    const fs::path root = test::makeTempFolder();
    const fs::path stuck = makeWorkFolder(root);
    const fs::path other = makeWorkFolder(root);
    StagingJanitor janitor{root};
    janitor.removeFolder = [&](const fs::path& path) {
        return path == stuck ? false : StagingJanitor::removeFolderTree(path);
    };

    EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc().addDays(2)), (Result{1, 0, 1}));
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_FALSE(fs::exists(other));
}

TEST(StagingJanitor, KeepsAndLogsAFolderWithoutCreationDate) {
    const fs::path root = test::makeTempFolder();
    const fs::path folder = makeWorkFolder(root);
    StagingJanitor janitor{root};
    janitor.examine = [](const fs::path& path) {
        auto facts = StagingJanitor::examineEntry(path);
        if (facts)
            facts->creationDate.reset();
        return facts;
    };

    LogCapture log;
    EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc().addYears(1)), (Result{0, 1, 0}));
    EXPECT_TRUE(fs::exists(folder));
    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("records no creation date")) << lines[0].toStdString();
}

TEST(StagingJanitor, AnUnreadableRootGivesZeros) {
    const fs::path missing = test::makeTempFolder() / "missing";
    EXPECT_EQ(StagingJanitor{missing}.clean(QDateTime::currentDateTimeUtc()), (Result{0, 0, 0}));

    StagingJanitor janitor{test::makeTempFolder()};
    makeWorkFolder(janitor.root);
    janitor.examine = [](const fs::path&) { return std::optional<StagingJanitor::EntryFacts>(); };
    EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc().addDays(2)), (Result{0, 0, 1}));
}

} // namespace
} // namespace quorvelle
