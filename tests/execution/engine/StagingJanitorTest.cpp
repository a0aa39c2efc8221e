/*
 * Runs the janitor's clean pass over real temporary folders and checks both the counts it returns
 * and what is left on disk. Age is simulated by moving the time handed to clean() forward, so no
 * test has to wait or alter a timestamp. Failure cases replace the janitor's examine or
 * removeFolder callable, while the lock case starts a second process that holds a run lock. Cases
 * about log lines put a process-wide Qt message handler around the pass.
 */
#include "execution/engine/StagingJanitor.h"

#include "execution/engine/WorkFolderLock.h"
#include "execution/operations/FileOperations.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <thread>
#include <unistd.h>

namespace quorvelle {

// GoogleTest finds this printer through the namespace that encloses the result type, so it must
// stay outside the unnamed namespace below. With it, a failed comparison shows the three counts.
void PrintTo(const StagingJanitor::Result& result, std::ostream* out) {
    *out << "{removed " << result.removed << ", kept " << result.kept << ", skipped " << result.skipped
         << "}";
}

namespace {

namespace fs = std::filesystem;
using Result = StagingJanitor::Result;

std::string workFolderName() {
    // Upper case matters: the same name with a lower-case UUID is not a candidate, as a case below
    // shows. The UUID without braces is 36 characters long and follows a 10-character prefix.
    return "Quorvelle-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// The folder starts without a lock file, so its age decides unless a test adds a lock.
fs::path makeWorkFolder(const fs::path& root) {
    const fs::path folder = root / workFolderName();
    fs::create_directory(folder);
    return folder;
}

// ASSERT_TRUE needs a void function and leaves only this helper: after a failed open the calling
// test goes on.
void touch(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Reads the date through the janitor's own examineEntry, so an age added to it is exact to the
// millisecond. Without a date the expectation fails, and the current time is returned so that the
// empty optional is never dereferenced.
QDateTime createdAt(const fs::path& path) {
    const auto facts = StagingJanitor::examineEntry(path);
    EXPECT_TRUE(facts && facts->creationDate) << "the test folder's file system records no creation date";
    return facts && facts->creationDate ? *facts->creationDate : QDateTime::currentDateTimeUtc();
}

// Collects the janitor's log lines while alive.
class LogCapture {
public:
    LogCapture() {
        // Qt takes a plain function pointer, so the lambda can capture nothing and reaches the
        // object through this static pointer. It is set before the handler is installed, because a
        // message may arrive at once, and cleared only after the old handler is back. Two captures
        // must not overlap.
        instance = this;
        previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                // Messages of other categories are dropped while the capture lives; they are not
                // passed on to the previous handler.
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
    // The limit is strict: 24 * 3600 * 1000 = 86,400,000 ms is still kept, and one millisecond
    // more is removed.
    const Case cases[] = {
        {"25 hours", 25 * 3600 * 1000LL, {1, 0, 0}},
        {"23 hours", 23 * 3600 * 1000LL, {0, 1, 0}},
        {"exactly one day", 86'400'000LL, {0, 1, 0}},
        {"one day and a millisecond", 86'400'001LL, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const fs::path root = test::makeTempFolder();
        const fs::path folder = makeWorkFolder(root);
        // A file inside means that removal has to take a folder with contents.
        touch(folder / "staged.jpg");
        const QDateTime now = createdAt(folder).addMSecs(c.ageMilliseconds);
        EXPECT_EQ(StagingJanitor{root}.clean(now), c.expected) << c.label;
        EXPECT_EQ(fs::exists(folder), c.expected.removed == 0) << c.label;
    }
}

// Ages below are counted from the creation date the janitor reads, so they need a file system that
// records one (tmpfs before Linux 5.19, for one, does not).
bool recordsCreationDates(const fs::path& folder) {
    const auto facts = StagingJanitor::examineEntry(folder);
    return facts && facts->creationDate;
}

// Only a folder of the user's own named as the program names its work folders is a candidate: the
// temporary folder may be the user's home, where "Quorvelle-Holiday" is theirs, and whatever else
// is there is neither touched nor counted, however old.
TEST(StagingJanitor, OnlyTheUsersFoldersNamedAsWorkFoldersAreCandidates) {
    const fs::path probe = test::makeTempFolder();
    // Checked before the table runs, since createdAt() would otherwise report a failure for each
    // case instead of one skip.
    if (!recordsCreationDates(probe))
        GTEST_SKIP() << "the file system of " << probe << " records no creation dates";

    // Drops the 10 characters of "Quorvelle-" and leaves the bare UUID, from which the near-miss
    // names are built.
    const std::string uuid = workFolderName().substr(10);
    std::string lowerCase = uuid;
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::ranges::transform(lowerCase, lowerCase.begin(), [](unsigned char c) { return std::tolower(c); });
    enum class Make { folder, file, link, foreignFolder };
    struct Case {
        std::string name;
        Make make;
        std::int64_t ageHours;
        Result expected;
    };
    // Three zeros mean that the entry was no candidate at all, which differs from a young work
    // folder, counted as kept. The near misses each break one thing: a suffix, 35 characters
    // instead of 36, letter case, or 36 dashes with the right length but no digits.
    const Case cases[] = {
        {"Quorvelle-" + uuid, Make::folder, 48, {1, 0, 0}},
        {"Quorvelle-" + uuid, Make::folder, 1, {0, 1, 0}},
        {"Quorvelle-Holiday", Make::folder, 48, {0, 0, 0}},
        {"Quorvelle-" + uuid + "-x", Make::folder, 48, {0, 0, 0}},
        {"Quorvelle-" + uuid.substr(1), Make::folder, 48, {0, 0, 0}},
        {"Quorvelle-" + lowerCase, Make::folder, 48, {0, 0, 0}},
        {"Quorvelle-" + std::string(36, '-'), Make::folder, 48, {0, 0, 0}},
        {"quorvelle-" + uuid, Make::folder, 48, {0, 0, 0}},
        {"Quorvelle-" + uuid, Make::file, 48, {0, 0, 0}},
        {"Quorvelle-" + uuid, Make::link, 48, {0, 0, 0}},
        {"Quorvelle-" + uuid, Make::foreignFolder, 48, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " made as " + std::to_string(static_cast<int>(c.make)) + ", " +
                     std::to_string(c.ageHours) + " hours old");
        const fs::path root = test::makeTempFolder();
        const fs::path entry = root / c.name;
        // The link's target carries a valid work folder name too, so only the entry's being a link
        // can rule it out.
        const fs::path outside = test::makeTempFolder() / workFolderName();
        switch (c.make) {
        case Make::folder:
            fs::create_directory(entry);
            touch(entry / "photo.jpg");
            break;
        case Make::file:
            touch(entry);
            break;
        case Make::link:
            fs::create_directory(outside);
            touch(outside / "photo.jpg");
            fs::create_directory_symlink(outside, entry);
            break;
        case Make::foreignFolder:
            fs::create_directory(entry);
            // Here continue leaves the switch and goes on with the next case of the loop, so
            // without the needed rights this case checks nothing.
            if (::chown(entry.c_str(), 65534, 65534) != 0)
                continue; // giving a folder away needs root
            break;
        }
        const QDateTime now = createdAt(entry).addSecs(c.ageHours * 3600);
        EXPECT_EQ(StagingJanitor{root}.clean(now), c.expected);
        EXPECT_EQ(itemExists(entry), c.expected.removed == 0);
        // A folder can survive and still have been emptied, so its contents are checked as well.
        if (c.make == Make::folder && c.expected.removed == 0) {
            EXPECT_TRUE(itemExists(entry / "photo.jpg"));
        }
        if (c.make == Make::link) {
            EXPECT_TRUE(itemExists(outside / "photo.jpg"));
        }
    }
}

TEST(StagingJanitor, LinksInsideAWorkFolderAreRemovedNotFollowed) {
    const fs::path root = test::makeTempFolder();
    const fs::path outside = test::makeTempFolder();
    const fs::path old = makeWorkFolder(root);
    touch(outside / "precious.txt");
    fs::create_symlink(outside / "precious.txt", old / "link-to-file");
    fs::create_directory_symlink(outside, old / "link-to-folder");

    // The extra parentheses keep the macro from splitting the braced result at its commas.
    EXPECT_EQ(StagingJanitor{root}.clean(QDateTime::currentDateTimeUtc().addDays(2)), (Result{1, 0, 0}));
    EXPECT_FALSE(itemExists(old));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

// Another process holding a folder's run lock, as a live run does, until it is killed.
class LockHolder {
public:
    explicit LockHolder(const fs::path& folder) {
        // The path arrives as $1, with the second "sh" as $0, so it needs no quoting. Opening with
        // "<" requires an existing lock file. The final exec turns the shell into sleep, which
        // inherits descriptor 9 and its lock; as a child process, sleep would outlive a killed
        // shell and keep the lock.
        m_process.start("sh", {"-c", "exec 9<\"$1\" && flock --exclusive 9 && exec sleep 120", "sh",
                               QString::fromStdString((folder / WorkFolderLock::fileName).string())});
        EXPECT_TRUE(m_process.waitForStarted());
        // A started process need not have the lock yet, so this polls for up to 500 * 20 ms = 10
        // seconds.
        for (int i = 0; i < 500 && WorkFolderLock::holderOf(folder) != WorkFolderLock::Holder::live; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(WorkFolderLock::holderOf(folder), WorkFolderLock::Holder::live);
    }
    ~LockHolder() { kill(); }
    void kill() {
        m_process.kill();
        // The kernel drops the lock when the process ends, so waiting here lets the caller rely on
        // a free lock. The destructor's later call finds an ended process and does nothing.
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
        // The returned hold is a temporary that dies at the end of this statement; the lock file
        // stays on disk, held by nobody.
        EXPECT_TRUE(WorkFolderLock::hold(folder).has_value()); // and let go, as a killed run lets go
        return folder;
    };
    const fs::path ended = lockedFolder(makeWorkFolder(root));
    touch(ended / "staged.jpg");
    const fs::path live = lockedFolder(makeWorkFolder(root));
    const fs::path unlocked = makeWorkFolder(root);
    const fs::path otherName = lockedFolder(root / "Other-run");
    const fs::path linkedLock = makeWorkFolder(root);
    // The lock path is a link to another folder's free lock file. The first pass keeps this
    // folder, so such a link does not count as the lock of an ended run.
    fs::create_symlink(otherName / WorkFolderLock::fileName, linkedLock / WorkFolderLock::fileName);
    fs::path foreign = lockedFolder(makeWorkFolder(root));
    const bool haveForeign = ::chown(foreign.c_str(), 65534, 65534) == 0;
    if (!haveForeign)
        fs::remove_all(std::exchange(foreign, {}));

    LockHolder holder(live);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Only the ended folder goes. Live, unlocked and linked-lock folders are the three kept; the
    // other name and the foreign folder are not counted.
    EXPECT_EQ(StagingJanitor{root}.clean(now), (Result{1, 3, 0}));
    EXPECT_FALSE(fs::exists(ended));
    for (const fs::path& kept : {live, unlocked, linkedLock, otherName})
        EXPECT_TRUE(fs::is_directory(kept)) << kept;

    // Two days on, age removes the unlocked and the linked-lock folder, while the held lock still
    // protects the live one.
    EXPECT_EQ(StagingJanitor{root}.clean(now.addDays(2)), (Result{2, 1, 0}));
    EXPECT_TRUE(fs::is_directory(live));
    EXPECT_TRUE(fs::exists(otherName / WorkFolderLock::fileName));

    holder.kill();
    // The time is back at the first pass, when the folder was too young to go by age, so the freed
    // lock alone explains its removal.
    EXPECT_EQ(StagingJanitor{root}.clean(now), (Result{1, 0, 0}));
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

    // The pass has to list and match entries below the link's path although the folder really lies
    // elsewhere.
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
        // Starts after the folders are made, so it collects just what the pass logs. With no
        // folders the list must be empty: no line about zero removals.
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
    // One deletion is made to fail while the other takes the real path. The failure counts as
    // skipped, and the second folder goes whichever of the two is listed first.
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
    // Even a year later the unknown age counts as kept, not as skipped, and the single log line
    // gives the reason.
    EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc().addYears(1)), (Result{0, 1, 0}));
    EXPECT_TRUE(fs::exists(folder));
    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("records no creation date")) << lines[0].toStdString();
}

TEST(StagingJanitor, AnUnreadableRootGivesZeros) {
    const fs::path missing = test::makeTempFolder() / "missing";
    // A root that does not exist must neither throw nor count as skipped.
    EXPECT_EQ(StagingJanitor{missing}.clean(QDateTime::currentDateTimeUtc()), (Result{0, 0, 0}));

    StagingJanitor janitor{test::makeTempFolder()};
    makeWorkFolder(janitor.root);
    // Here the root can be listed but its entry cannot be examined. That counts as skipped, unlike
    // an entry whose facts merely lack a creation date.
    janitor.examine = [](const fs::path&) { return std::optional<StagingJanitor::EntryFacts>(); };
    EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc().addDays(2)), (Result{0, 0, 1}));
}

} // namespace
} // namespace quorvelle
