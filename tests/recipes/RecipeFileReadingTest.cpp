/*
 * Checks the reader that fetches a Recipe file's raw bytes, using real files, links and a FIFO in
 * a temporary folder. The reader caps how much it takes, accepts regular files only, follows a
 * link only when told to, and reports a failure as an errno code with its text.
 */
#include "recipes/RecipeFileReading.h"

#include "recipes/OpenedRecipe.h"
#include "support/TestEnvironment.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

TEST(RecipeFileReading, ReadsAtMostOneByteBeyondTheLimit) {
    const fs::path folder = test::makeTempFolder();
    const fs::path big = folder / "big";
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // it is read.
    std::ofstream(big, std::ios::binary) << std::string(3 * 1024 * 1024, 'x');
    const auto bytes = readRecipeFileBytes(big, LinkHandling::refuse);
    ASSERT_TRUE(bytes);
    // The one extra byte lets a caller tell a file that is too large from one that just fits,
    // without taking in all 3 MiB.
    EXPECT_EQ(bytes->size(), largestRecipeDocumentBytes + 1);

    const fs::path small = folder / "small";
    std::ofstream(small, std::ios::binary) << "{}";
    EXPECT_EQ(readRecipeFileBytes(small, LinkHandling::refuse), QByteArray("{}"));
    const fs::path empty = folder / "empty";
    std::ofstream(empty, std::ios::binary).flush();
    // An empty file is a successful read of no bytes, not an error.
    EXPECT_EQ(readRecipeFileBytes(empty, LinkHandling::refuse), QByteArray());
}

TEST(RecipeFileReading, OnlyRegularFilesAndLinksOnlyWhenAllowed) {
    const fs::path folder = test::makeTempFolder();
    const fs::path file = folder / "file";
    std::ofstream(file, std::ios::binary) << "{}";
    fs::create_symlink(file, folder / "link");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

    EXPECT_EQ(readRecipeFileBytes(folder / "link", LinkHandling::follow), QByteArray("{}"));
    EXPECT_EQ(readRecipeFileBytes(folder / "link", LinkHandling::refuse).error().code, ELOOP);
    // A FIFO with no writer would block a plain read for ever.
    EXPECT_FALSE(readRecipeFileBytes(folder / "fifo", LinkHandling::follow));
    EXPECT_FALSE(readRecipeFileBytes("/dev/zero", LinkHandling::follow)); // endless, not a file
    EXPECT_EQ(readRecipeFileBytes(folder, LinkHandling::follow).error().code, EISDIR);
    const auto missing = readRecipeFileBytes(folder / "missing", LinkHandling::follow);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(missing.error().description, "No such file or directory");
}

} // namespace
} // namespace quorvelle
