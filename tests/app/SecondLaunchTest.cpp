/*
 * Starts the built program as a second process against an instance living in this one, and checks
 * both ends of the exchange. The later process sends its paths over the default socket, the
 * instance passes them to the app's delegate, and the answer decides the later process's exit
 * code: 0 when the files were taken, 1 when they were refused. This process has to keep its event
 * loop turning while the other one runs, because the answer is sent from that loop.
 */
#include "HoldingRunner.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "app/QuorvelleApp.h"
#include "app/SingleInstance.h"
#include "core/services/UserDefaults.h"
#include "core/steps/ConvertImageStep.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "support/BrewSandbox.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The real program as a later launch: it hands its files to this process's instance and ends.
TEST(SecondLaunch, FilesOfALaterLaunchReachTheRunningInstance) {
    const std::filesystem::path folder = test::makeTempFolder();
    // The default path is needed here: the later process is told no other, so it looks for a
    // running instance there.
    SingleInstance instance(SingleInstance::defaultSocketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Outcome::primary);
    test::ScriptedServices services;
    AppStateEnvironment environment;
    environment.defaults = std::make_shared<UserDefaults>(test::toQString(folder / "defaults.json"));
    QuorvelleApp app(std::move(environment), services.services());
    app.appState().onboarding().setPresented(false);
    // The signal carries the request but no verdict, which is enough where the files are taken.
    // The refusal test uses setTaker, whose return value becomes the answer.
    QObject::connect(&instance, &SingleInstance::requestReceived, &app,
                     [&app](const LaunchRequest& request) { app.delegate().handle(request); });
    app.start({});

    const QString image = test::toQString(test::makeImage(folder / "later.png", 8, 8));
    const QString recipe = test::writeRecipeFile(folder / "Later.quorvellerecipe", QStringLiteral("Later"));
    QProcess later;
    later.setWorkingDirectory(test::toQString(folder));
    // The image is given relative to the working directory set above; the queue must end up with
    // its absolute path, as the instance has no use for another process's directory.
    later.start(QStringLiteral(QUORVELLE_PROGRAM), {QStringLiteral("later.png"), recipe});
    // Polling with qWaitFor keeps events flowing. QProcess::waitForFinished would block this
    // thread, and the instance could not answer the process it waits for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();

    EXPECT_TRUE(QTest::qWaitFor([&] { return app.appState().fileQueue().files().size() == 1; }));
    ASSERT_EQ(app.appState().fileQueue().files().size(), 1u);
    EXPECT_EQ(test::toQString(app.appState().fileQueue().files()[0].sourceURL), image);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.appState().pendingImport().has_value(); }));
    EXPECT_EQ(app.appState().pendingImport()->opened.recipe.name, QStringLiteral("Later"));
    EXPECT_EQ(app.mainWindows().visibleMainWindows().size(), 1);
}

// During a run a later launch's files are refused where the person sees it: the window says so for a
// few seconds, and the later launch says so on its error output and fails.
TEST(SecondLaunch, ALaterLaunchDuringARunIsRefusedAndSaysSo) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const std::filesystem::path folder = test::makeTempFolder();
    SingleInstance instance(SingleInstance::defaultSocketPath());
    ASSERT_EQ(instance.start({}), SingleInstance::Outcome::primary);
    test::BrewSandbox sandbox({QStringLiteral("imagemagick")});
    auto runner = std::make_shared<test::HoldingRunner>();
    test::ScriptedServices services;
    AppStateEnvironment environment;
    environment.defaults = std::make_shared<UserDefaults>(test::toQString(folder / "defaults.json"));
    environment.homebrewCandidates = {sandbox.brewPath()};
    environment.temporaryFolder = test::makeTempFolder();
    environment.recipeFolder = test::makeTempFolder();
    environment.runner = runner;
    environment.timings.previewPause = std::chrono::milliseconds(10);
    QuorvelleApp app(std::move(environment), services.services());
    app.appState().onboarding().setPresented(false);
    // handle() returns whether the files were taken, and that goes back to the later launch.
    instance.setTaker([&app](const LaunchRequest& request) { return app.delegate().handle(request); });
    app.start({});
    AppState& state = app.appState();
    state.addFiles({test::toQString(test::makeImage(folder / "queued.png", 8, 8))});
    state.pipelineState().addStep(QString::fromLatin1(ConvertImageStep::id));
    // The run can start only when nothing blocks it, and the phase is checked straight after
    // startRun(), so the plan with its one output has to be ready first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state.previewState().plan().outputFileCount() == 1 && !state.runBlocker().has_value(); },
        20000));
    // Keeps the run in its running phase for as long as the later launch needs to be refused; it
    // is let go near the end of the test.
    runner->hold = true;
    state.startRun();
    ASSERT_TRUE(state.runState().phase().is(RunState::Phase::Kind::running));
    auto* notice =
        app.mainWindows().visibleMainWindows().constFirst()->findChild<QLabel*>("refusedFilesNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    // The file exists, so the refusal below comes from the run and not from a missing file.
    test::makeImage(folder / "later.png", 8, 8);
    QProcess later;
    later.setWorkingDirectory(test::toQString(folder));
    later.start(QStringLiteral(QUORVELLE_PROGRAM), {QStringLiteral("later.png")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 1);
    EXPECT_EQ(later.readAllStandardError(), "Files can't be added while a run is in progress.\n");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "Files can't be added while a run is in progress.");
    // A widget counts as visible even when it lies outside its parent's area, so its place is
    // checked as well.
    EXPECT_TRUE(notice->geometry().intersects(notice->parentWidget()->rect()));
    EXPECT_EQ(state.fileQueue().files().size(), 1u);

    // The run is let go and awaited so that it does not outlive the test's runner, folders and
    // app.
    runner->hold = false;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state.runState().phase().is(RunState::Phase::Kind::finished); }, 20000));
}

// The running instance was frozen for longer than a launch used to wait (five seconds) and takes the
// request once it runs again: the later launch waits for that answer and ends as forwarded.
TEST(SecondLaunch, ALaunchWaitsForAnInstanceThatAnswersLate) {
    const std::filesystem::path folder = test::makeTempFolder();
    test::makeImage(folder / "later.png", 8, 8);
    QLocalServer frozen;
    // A bare server takes the instance's place: connections succeed, but nothing is answered until
    // the timer below fires.
    ASSERT_TRUE(frozen.listen(SingleInstance::defaultSocketPath()));
    bool answered = false;
    QObject::connect(&frozen, &QLocalServer::newConnection, &frozen, [&frozen, &answered] {
        QLocalSocket* socket = frozen.nextPendingConnection();
        // Six seconds is just past the old five-second limit. With the socket as context, the
        // timer is dropped if the socket is destroyed first.
        QTimer::singleShot(6000, Qt::PreciseTimer, socket, [socket, &answered] {
            // A single "1" is the answer for a request that was taken.
            socket->write("1");
            socket->flush();
            answered = true;
        });
    });
    QProcess later;
    later.setWorkingDirectory(test::toQString(folder));
    later.start(QStringLiteral(QUORVELLE_PROGRAM), {QStringLiteral("later.png")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 40000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    // Had the later launch ended without waiting, this would still be false when its process
    // stopped.
    EXPECT_TRUE(answered);
}

} // namespace
} // namespace quorvelle
