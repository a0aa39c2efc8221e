/*
 * Runs scanDroppedURLs over real temporary folders and checks what it yields, in which order and
 * in what batches. Most tests go through scan(), which collects the batches, or scannedNames(),
 * which flattens them into paths relative to the root; the tests that need a stop token or the
 * returned report call the scanner directly. The test of unreadable folders, when run as root,
 * starts the disabled helper test as another user, passing the folder in an environment variable
 * and reading the result from its printed lines.
 */
#include "core/files/FolderScanner.h"

#include "support/AsAnotherUser.h"
#include "support/DeepFolder.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// Makes the missing parent folders too, so a test can name a nested file straight away.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::vector<FileBatch> scan(const fs::path& root, bool includeHidden = false,
                            const std::string& resultsFolder = {}) {
    std::vector<FileBatch> batches;
    // The batch size is 64, and the empty stop token never asks for a stop, so the walk runs to
    // its end. Batches are kept as they arrive, with their order and sizes.
    scanDroppedURLs(root, includeHidden, resultsFolder, 64, {},
                    [&](FileBatch batch) { batches.push_back(std::move(batch)); });
    return batches;
}

// Every yielded entry, relative to root, in order.
std::vector<std::string> scannedNames(const fs::path& root, bool includeHidden = false,
                                      const std::string& resultsFolder = {}) {
    // lexically_relative works on the path text alone, so a yielded link keeps its own name;
    // fs::relative would resolve it to its target.
    std::vector<std::string> names;
    for (const FileBatch& batch : scan(root, includeHidden, resultsFolder))
        for (const fs::path& path : batch)
            names.push_back(path.lexically_relative(root).string());
    return names;
}

using Names = std::vector<std::string>;

// Runs of digits compare as numbers, 2 before 10 and img9 before img12, while case and accents
// only break ties; plain byte order would put é.png last. Folder b is sorted among the files and
// its contents come out at its place, before B.png.
TEST(FolderScanner, SortsByNameAsPeopleDoAndDescendsInPlace) {
    const fs::path root = test::makeTempFolder();
    for (const char* name : {"10.jpg", "2.jpg", "a.png", "B.png", "b/c.jpg", "b/sub/1.jpg", "d.jpg", "x.jpg",
                             "X.jpg", "Z.png", "é.png", "e.png", "f.png", "img12.png", "img9.png"})
        touch(root / name);
    // An empty folder must add neither its own name nor a batch.
    fs::create_directory(root / "empty");
    EXPECT_EQ(scannedNames(root),
              (Names{"2.jpg", "10.jpg", "a.png", "b/c.jpg", "b/sub/1.jpg", "B.png", "d.jpg", "e.png", "é.png",
                     "f.png", "img9.png", "img12.png", "X.jpg", "x.jpg", "Z.png"}));
    EXPECT_EQ(scan(root).size(), 1u);
}

TEST(FolderScanner, BatchesAreFullExceptTheLast) {
    const fs::path root = test::makeTempFolder();
    for (int i = 0; i < 130; ++i)
        touch(root / ("f" + std::to_string(i) + ".jpg"));
    std::vector<std::size_t> sizes;
    for (const FileBatch& batch : scan(root))
        sizes.push_back(batch.size());
    // 130 files make two full batches, and the remaining 2 are handed over when the walk ends.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{64, 64, 2}));

    // Exactly 64 files is the edge case: the full batch must not be followed by an empty one.
    const fs::path exact = test::makeTempFolder();
    for (int i = 0; i < 64; ++i)
        touch(exact / "nested" / ("f" + std::to_string(i) + ".jpg"));
    const auto batches = scan(exact);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].size(), 64u);
    EXPECT_EQ(batches[0][0], exact / "nested" / "f0.jpg");
}

TEST(FolderScanner, HiddenEntriesOnlyWhenAskedFor) {
    const fs::path root = test::makeTempFolder();
    touch(root / ".hidden.jpg");
    touch(root / ".cache" / "inside.jpg");
    // With nothing but hidden entries there is no batch at all, rather than an empty one.
    EXPECT_TRUE(scan(root).empty());
    touch(root / "shown.jpg");
    EXPECT_EQ(scannedNames(root), Names{"shown.jpg"});
    // Asking for hidden entries also opens hidden folders, hence the file inside .cache.
    EXPECT_EQ(scannedNames(root, true), (Names{".cache/inside.jpg", ".hidden.jpg", "shown.jpg"}));
    EXPECT_TRUE(scan(test::makeTempFolder()).empty());
}

TEST(FolderScanner, LinksAreYieldedNotFollowed) {
    const fs::path root = test::makeTempFolder();
    const fs::path elsewhere = test::makeTempFolder();
    touch(elsewhere / "outside.jpg");
    touch(root / "album" / "inside.jpg");
    fs::create_directory_symlink(elsewhere, root / "link to folder");
    // This link leads back up to root, so a walk that followed it would come round to album again
    // and again.
    fs::create_directory_symlink(root, root / "album" / "loop");
    fs::create_symlink(elsewhere / "outside.jpg", root / "link to file.jpg");
    // A link without a target is still an entry; testing the target instead of the link itself
    // would lose it.
    fs::create_symlink(root / "missing", root / "dangling");
    EXPECT_EQ(scannedNames(root),
              (Names{"album/inside.jpg", "album/loop", "dangling", "link to file.jpg", "link to folder"}));
}

// Folders named as the output folder hold earlier results: skipped at any depth below root, but only
// real folders of exactly that name, and root itself is walked whatever its name.
TEST(FolderScanner, ResultsFoldersBelowRootAreSkipped) {
    const fs::path root = test::makeTempFolder() / "Out";
    for (const char* name : {"a.jpg", "Out/old.jpg", "b/c.jpg", "b/Out/old.jpg", "b/Out/deeper/old.jpg",
                             "out/kept.jpg", "Out.jpg", "Outer/kept.jpg"})
        touch(root / name);
    const fs::path elsewhere = test::makeTempFolder();
    touch(elsewhere / "outside.jpg");
    fs::create_directory_symlink(elsewhere, root / "b" / "sub");
    fs::create_directories(root / "c");
    // As a link it comes out as c/Out in both lists below, and the file behind it in neither.
    fs::create_directory_symlink(elsewhere, root / "c" / "Out");

    // Of these ten, the scan that names Out as the results folder drops three: both files under
    // b/Out and the one under the inner Out. The whole name has to match, case included, so out,
    // Out.jpg and Outer stay.
    const Names everything{"a.jpg", "b/c.jpg",     "b/Out/deeper/old.jpg", "b/Out/old.jpg", "b/sub",
                           "c/Out", "Out/old.jpg", "out/kept.jpg",         "Out.jpg",       "Outer/kept.jpg"};
    EXPECT_EQ(scannedNames(root), everything);
    EXPECT_EQ(scannedNames(root, false, "Out"),
              (Names{"a.jpg", "b/c.jpg", "b/sub", "c/Out", "out/kept.jpg", "Out.jpg", "Outer/kept.jpg"}));
    // The same folder that was skipped a line earlier is walked when it is the root.
    EXPECT_EQ(scannedNames(root / "b" / "Out", false, "Out"), (Names{"deeper/old.jpg", "old.jpg"}));
    EXPECT_EQ(scannedNames(root, false, "Quorvelle Output"), everything);
}

TEST(FolderScanner, NamesKeepTheirBytes) {
    const fs::path root = test::makeTempFolder();
    // The single byte e9 is not valid UTF-8, so a name passed through QString would not come back
    // with the same bytes.
    const fs::path odd = root / "caf\xe9.jpg";
    std::ofstream(odd) << "x";
    const auto batches = scan(root);
    // Removed before the assertions, since a failing ASSERT returns at once and would leave the
    // file behind.
    fs::remove(odd); // Qt's clean-up cannot name it
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 1u);
    EXPECT_EQ(batches[0][0].native(), odd.native());
}

TEST(FolderScanner, MissingRootOrFileRootGivesNothing) {
    const fs::path root = test::makeTempFolder();
    touch(root / "file.jpg");
    // A root that cannot be walked ends in zero batches, and a file given as root is not yielded
    // as its own entry.
    EXPECT_TRUE(scan(root / "missing").empty());
    EXPECT_TRUE(scan(root / "file.jpg").empty());
}

TEST(FolderScanner, StoppingAfterTheFirstBatchEndsTheWalk) {
    const fs::path root = test::makeTempFolder();
    for (int folder = 0; folder < 20; ++folder)
        for (int i = 0; i < 10; ++i)
            touch(root / ("d" + std::to_string(folder)) / ("f" + std::to_string(i)));
    std::stop_source source;
    std::vector<FileBatch> batches;
    // The stop is asked for inside the callback, while the walk is still under way. Run to the
    // end, 200 files in batches of 16 would give 13 batches; after the stop not even a partly
    // filled one may follow.
    scanDroppedURLs(root, false, {}, 16, source.get_token(), [&](FileBatch batch) {
        batches.push_back(std::move(batch));
        source.request_stop();
    });
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].size(), 16u);
}

// Run as an unprivileged user by UnreadableFoldersAreSkipped: scans the folder in QUORVELLE_SCAN_ROOT
// and prints what it yields, after checking that the locked folder really cannot be read.
TEST(FolderScannerHelper, DISABLED_ScanAsAnotherUser) {
    const char* rootText = std::getenv("QUORVELLE_SCAN_ROOT");
    ASSERT_TRUE(rootText);
    const fs::path root(rootText);
    for (const char* locked : {"locked", "locked-root"}) {
        // Tested first because access() also fails for a folder that does not exist, which would
        // look like a locked one.
        ASSERT_TRUE(fs::exists(root / locked)) << locked;
        // Root would pass this check, so it also shows that the helper really runs without root's
        // rights.
        ASSERT_NE(access((root / locked).c_str(), R_OK), 0) << locked << " is readable";
    }
    // UnreadableFoldersAreSkipped searches the output for this prefix and for the ROOT-ONLY text,
    // so both ends must change together.
    for (const std::string& name : scannedNames(root))
        std::printf("SCANNED %s\n", name.c_str());
    std::printf("ROOT-ONLY %zu\n", scan(root / "locked-root").size());
}

// Below a folder whose path is longer than the system opens nothing can be read, so what the walk
// would have yielded there is counted for the user instead of vanishing; a file whose own path is too
// long is still yielded, for the list to name.
TEST(FolderScanner, WhatLiesInFoldersTooDeepToOpenIsCounted) {
    const fs::path root = test::makeTempFolder();
    touch(root / "near.txt");
    const test::DeepFolder deep(root, 4080);
    const std::string tooDeep(30, 'e');
    const std::string longName = std::string(30, 'n') + ".txt";
    for (const std::string& name : {longName, tooDeep + "/a.txt", tooDeep + "/inner/b.txt",
                                    tooDeep + "/.hidden.txt", tooDeep + "/Quorvelle Output/old.txt"})
        deep.writeFile(name, "x");
    std::vector<fs::path> yielded;
    const ScanReport report = scanDroppedURLs(root, false, "Quorvelle Output", 64, {}, [&](FileBatch batch) {
        std::ranges::move(batch, std::back_inserter(yielded));
    });
    // The two are a.txt and inner/b.txt. The hidden file and the one in the results folder would
    // not have been yielded anyway, so they are not counted.
    EXPECT_EQ(report.filesInFoldersTooDeep, 2u);
    EXPECT_EQ(yielded, (std::vector<fs::path>{deep.path() / longName, root / "near.txt"}));
}

TEST(FolderScanner, UnreadableFoldersAreSkipped) {
    // A folder every user can reach, so an unprivileged helper can scan it.
    std::string pattern = "/tmp/quorvelle-scan-XXXXXX";
    // mkdtemp writes the final name over the X's, so the string must be writable and afterwards
    // holds the real path.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path root(pattern);
    // Cleans up on every return, a failed ASSERT included. Access is given back first, because an
    // ordinary user could not empty the locked folders otherwise.
    const struct Cleanup {
        fs::path root;
        ~Cleanup() {
            fs::permissions(root / "locked", fs::perms::owner_all);
            fs::permissions(root / "locked-root", fs::perms::owner_all);
            fs::remove_all(root);
        }
    } cleanup{root};
    // a.jpg and z.jpg sort on either side of the locked folders, so finding z.jpg shows that the
    // walk went on past them.
    touch(root / "a.jpg");
    touch(root / "locked" / "secret.jpg");
    touch(root / "z.jpg");
    touch(root / "locked-root" / "secret.jpg");
    // mkdtemp makes a folder that only its owner can enter; the other user needs to read and
    // search it.
    for (const fs::path& folder : {root, root / "locked-root"})
        fs::permissions(folder, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    for (const char* name : {"a.jpg", "z.jpg"})
        fs::permissions(root / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Locked only once the files are inside, since an ordinary user could not create them
    // afterwards.
    fs::permissions(root / "locked", fs::perms::none);
    fs::permissions(root / "locked-root", fs::perms::none);

    // An ordinary user is shut out by the permissions directly and needs no helper.
    if (geteuid() != 0) {
        EXPECT_EQ(scannedNames(root), (Names{"a.jpg", "z.jpg"}));
        EXPECT_TRUE(scan(root / "locked-root").empty());
        return;
    }
    // Root reads every folder, so the scan runs as "nobody".
    const test::HelperRun helper =
        test::runTestAsNobody("FolderScannerHelper.DISABLED_ScanAsAnotherUser",
                              {{"QUORVELLE_SCAN_ROOT", QString::fromStdString(root.string())}});
    const QString& output = helper.output;
    // The helper's own failed assertions show up in this exit code, so its output is printed with
    // it.
    ASSERT_EQ(helper.exitCode, 0) << output.toStdString() << helper.errors.toStdString();
    // The output also carries the test framework's lines, so only marked ones are taken; the
    // marker with its space is 8 characters, which mid(8) cuts off.
    QStringList scanned;
    for (const QString& line : output.split('\n'))
        if (line.startsWith("SCANNED "))
            scanned << line.mid(8);
    EXPECT_EQ(scanned, (QStringList{"a.jpg", "z.jpg"})) << output.toStdString();
    EXPECT_TRUE(output.contains("ROOT-ONLY 0")) << output.toStdString();
}

} // namespace
} // namespace quorvelle
