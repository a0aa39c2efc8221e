/*
 * Builds real files, folders, links and pipes, turns each path into a queued input with
 * InputFile::initFromURL, and checks what was learned without a probe. The kind decides the first
 * status: images and PDFs wait for a probe, other files are ready at once, and folders are
 * unsupported with a reason. The identity key is the resolved path as text, and DuplicateFilter
 * works on those keys, so different spellings of one file meet. Tests share helpers but no files.
 */
#include "core/files/InputFile.h"

#include "core/files/DuplicateFilter.h"
#include "core/text/PathNames.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QSet>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// The temporary stream is destroyed at the end of the statement, so the bytes are on file before
// the path is returned and a call can be nested inside initFromURL.
fs::path writeFile(const fs::path& path, const std::string& bytes = "data") {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The empty braces are the end-of-stream iterator. A file that can't be opened gives an empty
// string, so comparing with known bytes also proves that the path opens.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const QString folderReason = "Folders are scanned for files, not processed directly.";

TEST(InputFile, RegularImageReadsItsValuesAndWaitsForAProbe) {
    const fs::path folder = test::makeTempFolder();
    const fs::path photo = test::makeImage(folder / "photo.jpg");
    // The image already exists when this is taken, so the bound is moved back five seconds; the
    // upper bound below has the same slack.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
    // A known modification time with a fractional second, to check the conversion.
    const struct timespec times[2] = {{1700000000, 250000000}, {1700000000, 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);

    const InputFile input = InputFile::initFromURL(photo);
    EXPECT_FALSE(input.id.isNull());
    EXPECT_EQ(input.sourceURL, photo);
    EXPECT_EQ(input.displayName, "photo.jpg");
    EXPECT_EQ(input.identityKey, keyText(fs::canonical(photo)));
    ASSERT_TRUE(input.contentType);
    EXPECT_EQ(input.contentType->name(), "image/jpeg");
    EXPECT_EQ(input.fileKind, FileKind::image(ImageFormat::jpeg));
    EXPECT_EQ(input.byteCount, static_cast<std::int64_t>(fs::file_size(photo)));
    EXPECT_EQ(input.status, FileStatus::probing());
    // 1700000000 s and 250000000 ns make 1700000000250 ms; dropping the fraction would give
    // 1700000000000.
    EXPECT_EQ(input.facts.modificationDate, QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC));
    // ext4 records birth times; where a file system does not, the date stays absent.
    ASSERT_TRUE(input.facts.creationDate);
    EXPECT_GE(*input.facts.creationDate, before);
    EXPECT_LE(*input.facts.creationDate, QDateTime::currentDateTimeUtc().addSecs(5));
    // Facts that need the file's content are still absent, even for a valid image, while the
    // status is probing.
    EXPECT_FALSE(input.facts.pixelSize || input.facts.duration || input.facts.pageCount);

    const InputFile again = InputFile::initFromURL(photo);
    // Each call makes a new id, so two inputs for one file are unequal although their identity
    // keys agree. A copy keeps the id, and equal values must hash alike to work in Qt's hash
    // containers.
    EXPECT_NE(again.id, input.id);
    EXPECT_NE(again, input);
    InputFile copy = input;
    EXPECT_EQ(copy, input);
    EXPECT_EQ(qHash(copy), qHash(input));
}

TEST(InputFile, AModificationTimeBeyondEveryDateIsUnknown) {
    // tmpfs keeps whatever time a program sets; most disk file systems clamp it.
    const fs::path folder = "/dev/shm";
    if (access(folder.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no writable tmpfs at /dev/shm";
    const fs::path file =
        writeFile(folder / ("quorvelle-test-" + QUuid::createUuid().toString(QUuid::Id128).toStdString()));
    // UTIME_OMIT leaves the access time alone. The largest time_t can't be turned into
    // milliseconds without overflow when it has 64 bits, so the date has to come back absent
    // instead of wrapped.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::numeric_limits<time_t>::max(), 999999999}};
    const bool set = utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
    struct stat info {};
    // The call can succeed while the file system stores a smaller time, so the value is read back
    // before the test relies on it.
    const bool kept = set && stat(file.c_str(), &info) == 0 && info.st_mtim.tv_sec == times[1].tv_sec;
    const InputFile input = InputFile::initFromURL(file);
    // Removed before the skip below, because this file lies outside the temporary folders and both
    // ways out must leave nothing behind.
    fs::remove(file);
    if (!kept)
        GTEST_SKIP() << "the file system clamps modification times";
    EXPECT_FALSE(input.facts.modificationDate);
    EXPECT_EQ(input.fileKind, FileKind::other());
}

TEST(InputFile, FirstStatusFollowsTheKind) {
    const fs::path folder = test::makeTempFolder();
    const InputFile pdf = InputFile::initFromURL(test::writeTextPDF(folder / "doc.pdf", {"one"}));
    EXPECT_EQ(pdf.fileKind, FileKind::pdf());
    EXPECT_EQ(pdf.status, FileStatus::probing());

    // With no extension and only the bytes "data", there is no content type to report and nothing
    // to probe, so the file is ready at once.
    const InputFile notes = InputFile::initFromURL(writeFile(folder / "notes"));
    EXPECT_EQ(notes.fileKind, FileKind::other());
    EXPECT_EQ(notes.status, FileStatus::ready());
    EXPECT_FALSE(notes.contentType);
    EXPECT_EQ(notes.kindText(), "Unknown");

    // Being a folder outweighs the image extension. The trailing slash matters too:
    // std::filesystem gives an empty filename for "Holiday.jpg/", yet the display name must still
    // be "Holiday.jpg".
    fs::create_directory(folder / "Holiday.jpg");
    const InputFile directory = InputFile::initFromURL(folder / "Holiday.jpg/");
    EXPECT_EQ(directory.fileKind, FileKind::unsupported());
    EXPECT_EQ(directory.status, FileStatus::unsupported(folderReason));
    EXPECT_EQ(directory.displayName, "Holiday.jpg");
    EXPECT_FALSE(directory.byteCount);
    EXPECT_EQ(directory.kindText(), "Folder");
}

TEST(InputFile, UnreadableFileFallsBackToTheLowerCasedExtension) {
    const InputFile input = InputFile::initFromURL(test::makeTempFolder() / "Photo.JPG"); // never written
    EXPECT_EQ(input.fileKind, FileKind::image(ImageFormat::jpeg));
    EXPECT_EQ(input.status, FileStatus::probing());
    EXPECT_FALSE(input.contentType);
    EXPECT_FALSE(input.byteCount);
    EXPECT_FALSE(input.facts.creationDate || input.facts.modificationDate);
    EXPECT_EQ(input.kindText(), "JPEG");
}

TEST(InputFile, LinkToAFileBecomesItsTargetAndDuplicatesIt) {
    const fs::path folder = test::makeTempFolder();
    fs::create_directory(folder / "real");
    const fs::path target = writeFile(folder / "real" / "clip.mp4");
    // The link's target is relative, so it must be resolved from the link's folder and not the
    // working directory. The differing extensions show which name is used: .mov would not give
    // video/mp4.
    fs::create_symlink("real/clip.mp4", folder / "shortcut.mov");

    const InputFile viaLink = InputFile::initFromURL(folder / "shortcut.mov");
    EXPECT_EQ(viaLink.sourceURL, fs::canonical(target));
    EXPECT_EQ(viaLink.displayName, "clip.mp4");
    EXPECT_EQ(viaLink.contentType->name(), "video/mp4");
    EXPECT_EQ(viaLink.fileKind, FileKind::video());

    DuplicateFilter filter;
    EXPECT_FALSE(filter.seen.contains(viaLink.identityKey));
    filter.seen.insert(viaLink.identityKey);
    EXPECT_TRUE(filter.seen.contains(InputFile::initFromURL(target).identityKey));
}

TEST(InputFile, LinkToAFolderIsTheUnsupportedFolder) {
    const fs::path folder = test::makeTempFolder();
    fs::create_directory(folder / "album");
    fs::create_directory_symlink(folder / "album", folder / "album.jpg");
    const InputFile input = InputFile::initFromURL(folder / "album.jpg");
    EXPECT_EQ(input.sourceURL, fs::canonical(folder / "album"));
    EXPECT_EQ(input.status, FileStatus::unsupported(folderReason));
}

TEST(InputFile, BrokenLinkStaysAsGivenAndIsClassifiedByName) {
    const fs::path folder = test::makeTempFolder();
    fs::create_symlink(folder / "missing.png", folder / "broken.png");
    // These two links point at each other, so resolving them fails with an error instead of
    // finding a missing file. Both failures must leave the path as given.
    fs::create_symlink(folder / "loop-b.png", folder / "loop-a.png");
    fs::create_symlink(folder / "loop-a.png", folder / "loop-b.png");
    for (const char* name : {"broken.png", "loop-a.png"}) {
        const InputFile input = InputFile::initFromURL(folder / name);
        EXPECT_EQ(input.sourceURL, folder / name) << name;
        EXPECT_EQ(input.fileKind, FileKind::image(ImageFormat::png)) << name;
        EXPECT_FALSE(input.contentType) << name;
        EXPECT_FALSE(input.byteCount) << name;
    }
}

// A FIFO never ends, so a probe reading one would hang; its inode type keeps it away from probes.
TEST(InputFile, SpecialFileIsNeverProbed) {
    const fs::path fifo = test::makeTempFolder() / "stream.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // This call must not open the pipe either: an ordinary open for reading blocks until a writer
    // appears, and the test would hang here.
    const InputFile input = InputFile::initFromURL(fifo);
    EXPECT_EQ(input.fileKind, FileKind::other());
    EXPECT_EQ(input.status, FileStatus::ready());
    EXPECT_EQ(input.contentType->name(), "inode/fifo");
}

TEST(InputFile, NamesThatAreNotUtf8KeepTheirBytes) {
    const fs::path folder = test::makeTempFolder();
    // Qt's clean-up of the test folder cannot name these files; remove them by their bytes.
    const struct Cleanup {
        fs::path folder;
        ~Cleanup() { fs::remove_all(folder); }
    } cleanup{folder};
    // The space after the escape ends it; a hex escape takes in every hex digit that follows, so a
    // "1" directly behind it would become part of the value.
    const fs::path first = writeFile(folder / "caf\xe9 1.png", "first");   // Latin-1 é
    const fs::path second = writeFile(folder / "caf\xe8 1.png", "second"); // Latin-1 è
    const fs::path unicode = writeFile(folder / "Fête d'été 1.png", "third");

    const InputFile a = InputFile::initFromURL(first);
    const InputFile b = InputFile::initFromURL(second);
    const InputFile c = InputFile::initFromURL(unicode);
    EXPECT_EQ(readFile(a.sourceURL), "first");
    EXPECT_EQ(readFile(b.sourceURL), "second");
    // The invalid byte is shown as one replacement character, which makes the two display names
    // equal. Only the key tells the files apart, so it has to preserve the original byte and
    // convert back to the same path.
    EXPECT_EQ(a.displayName, QString("caf") + QChar(QChar::ReplacementCharacter) + " 1.png");
    EXPECT_EQ(a.displayName, b.displayName);
    EXPECT_NE(a.identityKey, b.identityKey); // both files must stay in the queue
    EXPECT_EQ(pathFromKeyText(a.identityKey), fs::canonical(first));
    EXPECT_EQ(a.fileKind, FileKind::image(ImageFormat::png));
    EXPECT_EQ(c.displayName, "Fête d'été 1.png");
    EXPECT_EQ(c.identityKey, QString::fromStdString(fs::canonical(unicode).string()));
}

TEST(DuplicateFilter, SpellingsOfOneFileShareAKey) {
    const fs::path folder = test::makeTempFolder();
    fs::create_directories(folder / "a" / "b");
    const fs::path file = writeFile(folder / "a" / "x.jpg");
    writeFile(folder / "a" / "b" / "y.jpg");
    fs::create_directory_symlink(folder / "a" / "b", folder / "deep");
    const QString key = DuplicateFilter::identityKey(file);

    EXPECT_EQ(DuplicateFilter::identityKey(folder / "a" / "." / "b" / ".." / "x.jpg"), key);
    // ".." after a linked folder goes up from the link's target, not lexically from the link.
    EXPECT_EQ(DuplicateFilter::identityKey(folder / "deep" / ".." / "x.jpg"), key);
    // A link in a parent folder is resolved for the key but left in sourceURL.
    const InputFile viaParent = InputFile::initFromURL(folder / "deep" / "y.jpg");
    EXPECT_EQ(viaParent.sourceURL, folder / "deep" / "y.jpg");
    EXPECT_EQ(viaParent.identityKey, DuplicateFilter::identityKey(folder / "a" / "b" / "y.jpg"));
    EXPECT_NE(viaParent.identityKey, key);
}

TEST(DuplicateFilter, MissingFileKeyIsTheStandardisedPath) {
    // Resolved first, so that a link somewhere above the temporary folder can't make the expected
    // path differ from the key.
    const fs::path folder = fs::canonical(test::makeTempFolder());
    fs::create_directory(folder / "sub");
    // "sub/../gone/./x.png" becomes "gone/x.png" although "gone" doesn't exist; the line below
    // checks that a trailing slash is dropped as well.
    EXPECT_EQ(DuplicateFilter::identityKey(folder / "sub" / ".." / "gone" / "." / "x.png"),
              keyText(folder / "gone" / "x.png"));
    EXPECT_EQ(DuplicateFilter::identityKey(folder / "gone" / "dir/"), keyText(folder / "gone" / "dir"));
}

} // namespace
} // namespace quorvelle
