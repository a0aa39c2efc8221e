/*
 * Checks how Homebrew output is turned into a short activity such as "installing lame".
 * parseHomebrewActivityLine judges a single line, while latestHomebrewActivity takes a piece of
 * output with several or unfinished lines and returns the last activity in it. No value means the
 * text names no activity.
 */
#include "homebrew/HomebrewActivity.h"

#include <gtest/gtest.h>

using namespace quorvelle;

TEST(HomebrewActivity, ReadsOneLine) {
    // Many rows are near misses of an accepted one. Surrounding whitespace is dropped, including
    // the no-break space, but case and the space after the arrow matter. A bottle name is cut at
    // "--", so "ffmpeg--7.1..." gives ffmpeg and "--7.1..." gives nothing.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"==> Fetching jpeg-xl", "downloading jpeg-xl"},
        {"  \t==> Fetching gifski \u00a0", "downloading gifski"},
        {"==> Fetching dependencies for ffmpeg: lame, x264", std::nullopt},
        {"==> Fetching ", std::nullopt},
        {"==> Downloading https://ghcr.io/v2/homebrew/core/ffmpeg/blobs/sha256:9f2b", "downloading ffmpeg"},
        {"==> Downloading https://ghcr.io/v2/homebrew/core/ffmpeg/manifests/7.1", std::nullopt},
        {"==> Downloading https://example.org/ffmpeg-7.1.tar.xz", std::nullopt},
        {"==> Installing ffmpeg dependency: lame", "installing lame"},
        {"==> Installing dependencies for ffmpeg: lame, x264", std::nullopt},
        {"Installing gifski", "installing gifski"},
        {"==> Installing gifski from a tap", std::nullopt},
        {"==> Pouring ffmpeg--7.1.arm64_sonoma.bottle.tar.gz", "installing ffmpeg"},
        {"==> Pouring jpeg-xl", "installing jpeg-xl"},
        {"==> Pouring --7.1.bottle.tar.gz", std::nullopt},
        {"==> Pouring ", std::nullopt},
        {"==> fetching jpeg-xl", std::nullopt},
        {"==>Fetching jpeg-xl", std::nullopt},
        {"\U0001F37A  /home/linuxbrew/.linuxbrew/Cellar/ffmpeg/7.1: 287 files, 52MB", std::nullopt},
    };
    // Two rows hold non-ASCII characters, so the text must be decoded as UTF-8.
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(parseHomebrewActivityLine(QString::fromUtf8(line)), expected) << line;
}

TEST(HomebrewActivity, LatestOfAPieceIsItsLastActivity) {
    EXPECT_EQ(latestHomebrewActivity("==> Fetching lame\nAlready downloaded: /tmp/x\n==> Pouring "
                                     "lame--3.100.x86_64_linux.bottle.tar.gz\n"),
              "installing lame");
    // Later lines without an activity do not erase an earlier one.
    EXPECT_EQ(latestHomebrewActivity("==> Fetching lame\n\nnothing here\n"), "downloading lame");
    EXPECT_EQ(latestHomebrewActivity("==> Fetching lam"), "downloading lam"); // a piece may end mid-line
    EXPECT_EQ(latestHomebrewActivity("Uninstalling /x/Cellar/qpdf/11.9.1... (7 files)\n"), std::nullopt);
    EXPECT_EQ(latestHomebrewActivity(""), std::nullopt);
}
