#include "ScriptedServices.h"
#include "app/QuorvelleApp.h"
#include "core/services/UserDefaults.h"
#include "core/services/WorkThreads.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/workbench/FileListTable.h"
#include "ui/workbench/FileThumbnails.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using test::toQString;

// What the program is handed at its limits: a huge picture that takes no room on disk, long strips,
// one over the thumbnails' pixel budget, a PDF of ten thousand pages, a photo and a clip.
fs::path makeMixedFolder(const fs::path& folder, int hugeSide) {
    fs::create_directories(folder);
    test::makeUniformPNG(folder / "huge.png", hugeSide, hugeSide);
    test::makeUniformPNG(folder / "big.png", 10'000, 10'000);
    test::makeUniformPNG(folder / "strip-1.png", 1, 100'000);
    test::makeUniformPNG(folder / "strip-2.png", 100'000, 1);
    QStringList pages;
    for (int page = 1; page <= 10'000; ++page)
        pages << QString::number(page);
    test::writeTextPDF(folder / "pages.pdf", pages);
    test::makeImage(folder / "photo.jpg", 64, 48);
    test::makeClip(folder / "clip.mp4", 1.0);
    return folder;
}

// Lets the first `allowed` threads start, then fails as a system out of threads or memory does.
class FailingStarter {
public:
    explicit FailingStarter(int allowed) : m_left(std::make_shared<std::atomic<int>>(allowed)) {
        WorkThreads::setStarter([left = m_left](WorkThreads::Task body) {
            if (left->fetch_sub(1) <= 0)
                return false;
            std::thread(std::move(body)).detach();
            return true;
        });
    }
    ~FailingStarter() { WorkThreads::setStarter({}); }
    FailingStarter(const FailingStarter&) = delete;
    FailingStarter& operator=(const FailingStarter&) = delete;

private:
    std::shared_ptr<std::atomic<int>> m_left;
};

// When no thread, or only a few, can be started for the background work, the work runs on the threads
// there are: every file is listed and read, the preview is made, the pictures come (the one past the
// budget as its icon), and quitting ends at once, waiting for nothing that never started.
TEST(ThreadAndMemoryLimits, WithFewOrNoThreadsToBeHadTheWindowListsEverythingAndQuits) {
    const fs::path folder = makeMixedFolder(test::makeTempFolder() / "mixed", 20'000);
    for (const int allowed : {0, 1, 3}) {
        SCOPED_TRACE(allowed);
        const FailingStarter starter(allowed);
        test::ScriptedServices services;
        AppStateEnvironment environment;
        environment.defaults =
            std::make_shared<UserDefaults>(toQString(test::makeTempFolder() / "defaults.json"));
        auto app = std::make_unique<QuorvelleApp>(std::move(environment), services.services());
        app->appState().onboarding().setPresented(false);
        app->start({LaunchRequest::Kind::open, {toQString(folder)}});
        AppState& state = app->appState();
        const auto settled = [&] {
            const auto& files = state.fileQueue().files();
            return state.fileQueue().activeIngestCount() == 0 && files.size() == 7 &&
                   std::ranges::none_of(
                       files, [](const InputFile& file) { return file.status.is<FileStatus::Probing>(); }) &&
                   !state.previewState().isStale(state.pipelineState().pipeline(), files);
        };
        ASSERT_TRUE(QTest::qWaitFor(settled, 120'000));
        auto* table = app->mainWindows().visibleMainWindows().constFirst()->findChild<ui::FileListTable*>(
            QStringLiteral("fileListTable"));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->model()->rowCount(), 7);
        for (const InputFile& file : state.fileQueue().files())
            EXPECT_TRUE(file.status.is<FileStatus::Ready>()) << file.sourceURL.native();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !table->thumbnails().isLoading(); }, 120'000));

        QElapsedTimer quitting;
        quitting.start();
        app.reset();
        EXPECT_LT(quitting.elapsed(), 20'000);
    }
}

// The program itself under an address-space limit, as `prlimit --as` sets one, with one small picture
// and with the mixed folder: at none does it abort or hang. It lists the files and makes the preview
// (or, had it made no thread at all, says so and ends), a file it can't read for memory says so, and a
// SIGTERM then ends it as Quit does. Without the fitting at start-up, Qt's painting waited for ever on
// pool threads that could not be made.
TEST(ThreadAndMemoryLimits, UnderAnAddressSpaceLimitTheProgramNeitherAbortsNorHangs) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow memory, so the "
                    "sanitized program can't start under any of these limits";
#endif
    const fs::path root = test::makeTempFolder();
    fs::create_directories(root / "small");
    test::makeImage(root / "small" / "picture.png", 64, 48);
    const fs::path mixed = makeMixedFolder(root / "mixed", 30'000);
    const QStringList mixedNames = {"huge.png",  "big.png",   "strip-1.png", "strip-2.png",
                                    "pages.pdf", "photo.jpg", "clip.mp4"};
    const QByteArray noThreads = "there isn't enough memory to start Quorvelle";
    const QByteArray idle = "Run blocked: Pick a Recipe or add a step";
    for (const int mebibytes : {500, 800, 1200}) {
        for (const auto& [folder, names] :
             {std::pair{root / "small", QStringList{"picture.png"}}, std::pair{mixed, mixedNames}}) {
            SCOPED_TRACE(QStringLiteral("--as=%1M, %2").arg(mebibytes).arg(toQString(folder)).toStdString());
            const fs::path home = test::makeTempFolder();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char* name :
                 {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
                fs::create_directories(home / name);
                environment.insert(name, toQString(home / name));
            }
            fs::create_directories(home / "runtime");
            fs::permissions(home / "runtime", fs::perms::owner_all);
            environment.insert("XDG_RUNTIME_DIR", toQString(home / "runtime"));
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            environment.insert("QT_LOGGING_RULES", "com.harvik.Quorvelle.*.info=true");
            QProcess program;
            program.setProcessEnvironment(environment);
            program.setProcessChannelMode(QProcess::MergedChannels);
            program.start("prlimit", {"--as=" + QString::number(qint64(mebibytes) << 20), "--",
                                      QStringLiteral(QUORVELLE_PROGRAM), toQString(folder)});
            ASSERT_TRUE(program.waitForStarted());
            QByteArray output;
            const QByteArray listed = QStringLiteral("queue has %1 file(s)").arg(names.size()).toUtf8();
            // Listed and previewed: the Run button then waits only for a step.
            const auto settled = [&] {
                output += program.readAll();
                const qsizetype at = output.indexOf(listed);
                return (at >= 0 && output.indexOf(idle, at) >= 0) || program.state() == QProcess::NotRunning;
            };
            EXPECT_TRUE(QTest::qWaitFor(settled, 90'000)) << output.toStdString();
            if (program.state() == QProcess::NotRunning) {
                output += program.readAll();
                EXPECT_TRUE(output.contains(noThreads)) << output.toStdString();
                EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
                EXPECT_EQ(program.exitCode(), 1) << output.toStdString();
                continue;
            }
            // Its pictures are made for a while after: nothing of that may end it.
            QTest::qWait(2000);
            ASSERT_EQ(program.state(), QProcess::Running) << output.toStdString();
            ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
            const bool ended = program.waitForFinished(30'000);
            output += program.readAll();
            if (!ended) {
                program.kill();
                program.waitForFinished();
            }
            const std::string shown = output.toStdString();
            EXPECT_TRUE(ended) << "SIGTERM did not end the program\n" << shown;
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << shown;
            EXPECT_EQ(program.exitCode(), 0) << shown;
            EXPECT_FALSE(output.contains("terminate called")) << shown;
            EXPECT_FALSE(output.contains("Thread creation error")) << shown;
            // A file the program could not read fails for memory, never as damaged.
            for (const QString& name : names) {
                const QByteArray failed = "com.harvik.Quorvelle.FileQueue: " + name.toUtf8() + ": ";
                for (qsizetype at = output.indexOf(failed); at >= 0; at = output.indexOf(failed, at + 1)) {
                    const qsizetype end = output.indexOf('\n', at);
                    EXPECT_EQ(output.mid(at + failed.size(), end < 0 ? -1 : end - at - failed.size()),
                              "There isn't enough memory to process this file.")
                        << shown;
                }
            }
        }
    }
}

} // namespace
} // namespace quorvelle
