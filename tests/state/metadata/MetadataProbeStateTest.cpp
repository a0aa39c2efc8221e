#include "state/metadata/MetadataProbeState.h"

#include "StateTesting.h"
#include "WatchedRunner.h"
#include "support/Fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <utime.h>

namespace quorvelle::test {
namespace {

class MetadataProbeStateTest : public ::testing::Test {
protected:
    std::filesystem::path folder = makeTempFolder();
    std::shared_ptr<WatchedRunner> runner = std::make_shared<WatchedRunner>();
    MetadataProbeState state{runner};
    QString exifTool;

    void SetUp() override {
        for (const char* tool : {"magick", "exiftool"})
            QUORVELLE_REQUIRE_TOOL(tool);
        exifTool = toolPath("exiftool");
    }

    // A JPEG with a camera model and a GPS position.
    InputFile photo(const char* name) {
        const std::filesystem::path path = makeImage(folder / name);
        const CommandResult tagged =
            runTool("exiftool", {"-q", "-overwrite_original", "-Model=Test Camera", "-GPSLatitude=47.5",
                                 "-GPSLatitudeRef=N", toQString(path)});
        EXPECT_EQ(tagged.exitCode, 0) << tagged.output.toStdString();
        return InputFile::initFromURL(path);
    }

    // A PNG with nothing removable.
    InputFile plain(const char* name) {
        return InputFile::initFromURL(makeImage(folder / name, 64, 48, {"-strip"}));
    }

    void settle() { ASSERT_EVENTUALLY(!state.isProbing() && runner->started == runner->ended); }
};

TEST_F(MetadataProbeStateTest, CountsTheImagesThatHoldMetadata) {
    const InputFile tagged = photo("tagged.jpg");
    const InputFile clean = plain("clean.png");
    const InputFile pdf = InputFile::initFromURL(writeTextPDF(folder / "doc.pdf", {"text"}));
    QSignalSpy probing(&state, &MetadataProbeState::isProbingChanged);

    state.probe({tagged, clean, pdf}, exifTool);
    EXPECT_TRUE(state.isProbing());
    settle();
    EXPECT_EQ(probing.count(), 2);
    EXPECT_EQ(runner->started, 2); // the PDF is never read
    ASSERT_EQ(state.summaries().size(), 2);
    EXPECT_EQ(state.summaries().value(tagged.id).categories,
              (std::set{MetadataCategory::location, MetadataCategory::camera}));
    EXPECT_TRUE(state.summaries().value(clean.id).categories.empty());
    EXPECT_EQ(state.filesWithMetadataCount(), 1);
    const QStringList expected{"-json", "-G", toQString(tagged.sourceURL)};
    EXPECT_TRUE(runner->arguments().contains(expected));
}

TEST_F(MetadataProbeStateTest, AnswersFromTheCacheUntilAFileChanges) {
    const InputFile first = photo("one.jpg");
    const InputFile second = plain("two.png");
    state.probe({first, second}, exifTool);
    settle();
    ASSERT_EQ(runner->started, 2);

    // Removing a file drops its entry; the same files again start no process.
    QSignalSpy changed(&state, &MetadataProbeState::summariesChanged);
    state.probe({first}, exifTool);
    EXPECT_EQ(state.summaries().size(), 1);
    state.probe({first, second}, exifTool);
    EXPECT_FALSE(state.isProbing());
    EXPECT_EQ(state.summaries().size(), 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(runner->started, 2);

    // A new modification time is a new key: only that file is read again.
    const struct utimbuf later { 1'700'000'000, 1'700'000'000 };
    ASSERT_EQ(::utime(second.sourceURL.c_str(), &later), 0);
    InputFile touched = InputFile::initFromURL(second.sourceURL);
    touched.id = second.id;
    state.probe({first, touched}, exifTool);
    EXPECT_EQ(state.summaries().size(), 1);
    settle();
    EXPECT_EQ(runner->started, 3);
    EXPECT_EQ(state.summaries().size(), 2);
}

TEST_F(MetadataProbeStateTest, KeepsToTheLimitAndStartsTheNextAsOneEnds) {
    std::vector<InputFile> images;
    for (int i = 0; i < 10; ++i)
        images.push_back(InputFile::initFromURL(makeImage(folder / ("img" + std::to_string(i) + ".png"))));
    for (const int limit : {3, 1}) {
        SCOPED_TRACE(limit);
        auto watched = std::make_shared<WatchedRunner>();
        MetadataProbeState probes(watched);
        probes.setMaxConcurrentProbes(limit);
        probes.probe(images, exifTool);
        ASSERT_EVENTUALLY(!probes.isProbing());
        EXPECT_EQ(watched->started, 10);
        EXPECT_LE(watched->mostAtOnce, limit);
        EXPECT_GE(watched->mostAtOnce, std::min(limit, 2)); // they do run side by side
        EXPECT_EQ(probes.summaries().size(), 10);
    }
}

TEST_F(MetadataProbeStateTest, LeavesAFailedReadOutAndTriesItAgain) {
    InputFile gone = photo("gone.jpg");
    std::filesystem::remove(gone.sourceURL); // ExifTool exits with status 1
    const InputFile kept = photo("kept.jpg");
    state.probe({gone, kept}, exifTool);
    settle();
    EXPECT_EQ(state.summaries().size(), 1);
    EXPECT_FALSE(state.summaries().contains(gone.id));
    EXPECT_EQ(state.filesWithMetadataCount(), 1);

    state.probe({gone, kept}, exifTool);
    settle();
    EXPECT_EQ(runner->started, 3);

    // Without ExifTool nothing runs and nothing is described.
    state.probe({gone, kept}, std::nullopt);
    EXPECT_TRUE(state.summaries().isEmpty());
    EXPECT_EQ(runner->started, 3);
}

// The path reaches ExifTool with its bytes: the answer is read, cached and not asked for again.
TEST_F(MetadataProbeStateTest, ReadsAnImageWhoseNameIsNotUTF8) {
    const InputFile tagged = photo("cafe.jpg");
    const std::filesystem::path latin1 = folder / "caf\xe9.jpg";
    std::filesystem::rename(tagged.sourceURL, latin1);
    const InputFile odd = InputFile::initFromURL(latin1);
    state.probe({odd}, exifTool);
    settle();
    EXPECT_EQ(state.summaries().value(odd.id).categories,
              (std::set{MetadataCategory::location, MetadataCategory::camera}));
    EXPECT_EQ(state.filesWithMetadataCount(), 1);
    state.probe({odd}, exifTool);
    EXPECT_FALSE(state.isProbing());
    EXPECT_EQ(runner->started, 1);
    std::filesystem::remove(latin1); // Qt's clean-up cannot name it
}

// While files keep arriving, every request asks again for the images under way: their reads go on,
// so each image is read once; a read whose image is no longer asked for is ended.
TEST_F(MetadataProbeStateTest, ARequestKeepsTheReadsOfTheImagesItStillWants) {
    const std::filesystem::path first = makeImage(folder / "img-00.png");
    std::vector<InputFile> images{InputFile::initFromURL(first)};
    for (int i = 1; i < 24; ++i) {
        const std::filesystem::path copy =
            folder / QString("img-%1.png").arg(i, 2, 10, QChar('0')).toStdString();
        std::filesystem::copy_file(first, copy);
        images.push_back(InputFile::initFromURL(copy));
    }
    std::vector<InputFile> queued;
    for (std::size_t batch = 0; batch < images.size(); batch += 6) {
        queued.insert(queued.end(), images.begin() + batch, images.begin() + batch + 6);
        state.probe(queued, exifTool);
        state.probe(queued, exifTool); // as each file's probe changes the queue
        QTest::qWait(20);
        state.probe(queued, exifTool);
    }
    settle();
    EXPECT_EQ(runner->started, 24);
    EXPECT_EQ(state.summaries().size(), 24);

    auto watched = std::make_shared<WatchedRunner>();
    MetadataProbeState probes(watched);
    const std::vector<InputFile> four(images.begin(), images.begin() + 4);
    probes.probe(four, exifTool); // three reads start
    probes.probe({four[1], four[2], four[3]}, exifTool);
    ASSERT_EVENTUALLY(!probes.isProbing() && watched->started == watched->ended);
    EXPECT_EQ(watched->started, 4);
    EXPECT_FALSE(probes.summaries().contains(four[0].id));
    EXPECT_EQ(probes.summaries().size(), 3);
}

TEST_F(MetadataProbeStateTest, CancelEndsTheRunAtOnceAndStartsNoMore) {
    std::vector<InputFile> images;
    for (int i = 0; i < 8; ++i)
        images.push_back(InputFile::initFromURL(makeImage(folder / ("c" + std::to_string(i) + ".png"))));
    state.probe(images, exifTool);
    ASSERT_TRUE(state.isProbing());
    state.cancel();
    EXPECT_FALSE(state.isProbing());
    ASSERT_EVENTUALLY(runner->started == runner->ended);
    QTest::qWait(50); // deliveries of the ended processes
    EXPECT_LE(runner->started, 3);
    EXPECT_FALSE(state.isProbing());
}

// The real runner, but a process is never ended early: a replaced run's answers all arrive.
class RunsToTheEnd final : public ProcessRunning {
public:
    std::expected<ProcessResult, ProcessRunnerError> run(const ToolInvocation& invocation, std::stop_token,
                                                         OutputHandler handler = {}) override {
        auto result = m_runner.run(invocation, {}, std::move(handler));
        ++ended;
        return result;
    }

    std::atomic<int> ended = 0;

private:
    ProcessRunner m_runner;
};

// A replaced request's answer for a file the newer one no longer holds is cached, but does not bring
// the file back.
TEST_F(MetadataProbeStateTest, AnAnswerOfAReplacedRunDoesNotBringBackARemovedFile) {
    const InputFile stays = photo("stays.jpg");
    const InputFile removed = photo("removed.jpg");
    const auto runsToTheEnd = std::make_shared<RunsToTheEnd>();
    MetadataProbeState probes(runsToTheEnd);
    probes.probe({stays, removed}, exifTool);
    probes.probe({stays}, exifTool); // the read of "stays" goes on
    ASSERT_EVENTUALLY(!probes.isProbing() && runsToTheEnd->ended == 2);
    QTest::qWait(20); // the last answer's delivery
    EXPECT_FALSE(probes.summaries().contains(removed.id));
    EXPECT_EQ(probes.filesWithMetadataCount(), 1);

    probes.probe({stays, removed}, exifTool);
    EXPECT_FALSE(probes.isProbing()); // both answers are cached
    EXPECT_EQ(probes.filesWithMetadataCount(), 2);
}

TEST(MetadataCacheKey, IsTheIdentityAndTheModificationSeconds) {
    const struct {
        std::optional<qint64> msecs;
        const char* key;
    } cases[] = {
        {std::nullopt, "/photos/a.jpg|0.0"},
        {12'500, "/photos/a.jpg|12.5"},
        {1'700'000'000'000, "/photos/a.jpg|1700000000.0"},
        {1'700'000'000'123, "/photos/a.jpg|1700000000.123"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.key);
        InputFile file;
        file.identityKey = "/photos/a.jpg";
        if (row.msecs)
            file.facts.modificationDate = QDateTime::fromMSecsSinceEpoch(*row.msecs, Qt::UTC);
        EXPECT_EQ(MetadataProbeState::cacheKey(file), row.key);
    }
}

} // namespace
} // namespace quorvelle::test
