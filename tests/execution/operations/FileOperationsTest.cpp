/*
 * Runs the file operations against real files, links, pipes and folders, and checks both the
 * result and what is left on disk. A failed operation is judged by the errno code in its error,
 * and the files involved are then read again to show that nothing was replaced or lost. Tests of
 * moves between devices need a second file system. They share one folder there, named after the
 * process, and remove it at their end so that the next test starts from an empty one.
 */
#include "execution/operations/FileOperations.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Opening with WriteOnly truncates, so existing contents are replaced. A failed assertion here
// only leaves this helper, not the calling test. The file is closed when the function returns, so
// the bytes can be read straight afterwards.
void writeFile(const fs::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    // The marker text keeps a file that cannot be opened from comparing equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A folder on another file system than the test's temporary folder, for cross-device moves.
fs::path otherFileSystemFolder() {
    struct stat temp {
    }, shm{};
    // A rename cannot cross from one st_dev to another, so differing device numbers force the
    // copying path of a move. An empty path tells the caller that no such second place exists.
    if (::stat(QDir::tempPath().toLocal8Bit().constData(), &temp) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        temp.st_dev == shm.st_dev)
        return {};
    // The process ID keeps test processes running side by side apart. Within one process the same
    // folder comes back each time, with whatever was left in it.
    const fs::path folder = fs::path("/dev/shm") / ("quorvelle-move-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

TEST(FileOperations, WorkFolderIsPrivateAndFresh) {
    const fs::path temp = test::makeTempFolder();
    const auto first = createWorkFolder(temp);
    const auto second = createWorkFolder(temp);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->filename().string().starts_with("Quorvelle-"));
    // "Quorvelle-" has 10 characters and a UUID written with hyphens but no braces has 36, so the
    // whole name has 46.
    EXPECT_EQ(first->filename().string().size(), 10u + 36u);
    const std::string uuid = first->filename().string().substr(10);
    // Upper-casing changes nothing only if the UUID has no lower-case hex digits.
    EXPECT_EQ(QString::fromStdString(uuid).toUpper().toStdString(), uuid);
    struct stat info {};
    ASSERT_EQ(::stat(first->c_str(), &info), 0);
    // The mask drops the file type bits; what remains must give access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(FileOperations, CopyMakesAWritableRegularFileAndNeverReplaces) {
    const fs::path folder = test::makeTempFolder();
    writeFile(folder / "source.png", "pixels");
    ::chmod((folder / "source.png").c_str(), 0444);
    ::symlink("source.png", (folder / "link.png").c_str());

    // A link where a source was is not followed: the run resolved links when the file was added.
    const auto throughLink = copyFileExclusive(folder / "link.png", folder / "copy.png");
    ASSERT_FALSE(throughLink);
    EXPECT_EQ(throughLink.error().code, ELOOP);
    EXPECT_FALSE(itemExists(folder / "copy.png"));

    ASSERT_TRUE(copyFileExclusive(folder / "source.png", folder / "copy.png"));
    struct stat info {};
    // lstat looks at the entry itself, so a copy that had been made as a link would show up here
    // as one.
    ASSERT_EQ(::lstat((folder / "copy.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The source is 0444, so the owner's write bit cannot have come from it.
    EXPECT_EQ(info.st_mode & 0600, 0600u);
    // Not the private mode of the work folder either: a delivered copy reads like any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The umask can be read only by setting it, hence the two calls. With a mask of 022, 0666
    // becomes 0644; the added 0600 keeps the owner's access even under a mask that would take it
    // away.
    EXPECT_EQ(info.st_mode & 0777, (0666 & ~mask) | 0600);
    EXPECT_EQ(readFile(folder / "copy.png"), "pixels");

    writeFile(folder / "taken.png", "keep");
    const auto refused = copyFileExclusive(folder / "source.png", folder / "taken.png");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EEXIST);
    EXPECT_EQ(readFile(folder / "taken.png"), "keep");
}

// A pipe put where the source was must not block the file's run, which nothing could then stop.
TEST(FileOperations, CopyRefusesAPipeWithoutWaitingForAWriter) {
    const fs::path folder = test::makeTempFolder();
    const fs::path fifo = folder / "photo.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain open of a pipe for reading waits until someone opens it for writing. The copy runs
    // on its own thread so that the test can give up after five seconds.
    auto copy = std::async(std::launch::async, [&] { return copyFileExclusive(fifo, folder / "copy.jpg"); });
    // The future's destructor waits for the copy, so leaving the test while the open still blocks
    // would hang for good.
    if (copy.wait_for(5s) != std::future_status::ready) {
        // Let the blocked open through so the test ends and reports the hang.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
        FAIL() << "copying a pipe waited for a writer";
    }
    const auto copied = copy.get();
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().code, EINVAL);
    EXPECT_FALSE(itemExists(folder / "copy.jpg"));
}

TEST(FileOperations, MoveNeverReplacesAnExistingItem) {
    const fs::path folder = test::makeTempFolder();
    writeFile(folder / "result.jpg", "new");
    writeFile(folder / "existing.jpg", "old");
    ::symlink("nowhere", (folder / "dangling.jpg").c_str());

    // The dangling link points to nothing, so a check that follows links would call the name free.
    // It is taken all the same.
    for (const char* target : {"existing.jpg", "dangling.jpg"}) {
        SCOPED_TRACE(target);
        const auto moved = moveWithoutReplacing(folder / "result.jpg", folder / target);
        ASSERT_FALSE(moved) << target;
        EXPECT_EQ(moved.error().code, EEXIST);
        // A taken name must not be classed as a permission problem.
        EXPECT_FALSE(moved.error().isPermissionDenied());
    }
    EXPECT_EQ(readFile(folder / "existing.jpg"), "old");
    EXPECT_EQ(readFile(folder / "result.jpg"), "new");
    // The same source moves after two refusals, which shows they left it intact.
    ASSERT_TRUE(moveWithoutReplacing(folder / "result.jpg", folder / "free.jpg"));
    EXPECT_EQ(readFile(folder / "free.jpg"), "new");
    EXPECT_FALSE(itemExists(folder / "result.jpg"));
}

// An output folder is opened only as itself, and a result placed into it lands in that folder even when
// its path names something else by then, on this file system and across to another: there is no
// moment in which a link put in its place could receive it.
TEST(FileOperations, AHeldOutputFolderIsNeverReachedThroughItsPath) {
    const fs::path folder = test::makeTempFolder();
    fs::create_directory(folder / "out");
    fs::create_directory(folder / "elsewhere");
    fs::create_directory_symlink(folder / "elsewhere", folder / "link");
    writeFile(folder / "file", "x");
    // A link may be refused as not being a folder or as being a link, so both codes are accepted.
    const int throughLink = OutputFolder::open(folder / "link").error().code;
    EXPECT_TRUE(throughLink == ENOTDIR || throughLink == ELOOP) << throughLink;
    EXPECT_EQ(OutputFolder::open(folder / "file").error().code, ENOTDIR);
    EXPECT_EQ(OutputFolder::open(folder / "missing").error().code, ENOENT);

    const auto out = OutputFolder::open(folder / "out");
    ASSERT_TRUE(out);
    // The held folder is compared with what its path names now: itself, then nothing after the
    // rename, then a link leading elsewhere. The folder stays usable through all three.
    EXPECT_EQ(out->place(), OutputFolder::Place::same);
    fs::rename(folder / "out", folder / "moved");
    EXPECT_EQ(out->place(), OutputFolder::Place::removed);
    fs::create_directory_symlink(folder / "elsewhere", folder / "out");
    EXPECT_EQ(out->place(), OutputFolder::Place::replaced);

    const fs::path other = otherFileSystemFolder();
    std::vector<fs::path> sources{folder};
    if (!other.empty())
        sources.push_back(other);
    for (const fs::path& from : sources) {
        SCOPED_TRACE(from.string());
        // Both rounds place into the same held folder, so the second needs a name of its own or it
        // would meet the first result.
        const std::string name = from == folder ? "result.jpg" : "result from another file system.jpg";
        writeFile(from / "staged", "result");
        ASSERT_TRUE(moveWithoutReplacing(from / "staged", *out, name));
        EXPECT_TRUE(itemExists(*out, name));
        // The held folder is now called "moved", so the result is looked for there and not under
        // "out".
        EXPECT_EQ(readFile(folder / "moved" / name), "result");
        writeFile(from / "staged", "again");
        EXPECT_EQ(moveWithoutReplacing(from / "staged", *out, name).error().code, EEXIST);
    }
    // The link at "out" leads here, so a move that went by the path would have left its file in
    // this folder.
    EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
    if (!other.empty())
        removeTree(other);
}

TEST(FileOperations, MoveAcrossFileSystemsPlacesTheWholeFileOnlyWhenFree) {
    const fs::path other = otherFileSystemFolder();
    if (other.empty()) {
        // In CI a missing second file system is a failure, so that this coverage cannot lapse
        // unnoticed.
        if (test::runningInCI())
            FAIL() << "No second file system for the cross-device move";
        GTEST_SKIP() << "No second file system here";
    }
    const fs::path folder = test::makeTempFolder();
    // 3 MiB and 17 bytes, 3,145,745 in all, is no multiple of a usual block size, so a lost last
    // partial block would show.
    const QByteArray payload(3 * 1024 * 1024 + 17, 'x');
    writeFile(folder / "big.bin", payload);
    writeFile(other / "taken.bin", "old");

    const auto refused = moveWithoutReplacing(folder / "big.bin", other / "taken.bin");
    ASSERT_FALSE(refused);
    EXPECT_EQ(readFile(other / "taken.bin"), "old");
    EXPECT_TRUE(itemExists(folder / "big.bin"));

    ::chmod((folder / "big.bin").c_str(), 0640);
    ASSERT_TRUE(moveWithoutReplacing(folder / "big.bin", other / "placed.bin"));
    EXPECT_EQ(readFile(other / "placed.bin"), payload);
    struct stat info {};
    ASSERT_EQ(::stat((other / "placed.bin").c_str(), &info), 0);
    // The moved file keeps its source's exact mode, special bits included, whereas
    // copyFileExclusive gives a new file's default mode.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_FALSE(itemExists(folder / "big.bin"));
    // No hidden partial file is left beside the destination.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(other))
        ++entries;
    // Only taken.bin and placed.bin may be there; the iterator lists hidden names too.
    EXPECT_EQ(entries, 2);
    removeTree(other);
}

// A process that dies in the middle of a move to another file system (here: it may write no more
// than 1 MiB, so the kernel ends it part-way through the copy) leaves nothing in the destination
// folder, and the staged file is still where it was.
TEST(FileOperations, AMoveAcrossFileSystemsCutShortLeavesNoPartialFile) {
    const fs::path other = otherFileSystemFolder();
    if (other.empty()) {
        if (test::runningInCI())
            FAIL() << "No second file system for the cross-device move";
        GTEST_SKIP() << "No second file system here";
    }
    const fs::path folder = test::makeTempFolder();
    const QByteArray payload(3 * 1024 * 1024, 'x');
    writeFile(folder / "big.bin", payload);

    // The limits and the fatal signal must hit a separate process, or they would end the test run
    // itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A write past 1,048,576 bytes raises SIGXFSZ. Its default action is restored because, if
        // ignored, the write would merely fail and the process live on. That action also dumps
        // core, hence the zero core limit.
        const rlimit noCore{0, 0}, oneMiB{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &oneMiB);
        ::signal(SIGXFSZ, SIG_DFL);
        [[maybe_unused]] const auto moved = moveWithoutReplacing(folder / "big.bin", other / "placed.bin");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the move finishes or fails in the ordinary way, the child exits with 0 and this stops the
    // test, as nothing was interrupted.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the copy was not cut short";

    QStringList left;
    for (const auto& entry : fs::directory_iterator(other))
        left << QString::fromStdString(entry.path().filename().string());
    EXPECT_EQ(left, QStringList());
    EXPECT_EQ(readFile(folder / "big.bin"), payload);
    removeTree(other);
}

TEST(FileOperations, RemoveTreeDoesNotFollowLinks) {
    const fs::path outside = test::makeTempFolder();
    writeFile(outside / "precious.txt", "keep");
    const fs::path work = test::makeTempFolder() / "work";
    // The link sits one level down, so the recursion is tested as well as the top folder.
    fs::create_directories(work / "nested");
    ::symlink(outside.c_str(), (work / "nested" / "escape").c_str());
    removeTree(work);
    EXPECT_FALSE(itemExists(work));
    EXPECT_EQ(readFile(outside / "precious.txt"), "keep");
}

TEST(FileOperations, SetsTheModificationDate) {
    const fs::path folder = test::makeTempFolder();
    writeFile(folder / "a.txt", "a");
    // Giving the date in UTC makes the expected seconds independent of the machine's time zone.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1000000000, Qt::UTC);
    ASSERT_TRUE(setModificationDate(folder / "a.txt", date));
    struct stat info {};
    ASSERT_EQ(::stat((folder / "a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1'000'000'000);
}

} // namespace
} // namespace quorvelle
