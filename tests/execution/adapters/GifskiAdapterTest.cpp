/*
 * Pins down how the adapter talks to gifski: the sentence shown for a given error text, and the
 * command line that turns a folder of frames into a GIF. The command line check first fills a real
 * folder, because the frame list comes from what is on disk. gifski itself is not run.
 */
#include "execution/adapters/GifskiAdapter.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

TEST(GifskiAdapter, ErrorSentences) {
    const struct {
        const char* standardError;
        QString expected;
    } cases[] = {
        {"error: NO SPACE LEFT on device", "The disk is full."},
        {"error: Can't write to /x/b.gif: No such file or directory",
         "gifski could not write the staged file."},
        {"Unable to open video file", "gifski could not read the frames FFmpeg prepared."},
        {"error: Unable to find the input file: \"f.png\"",
         "gifski could not read the frames FFmpeg prepared."},
        {"error: Found no usable frames to encode", "gifski could not read the frames FFmpeg prepared."},
        {"error: The following required arguments were not provided:\n    <FILE>...",
         "gifski could not read the frames FFmpeg prepared."},
        {"error: Only a single image file was given as an input.",
         "This video is too short for an animated GIF: it gives only one frame."},
        {"", "gifski exited unexpectedly (status 3)."},
    };
    // Status 3 reaches the sentence only when the error text is empty; in the other rows a phrase
    // in the text decides.
    for (const auto& c : cases)
        EXPECT_EQ(gifskiErrorMessage(3, c.standardError), c.expected) << c.standardError;
}

TEST(GifskiAdapter, InvocationListsTheFramesInOrder) {
    const fs::path folder = test::makeTempFolder() / "artifact-1.frames";
    ASSERT_TRUE(GIFFrames::createFolder(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(GIFFrames::createFolder(folder)) << "an existing folder is never reused";
    // Created out of order and beside two names that are not numbered frames, so the expected list
    // covers both sorting and filtering.
    for (const char* name : {"frame-000010.png", "frame-000002.png", "frame-1000000.png", "frame-000001.png",
                             "notes.txt", "frame-x.png"})
        QFile(test::toQString(folder / name)).open(QIODevice::WriteOnly);

    // Quality 0.855 becomes 86, while 60 and 4001 come out as 50 frames per second and a width of
    // 1920.
    const ToolInvocation invocation =
        gifskiInvocation("/bin/gifski", folder, "/w/out.gif", GIFEncoding{0.855, 60, 4001});
    EXPECT_EQ(
        invocation.arguments,
        (QStringList{"--quiet", "--fps", "50", "--quality", "86", "--width", "1920", "--output", "/w/out.gif",
                     "frame-000001.png", "frame-000002.png", "frame-000010.png", "frame-1000000.png"}));
    // The frames are passed as bare names, so gifski finds them only when it runs inside their
    // folder.
    EXPECT_EQ(invocation.currentDirectoryURL, test::toQString(folder));
    EXPECT_EQ(invocation.executableURL, "/bin/gifski");
    EXPECT_EQ(invocation.environment, ToolInvocation::defaultEnvironment());
}

} // namespace
} // namespace quorvelle
