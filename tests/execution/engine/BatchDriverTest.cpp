#include "core/plan/Pipeline.h"
#include "core/probes/ImageProbe.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ConvertVideoStep.h"
#include "core/steps/RenameParameters.h"
#include "core/steps/RenameStep.h"
#include "core/steps/ResizeStep.h"
#include "execution/engine/StagingJanitor.h"
#include "execution/engine/WorkFolderLock.h"
#include "execution/engine/WorkFolderRecord.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::toQString;

template <typename Parameters> ActionInstance action(const char* definitionID, const Parameters& parameters) {
    return {QUuid::createUuid(), definitionID, true, 1, *parameters.encodedData()};
}

fs::path writePipeline(const fs::path& path, const std::vector<ActionInstance>& actions) {
    Pipeline pipeline;
    pipeline.actions = actions;
    QFile file(toQString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(pipeline.toJson()).toJson());
    return path;
}

struct DriverRun {
    int exitCode = -1;
    QJsonObject output;
    QString errors;
};

class BatchDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"magick", "ffmpeg"})
            QUORVELLE_REQUIRE_TOOL(tool);
        root = test::makeTempFolder();
    }

    // Starts the driver on the test prefix; `whileRunning` may act on the process before it ends. A
    // driver still running after `limit` is killed, and the test fails.
    DriverRun drive(const QStringList& arguments, const std::function<void(QProcess&)>& whileRunning = {},
                    std::chrono::milliseconds limit = 120s) {
        QProcess process;
        process.setProcessEnvironment(environment);
        if (!controlGroupTasks.empty())
            // In the child before it runs the driver: only calls that are safe after a fork.
            process.setChildProcessModifier([tasks = controlGroupTasks.c_str()] {
                char pid[16];
                const auto end = std::to_chars(pid, pid + sizeof pid, ::getpid()).ptr;
                const int file = ::open(tasks, O_WRONLY);
                if (file < 0 || ::write(file, pid, static_cast<std::size_t>(end - pid)) != end - pid)
                    ::_exit(125);
                ::close(file);
            });
        if (limits.isEmpty())
            process.start(QUORVELLE_BATCH_DRIVER, arguments);
        else // the limits apply to the driver alone, never to this test program
            process.start("prlimit", limits + QStringList{"--", QUORVELLE_BATCH_DRIVER} + arguments);
        EXPECT_TRUE(process.waitForStarted());
        if (whileRunning)
            whileRunning(process);
        if (!process.waitForFinished(static_cast<int>(limit.count()))) {
            ADD_FAILURE() << "the driver was still running after " << limit.count() << " ms";
            process.kill();
            process.waitForFinished();
        }
        DriverRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.errors = QString::fromUtf8(process.readAllStandardError());
        const QByteArray output = process.readAllStandardOutput();
        if (!output.isEmpty()) {
            QJsonParseError error;
            run.output = QJsonDocument::fromJson(output, &error).object();
            EXPECT_EQ(error.error, QJsonParseError::NoError) << output.toStdString();
        }
        return run;
    }

    QStringList common(const fs::path& pipeline) const {
        return {"--pipeline", toQString(pipeline), "--prefix", test::testPrefix()};
    }

    fs::path root;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList limits;            // prlimit's options for the driver, when set
    std::string controlGroupTasks; // the tasks file of a control group the driver joins, when set
};

// A memory control group of its own (the v1 hierarchy's), removed again once its processes have ended;
// none where it can't be made or its limit can't take in swap.
class MemoryControlGroup {
public:
    explicit MemoryControlGroup(std::uint64_t limitBytes) {
        const fs::path hierarchy = "/sys/fs/cgroup/memory";
        if (::geteuid() != 0 || !fs::exists(hierarchy / "memory.memsw.limit_in_bytes"))
            return;
        std::error_code error;
        const fs::path group = hierarchy / ("quorvelle-test-" + std::to_string(::getpid()));
        if (!fs::create_directory(group, error))
            return;
        m_path = group;
        // Swap too, or the group's excess would go to swap instead of to its out-of-memory killer.
        for (const char* limit : {"memory.limit_in_bytes", "memory.memsw.limit_in_bytes"}) {
            QFile file(toQString(group / limit));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(QByteArray::number(qulonglong(limitBytes))) < 0 || !file.flush()) {
                m_limited = false;
                return;
            }
        }
        m_limited = true;
    }
    ~MemoryControlGroup() {
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
    MemoryControlGroup(const MemoryControlGroup&) = delete;
    MemoryControlGroup& operator=(const MemoryControlGroup&) = delete;

    bool isLimited() const { return m_limited; }
    fs::path tasksFile() const { return m_path / "cgroup.procs"; }

private:
    fs::path m_path;
    bool m_limited = false;
};

TEST_F(BatchDriverTest, RunsAFolderThroughTheRealEngineAndReportsEveryFile) {
    const fs::path photos = root / "photos";
    fs::create_directories(photos / "nested");
    test::makeImage(photos / "a.png", 64, 48);
    test::makeImage(photos / "nested" / "b.jpg", 64, 48);
    QFile broken(toQString(photos / "broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG but nothing else");
    broken.close();
    // Its header whole, its picture cut short: it converts, with a note.
    fs::resize_file(test::makeImage(photos / "cut.jpg", 64, 48), 400);

    ResizeParameters fit;
    fit.width = 32;
    fit.height = 32;
    ConvertParameters webp;
    webp.format = OutputImageFormat::webp;
    const fs::path pipeline = writePipeline(
        root / "pipeline.json", {action(ResizeStep::id, fit), action(ConvertImageStep::id, webp)});
    const DriverRun run = drive(common(pipeline) + QStringList{"--concurrency", "2", "--output-folder-name",
                                                               "Web", toQString(photos)});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QJsonArray plan = run.output["plan"].toArray();
    ASSERT_EQ(plan.size(), 4);
    std::map<QString, QJsonObject> planned;
    for (const QJsonValue& entry : plan)
        planned[fs::path(entry["input"].toString().toStdString()).filename().c_str()] = entry.toObject();
    EXPECT_EQ(planned["a.png"]["status"], "ready");
    EXPECT_EQ(planned["a.png"]["resolvedFileName"], "a.webp");
    EXPECT_EQ(planned["a.png"]["destinationFolder"], toQString(photos / "Web"));
    EXPECT_EQ(planned["b.jpg"]["destinationFolder"], toQString(photos / "nested" / "Web"));
    EXPECT_EQ(planned["broken.png"]["status"], "failed");
    EXPECT_TRUE(planned["broken.png"]["resolvedFileName"].isNull());

    const QJsonArray results = run.output["results"].toArray();
    ASSERT_EQ(results.size(), 3);
    for (const QJsonValue& result : results) {
        SCOPED_TRACE(result["outputURL"].toString().toStdString());
        EXPECT_EQ(result["state"], "completed") << QJsonDocument(result.toObject()).toJson().toStdString();
        EXPECT_EQ(result["note"],
                  result["input"].toString().endsWith("cut.jpg")
                      ? QJsonValue("The source is damaged; part of the picture may be missing.")
                      : QJsonValue());
        const auto probe = probeImage(result["outputURL"].toString().toStdString());
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->format, ImageFormat::webp);
        EXPECT_EQ(probe->pixelSize, (PixelSize{32, 24}));
        EXPECT_EQ(result["outputByteCount"].toInteger(),
                  static_cast<qint64>(fs::file_size(result["outputURL"].toString().toStdString())));
    }
    const QJsonObject summary = run.output["summary"].toObject();
    EXPECT_EQ(summary["completed"], 3);
    EXPECT_EQ(summary["failed"], 0);
    EXPECT_EQ(summary["wasCancelled"], false);
}

TEST_F(BatchDriverTest, AnOutputKeepsTheBytesOfASourceNameThatIsNotUTF8) {
    const fs::path photos = root / "photos";
    fs::create_directories(photos);
    fs::rename(test::makeImage(photos / "a.jpg", 64, 48), photos / std::string("bad-\xff\xfe-\xe9.jpg"));
    ResizeParameters fit;
    fit.width = 32;
    fit.height = 32;
    const fs::path pipeline = writePipeline(root / "pipeline.json", {action(ResizeStep::id, fit)});
    const DriverRun run = drive(common(pipeline) + QStringList{toQString(photos)});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output["summary"].toObject()["completed"], 1);
    std::vector<std::string> outputs;
    for (const auto& entry : fs::directory_iterator(photos / "Quorvelle Output"))
        outputs.push_back(entry.path().filename().native());
    EXPECT_EQ(outputs, std::vector<std::string>{"bad-\xff\xfe-\xe9.jpg"});
}

// A folder run again lists only its originals: the results folders the output policy names are not
// read, at any depth, while a results folder given itself is listed whole.
TEST_F(BatchDriverTest, AFolderRunAgainListsOnlyItsOriginals) {
    const fs::path album = root / "album";
    const fs::path photos = album / "photos";
    fs::create_directories(photos / "nested");
    test::makeImage(photos / "a.png", 16, 12);
    test::makeImage(photos / "nested" / "b.png", 16, 12);
    ConvertParameters webp;
    webp.format = OutputImageFormat::webp;
    const QStringList arguments =
        common(writePipeline(root / "pipeline.json", {action(ConvertImageStep::id, webp)}));
    const auto plannedInputs = [&](const QStringList& more) {
        const DriverRun run = drive(arguments + more);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QStringList inputs;
        for (const QJsonValue& entry : run.output["plan"].toArray())
            inputs << toQString(fs::path(entry["input"].toString().toStdString()).lexically_relative(root));
        inputs.sort();
        return inputs;
    };
    const QStringList originals{"album/photos/a.png", "album/photos/nested/b.png"};
    EXPECT_EQ(plannedInputs({toQString(photos)}), originals);
    EXPECT_EQ(plannedInputs({toQString(album)}), originals);
    EXPECT_FALSE(fs::exists(photos / "Quorvelle Output" / "Quorvelle Output"));
    EXPECT_TRUE(fs::exists(photos / "nested" / "Quorvelle Output" / "b-2.webp"));
    EXPECT_EQ(plannedInputs({toQString(photos / "nested" / "Quorvelle Output")}),
              (QStringList{"album/photos/nested/Quorvelle Output/b-2.webp",
                           "album/photos/nested/Quorvelle Output/b.webp"}));

    // Under another output folder name, a folder named as the default one is read like any other.
    const fs::path other = root / "other";
    fs::create_directories(other / "Quorvelle Output");
    test::makeImage(other / "c.png", 16, 12);
    test::makeImage(other / "Quorvelle Output" / "d.png", 16, 12);
    EXPECT_EQ(plannedInputs({"--output-folder-name", "Web", toQString(other)}),
              (QStringList{"other/Quorvelle Output/d.png", "other/c.png"}));
}

TEST_F(BatchDriverTest, ProbesEveryKindInABatchThatStartsWithImages) {
    // The driver opens libvips, its HEIF and JPEG XL modules, FFmpeg and poppler only when a file
    // first needs them; one probing thread takes the files in this order, images first.
    QUORVELLE_REQUIRE_TOOL("cjxl");
    std::vector<fs::path> inputs;
    for (const char* name : {"a.jpg", "b.png", "c.webp", "d.heic", "e.avif", "f.tiff", "g.gif"})
        inputs.push_back(test::makeImage(root / name));
    ASSERT_EQ(test::runTool("cjxl", {toQString(inputs[1]), toQString(root / "h.jxl"), "-d", "0"}).exitCode,
              0);
    inputs.push_back(root / "h.jxl");
    inputs.push_back(test::makeClip(root / "i.mp4", 1.0, true, true));
    inputs.push_back(test::makeClip(root / "j.m4a", 1.0, false, true));
    inputs.push_back(test::writeTextPDF(root / "k.pdf", {"one", "two"}));

    QStringList arguments = common(writePipeline(root / "pipeline.json", {}));
    for (const fs::path& input : inputs)
        arguments.append(toQString(input));
    const DriverRun run = drive(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonArray plan = run.output["plan"].toArray();
    ASSERT_EQ(plan.size(), static_cast<qsizetype>(inputs.size()));

    const QJsonArray size{64, 48};
    for (int i = 0; i < 8; ++i) {
        const QJsonObject facts = plan[i]["facts"].toObject();
        SCOPED_TRACE(plan[i]["input"].toString().toStdString());
        EXPECT_EQ(plan[i]["status"], "ready");
        EXPECT_EQ(facts["pixelSize"], size);
        EXPECT_EQ(facts["frameCount"], 1);
        EXPECT_EQ(facts.contains("isLosslessJPEGXL"), i == 7);
    }
    EXPECT_EQ(plan[7]["facts"]["isLosslessJPEGXL"], true);
    const QJsonObject video = plan[8]["facts"].toObject();
    EXPECT_EQ(video["pixelSize"], size);
    EXPECT_NEAR(video["duration"].toDouble(), 1.0, 0.1);
    EXPECT_EQ(video["hasAudio"], true);
    EXPECT_NEAR(plan[9]["facts"]["duration"].toDouble(), 1.0, 0.1);
    EXPECT_FALSE(plan[9]["facts"].toObject().contains("pixelSize"));
    EXPECT_EQ(plan[10]["facts"]["pageCount"], 2);
    EXPECT_EQ(plan[10]["facts"]["isPasswordProtected"], false);
}

TEST_F(BatchDriverTest, AnInterruptStopsTheRunAndTheReportIsStillPrinted) {
    // Long enough that neither is converted before the interrupt comes, however idle the machine.
    for (const char* name : {"first.mp4", "second.mp4"})
        test::makeLongClip(root / name, 60);
    ConvertVideoParameters smaller;
    smaller.preset = VideoPreset::smallerMP4;
    const fs::path pipeline = writePipeline(root / "pipeline.json", {action(ConvertVideoStep::id, smaller)});
    const DriverRun run = drive(
        common(pipeline) + QStringList{toQString(root / "first.mp4"), toQString(root / "second.mp4")},
        [](QProcess& process) {
            // Interrupt once the run's work folders exist: ffmpeg is under way soon after.
            for (int i = 0; i < 400; ++i) {
                if (!QDir(QDir::tempPath()).entryList({"Quorvelle-*"}, QDir::Dirs | QDir::Hidden).isEmpty())
                    break;
                std::this_thread::sleep_for(50ms);
            }
            std::this_thread::sleep_for(200ms);
            ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        });
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonArray results = run.output["results"].toArray();
    ASSERT_EQ(results.size(), 2);
    for (const QJsonValue& result : results)
        EXPECT_EQ(result["state"], "cancelled") << QJsonDocument(result.toObject()).toJson().toStdString();
    EXPECT_EQ(run.output["summary"]["cancelled"], 2);
    EXPECT_EQ(run.output["summary"]["wasCancelled"], true);
    EXPECT_FALSE(fs::exists(root / "Quorvelle Output" / "first.mp4"));
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"Quorvelle-*"}, QDir::Dirs | QDir::Hidden), QStringList());
}

// A run killed outright leaves its work folder; the next start's sweep removes it at once, but not
// while the run lives.
TEST_F(BatchDriverTest, AKilledRunsWorkFolderGoesAtTheNextSweep) {
    test::makeClip(root / "long.mp4", 30.0, true, false);
    ConvertVideoParameters smaller;
    smaller.preset = VideoPreset::smallerMP4;
    const fs::path pipeline = writePipeline(root / "pipeline.json", {action(ConvertVideoStep::id, smaller)});
    const StagingJanitor janitor{QDir::tempPath().toStdString()};
    const auto workFolders = [] {
        return QDir(QDir::tempPath()).entryList({"Quorvelle-*"}, QDir::Dirs | QDir::Hidden);
    };
    drive(common(pipeline) + QStringList{toQString(root / "long.mp4")}, [&](QProcess& process) {
        const auto runIsLive = [&] {
            const QStringList folders = workFolders();
            return !folders.isEmpty() && WorkFolderLock::holderOf(janitor.root / folders[0].toStdString()) ==
                                             WorkFolderLock::Holder::live;
        };
        for (int i = 0; i < 400 && !runIsLive(); ++i)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(runIsLive());
        EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc().addDays(2)),
                  (StagingJanitor::Result{0, 1, 0}));
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    });
    EXPECT_EQ(workFolders().size(), 1);
    EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc()), (StagingJanitor::Result{1, 0, 0}));
    EXPECT_EQ(workFolders(), QStringList());
}

// On a file system without unnamed files (FUSE, network shares) a result is written under a visible
// partial name first. A run killed while writing one leaves it, and the output folder it made; both
// are listed in the run's work folder, so the next start's sweep removes them with it.
TEST_F(BatchDriverTest, AKilledRunsPartialOnAShareGoesAtTheNextSweep) {
    fs::create_directories(root / "backing");
    const auto share = test::ScratchMount::fuseView(root / "backing");
    QUORVELLE_REQUIRE_MOUNT(share);
    // A PCM WAV of silence, large enough that its copy onto the share takes a while: the header, then
    // a sparse run of zeros.
    const fs::path sound = share->path() / "long.wav";
    {
        constexpr std::uint32_t dataBytes = 400u << 20;
        QByteArray header("RIFF....WAVEfmt ");
        const auto put = [&header](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                header.append(char((value >> (8 * i)) & 0xFF));
        };
        header.replace(4, 4, QByteArray(4, '\0'));
        put(16, 4), put(1, 2), put(2, 2), put(44100, 4), put(44100 * 4, 4), put(4, 2), put(16, 2);
        header.append("data");
        put(dataBytes, 4);
        const std::uint32_t riff = 36 + dataBytes;
        for (int i = 0; i < 4; ++i)
            header[4 + i] = char((riff >> (8 * i)) & 0xFF);
        QFile file(toQString(root / "backing" / "long.wav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
        file.close();
        fs::resize_file(root / "backing" / "long.wav", header.size() + dataBytes);
    }
    RenameParameters prefixed;
    prefixed.operation = RenameOperation::prepend;
    prefixed.prependText = "kept-";
    const fs::path pipeline = writePipeline(root / "pipeline.json", {action(RenameStep::id, prefixed)});
    const fs::path output = share->path() / "Quorvelle Output";
    const auto partials = [&] {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator it(output, error), end; !error && it != end; it.increment(error))
            if (it->path().native().ends_with(".quorvelle-partial"))
                found.push_back(it->path());
        return found;
    };
    bool caught = false;
    drive(common(pipeline) + QStringList{toQString(sound)}, [&](QProcess& process) {
        for (int i = 0; i < 60'000 && process.state() == QProcess::Running; ++i) {
            if (!partials().empty()) {
                ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
                caught = true;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    ASSERT_TRUE(caught) << "the run ended before its partial was seen";
    ASSERT_EQ(partials().size(), 1u);
    EXPECT_FALSE(fs::exists(output / "kept-long.wav"));

    const StagingJanitor janitor{QDir::tempPath().toStdString()};
    EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc()), (StagingJanitor::Result{1, 0, 0}));
    EXPECT_FALSE(fs::exists(output)) << "the run's output folder, empty once its partial went, stays";
    EXPECT_TRUE(fs::exists(sound));
}

// A partial the sweep is told of is removed only when it is still the program's: a file of this user
// with the program's partial name. An output folder it made goes only when empty.
TEST_F(BatchDriverTest, TheSweepRemovesOnlyThePartialsAndEmptyFoldersItsRecordsList) {
    const fs::path work = root / "tmp" / "Quorvelle-0F8E2C3A-1B4D-4E5F-8A9B-0C1D2E3F4A5B";
    fs::create_directories(work / "1");
    const fs::path share = root / "share";
    fs::create_directories(share / "Made" / "Deeper");
    fs::create_directories(share / "Used");
    const std::string partialName = ".0f8e2c3a-1b4d-4e5f-8a9b-0c1d2e3f4a5b.quorvelle-partial";
    for (const fs::path& file :
         {share / "Made" / "Deeper" / partialName, share / "theirs.txt", share / "Used" / "result.png"}) {
        QFile made(toQString(file));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("bytes");
    }
    fs::create_symlink(share / "theirs.txt", share / "Used" / partialName);
    ASSERT_TRUE(WorkFolderRecord::add(work, WorkFolderRecord::Kind::createdFolder, share / "Made"));
    ASSERT_TRUE(
        WorkFolderRecord::add(work, WorkFolderRecord::Kind::createdFolder, share / "Made" / "Deeper"));
    ASSERT_TRUE(WorkFolderRecord::add(work, WorkFolderRecord::Kind::createdFolder, share / "Used"));
    for (const fs::path& listed :
         {share / "Made" / "Deeper" / partialName, share / "theirs.txt", share / "Used" / partialName})
        ASSERT_TRUE(WorkFolderRecord::add(work / "1", WorkFolderRecord::Kind::partialFile, listed));

    // A folder without its run's lock goes once it is a day old.
    const StagingJanitor janitor{root / "tmp"};
    EXPECT_EQ(janitor.clean(QDateTime::currentDateTimeUtc().addDays(2)), (StagingJanitor::Result{1, 0, 0}));
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(fs::exists(share / "Made")); // its partial gone, both folders were empty
    EXPECT_TRUE(fs::exists(share / "theirs.txt"));
    EXPECT_TRUE(fs::is_symlink(share / "Used" / partialName)); // a link, never the program's partial
    EXPECT_TRUE(fs::exists(share / "Used" / "result.png"));
}

// Without --prefix the driver finds the tools as the program does: on PATH (install-deps' folder first,
// as scripts/run puts it), then in the usual folders such as /usr/bin.
TEST_F(BatchDriverTest, WithoutAPrefixTheSystemsToolsRunTheBatch) {
    QUORVELLE_REQUIRE_TOOL("cjpeg");
    test::makeImage(root / "a.png", 40, 30);
    test::makeImage(root / "b.jpg", 40, 30);
    ConvertParameters jpeg;
    jpeg.format = OutputImageFormat::jpeg;
    ResizeParameters fit;
    fit.width = 20;
    fit.height = 20;
    const fs::path pipeline = writePipeline(
        root / "pipeline.json", {action(ResizeStep::id, fit), action(ConvertImageStep::id, jpeg)});
    environment.insert("PATH", test::systemToolFolders().back() + ":/usr/bin:/bin");

    const DriverRun run =
        drive({"--pipeline", toQString(pipeline), toQString(root / "a.png"), toQString(root / "b.jpg")});

    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonArray results = run.output["results"].toArray();
    ASSERT_EQ(results.size(), 2);
    for (const QJsonValue& result : results) {
        EXPECT_EQ(result["state"], "completed") << QJsonDocument(result.toObject()).toJson().toStdString();
        const auto probe = probeImage(result["outputURL"].toString().toStdString());
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->format, ImageFormat::jpeg);
        EXPECT_EQ(probe->pixelSize, (PixelSize{20, 15}));
    }
}

TEST_F(BatchDriverTest, BadArgumentsAndPipelinesExitWithASentence) {
    const fs::path image = test::makeImage(root / "a.png");
    const fs::path pipeline = writePipeline(root / "pipeline.json", {});
    const fs::path notJSON = root / "not.json";
    QFile file(toQString(notJSON));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ actions: ");
    file.close();
    // Read as a Recipe is: a pipe is refused instead of waited on.
    const fs::path pipe = root / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        QStringList arguments;
        QString sentence;
    };
    const std::vector<Case> cases = {
        {{}, "No pipeline was given."},
        {common(pipe) << toQString(image), "couldn't be read"},
        {common(pipeline) << "", "An input path is empty."},
        {common(pipeline) << toQString(image) << toQString(root / "gone.png"), "couldn't be found"},
        {common(pipeline), "No input files were given."},
        {common(root / "missing.json") << toQString(image), "couldn't be read"},
        {common(notJSON) << toQString(image), "is not valid JSON"},
        {common(pipeline) << "--concurrency"
                          << "0" << toQString(image),
         "The concurrency must be"},
        {common(pipeline) << "--output-folder-name"
                          << "../elsewhere" << toQString(image),
         "The output folder name must be a single folder name."},
        {common(pipeline) << "--frobnicate" << toQString(image), "Unknown option --frobnicate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const DriverRun run = drive(c.arguments, {}, 20s);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.sentence)) << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty());
    }
}

// Under an address-space limit the program never aborts: threads that cannot be made (libjxl's
// inside libvips' JPEG XL loader, the engine's own) fail a file for want of memory at worst, and an
// image that could not get memory is never called damaged. Several limits, as how far the program
// gets before memory runs out varies from run to run (far lower, GLib itself ends the program on an
// allocation it cannot make). At the lowest, the JPEG XL loader's module cannot be mapped when the
// output check first needs it, and that check fails for memory, not as an unreadable output.
TEST_F(BatchDriverTest, UnderAMemoryLimitNoFileAbortsTheRunAndNoneReadsAsDamaged) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any of these limits allows";
#endif
    QUORVELLE_REQUIRE_TOOL("cjxl");
    const fs::path photos = root / "photos";
    fs::create_directories(photos);
    for (int i = 0; i < 8; ++i)
        test::makeImage(photos / ("image-" + std::to_string(i) + ".png"), 64, 48);
    ConvertParameters jxl;
    jxl.format = OutputImageFormat::jxl;
    const fs::path pipeline = writePipeline(root / "pipeline.json", {action(ConvertImageStep::id, jxl)});
    const QString memory = "There isn't enough memory to process this file.";
    for (const int kibibytes : {420'000, 500'000, 600'000, 800'000, 1'200'000}) {
        SCOPED_TRACE(kibibytes);
        fs::remove_all(photos / "Quorvelle Output");
        limits = {"--as=" + QString::number(qint64(kibibytes) * 1024)};
        const DriverRun run = drive(common(pipeline) + QStringList{"--concurrency", "4", toQString(photos)});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        for (const QJsonValue& entry : run.output["plan"].toArray()) {
            if (entry["status"] == "failed") {
                EXPECT_EQ(entry["statusReason"], memory) << entry["input"].toString().toStdString();
            }
        }
        for (const QJsonValue& result : run.output["results"].toArray()) {
            if (result["state"] != "completed") {
                EXPECT_EQ(result["message"], memory) << result["technicalDetails"].toString().toStdString();
            }
        }
    }
}

// With few descriptors left to the program, a tool that cannot be started waits for another file
// to finish and starts then, so every file completes.
TEST_F(BatchDriverTest, WithFewOpenFilesAllowedEveryFileStillCompletes) {
    const fs::path photos = root / "photos";
    fs::create_directories(photos);
    constexpr int count = 60;
    for (int i = 0; i < count; ++i)
        test::makeImage(photos / ("image-" + std::to_string(i) + ".png"), 16, 12);
    ResizeParameters half;
    half.width = 8;
    half.height = 8;
    const fs::path pipeline = writePipeline(root / "pipeline.json", {action(ResizeStep::id, half)});
    limits = {"--nofile=64"};
    const DriverRun run = drive(common(pipeline) + QStringList{"--concurrency", "15", toQString(photos)});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output["summary"]["completed"].toInt(), count);
    for (const QJsonValue& result : run.output["results"].toArray())
        EXPECT_EQ(result["state"], "completed") << result["message"].toString().toStdString() << " "
                                                << result["technicalDetails"].toString().toStdString();
}

// A tool that dies of a signal nobody sent reads as short of memory where the kernel ends tools for
// that: an abort under an address-space limit, a kill under any memory limit. Elsewhere it stopped
// unexpectedly. The details name the version the tool reports. The magick here is a stand-in, as no
// real tool can be made to die of a chosen signal.
TEST_F(BatchDriverTest, AToolKilledUnderAMemoryLimitSaysThereIsntEnoughMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than an address-space limit allows";
#endif
    const fs::path prefix = root / "prefix";
    fs::create_directories(prefix / "bin");
    const fs::path magick = prefix / "bin" / "magick";
    const fs::path image = test::makeImage(root / "a.png", 16, 12);
    ResizeParameters half;
    half.width = 8;
    half.height = 8;
    const fs::path pipeline = writePipeline(root / "pipeline.json", {action(ResizeStep::id, half)});
    const QString memory = "There isn't enough memory to process this file.";
    const QString unexpected = "The magick process stopped unexpectedly.";
    const struct {
        const char* signal;
        bool limited;
        QString sentence;
    } cases[] = {
        {"ABRT", false, unexpected}, {"ABRT", true, memory},      {"KILL", true, memory},
        {"SEGV", true, unexpected},  {"TERM", false, unexpected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + (c.limited ? " limited" : ""));
        QFile script(toQString(magick));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(
            QByteArray("#!/bin/sh\n"
                       "[ \"$1\" = -version ] && { echo 'Version: ImageMagick 7.1.1-43 Q16'; exit 0; }\n"
                       "kill -s ") +
            c.signal + " $$\n");
        script.close();
        fs::permissions(magick, fs::perms::owner_all);
        fs::remove_all(root / "Quorvelle Output");
        limits = c.limited ? QStringList{"--as=" + QString::number(16ll << 30)} : QStringList{};
        const DriverRun run =
            drive({"--pipeline", toQString(pipeline), "--prefix", toQString(prefix), toQString(image)});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QJsonArray results = run.output["results"].toArray();
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0]["state"], "failed");
        EXPECT_EQ(results[0]["message"], c.sentence);
        const QString details = results[0]["technicalDetails"].toString();
        EXPECT_TRUE(details.startsWith("Tool: magick 7.1.1-43\nSignal: ")) << details.toStdString();
    }
}

// A real tool ended by the out-of-memory killer of the control group the run is in: cjxl, encoding a
// large image that its PNG holds in little room, needs far more than the group allows.
TEST_F(BatchDriverTest, AToolEndedByItsControlGroupsOutOfMemoryKillerSaysThereIsntEnoughMemory) {
    QUORVELLE_REQUIRE_TOOL("cjxl");
    const MemoryControlGroup group(200ull << 20);
    if (!group.isLimited())
        GTEST_SKIP() << "needs root and a memory control group (v1) whose limit can take in swap";
    const fs::path image = test::makeImage(root / "wide.png", 4000, 4000);
    ConvertParameters jxl;
    jxl.format = OutputImageFormat::jxl;
    const fs::path pipeline = writePipeline(root / "pipeline.json", {action(ConvertImageStep::id, jxl)});
    controlGroupTasks = group.tasksFile().string();
    const DriverRun run = drive(common(pipeline) + QStringList{toQString(image)});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonArray results = run.output["results"].toArray();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]["state"], "failed");
    EXPECT_EQ(results[0]["message"], "There isn't enough memory to process this file.")
        << results[0]["technicalDetails"].toString().toStdString();
    EXPECT_TRUE(results[0]["technicalDetails"].toString().contains("Signal: 9"))
        << results[0]["technicalDetails"].toString().toStdString();
    EXPECT_FALSE(fs::exists(root / "Quorvelle Output" / "wide.jxl"));
}

} // namespace
} // namespace quorvelle
