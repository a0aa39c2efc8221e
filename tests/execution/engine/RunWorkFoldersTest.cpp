#include "execution/engine/RunWorkFolders.h"

#include "execution/engine/WorkFolderLock.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The run folders in the temporary folder (this test program's own).
std::vector<fs::path> runFolders() {
    std::vector<fs::path> found;
    for (const QString& name : QDir(QDir::tempPath()).entryList({"Quorvelle-*"}, QDir::Dirs | QDir::Hidden))
        found.push_back(fs::path(QDir::tempPath().toStdString()) / name.toStdString());
    return found;
}

TEST(RunWorkFolders, HandsOutEmptiedFoldersAgainAndLeavesNothingBehind) {
    const fs::path outside = test::makeTempFolder() / "kept.txt";
    touch(outside);
    {
        RunWorkFolders folders;
        const std::vector<fs::path> run = runFolders();
        ASSERT_EQ(run.size(), 1u);
        EXPECT_EQ(WorkFolderLock::holderOf(run[0]), WorkFolderLock::Holder::live);
        const std::optional<fs::path> first = folders.take();
        const std::optional<fs::path> second = folders.take();
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, *second);
        for (const fs::path& folder : {*first, *second}) {
            EXPECT_EQ(folder.parent_path(), run[0]);
            EXPECT_TRUE(fs::is_empty(folder));
            EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        }

        // What a file leaves: files, nested folders, a link to a file elsewhere.
        touch(*first / "artifact-1.png");
        fs::create_directories(*first / "frames" / "deep");
        touch(*first / "frames" / "deep" / "frame-1.png");
        fs::create_symlink(outside, *first / "link");
        folders.release(*first);
        EXPECT_TRUE(fs::is_empty(*first));
        EXPECT_TRUE(fs::exists(outside)); // the link went, not what it named
        EXPECT_EQ(folders.take(), first); // emptied, so the next file gets it
        folders.release(*first);
        touch(*second / "left.txt"); // the run ends with a file still in it
    }
    EXPECT_EQ(runFolders(), std::vector<fs::path>());
    EXPECT_TRUE(fs::exists(outside));
}

} // namespace
} // namespace quorvelle
