/*
 * Drives install, upgrade and uninstall of HomebrewManager against a sandboxed brew, then checks
 * the streamed text, the recorded brew command lines, the files left in the prefix and the
 * operationActive flag. Except where no Homebrew exists, a test builds a BrewSandbox, takes a
 * manager from detectedManager, and reads a stream whose completion holds either success or a
 * HomebrewError. setControl scripts how the sandbox's brew behaves, so it has to be set before the
 * run it is meant to shape. The later tests keep a brew run hanging to check refusal, cancelling
 * and dropped streams.
 */
#include "HomebrewTesting.h"
#include "homebrew/HomebrewActivity.h"

#include <QFileInfo>
#include <QJsonArray>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>

using namespace quorvelle;
using namespace quorvelle::test;
namespace fs = std::filesystem;

namespace {

// Keeps the order of the events and skips those without an activity, so last() gives the most
// recent one. An event holding several activities adds only its latest. The callers' last() needs
// a non-empty result.
QStringList activitiesOf(const QStringList& events) {
    QStringList result;
    for (const QString& event : events)
        if (auto activity = latestHomebrewActivity(event))
            result.append(*activity);
    return result;
}

// symlink_status does not follow the final link, so a dangling link still counts as existing. That
// lets the checks after an uninstall notice a link left behind in bin even when its target is
// gone.
bool exists(const QString& path) {
    return fs::exists(fs::symlink_status(path.toStdString()));
}

// Nests the answer under its brew subcommand: respond("uses", {{"status", 1}}) gives {"respond":
// {"uses": {"status": 1}}}. Subcommands not named there keep the sandbox's normal behaviour.
QJsonObject respond(const char* command, QJsonObject answer) {
    return {{"respond", QJsonObject{{command, answer}}}};
}

} // namespace

TEST(FormulaInstall, InstallsStreamsOutputAndLinksTheRealTool) {
    // The installed ffmpeg is executed further down, unlike the tools in the other tests here, so
    // this test names it as a requirement.
    QUORVELLE_REQUIRE_TOOL("ffmpeg");
    const BrewSandbox sandbox;
    auto manager = detectedManager(sandbox);

    // The stream stays in a named variable, so it is still alive when operationActive is checked.
    // The flag must therefore clear when brew finishes, not only when the stream is destroyed.
    auto stream = manager->install(ToolID::ffmpeg);
    const DrainedStream result = drain(*stream);

    EXPECT_TRUE(result.completion.has_value());
    EXPECT_FALSE(manager->operationActive());
    // Comparing the whole list also catches an extra brew call made before or after the install.
    EXPECT_EQ(sandbox.argumentLists(), (QList<QStringList>{{"install", "--formula", "ffmpeg"}}));
    EXPECT_TRUE(result.joined().contains("==> Pouring ffmpeg--7.1.x86_64_linux.bottle.tar.gz\n"));
    // Read line by line, the output names every step; read piece by piece, the last one wins.
    const QStringList lineActivities = activitiesOf(result.joined().split(u'\n'));
    // lame appears because brew fetches and pours the dependency ahead of ffmpeg itself.
    for (const char* expected :
         {"downloading lame", "installing lame", "downloading ffmpeg", "installing ffmpeg"})
        EXPECT_TRUE(lineActivities.contains(expected)) << expected;
    EXPECT_EQ(activitiesOf(result.events).last(), "installing ffmpeg");

    EXPECT_TRUE(exists(sandbox.prefix() + "/Cellar/ffmpeg/7.1"));
    EXPECT_TRUE(exists(sandbox.prefix() + "/opt/ffmpeg"));
    // Running the tool through bin shows that the link resolves to a working program, which
    // exists() cannot tell.
    EXPECT_EQ(runCommand(sandbox.prefix() + "/bin/ffmpeg", {"-hide_banner", "-version"}).exitCode, 0);
    const auto statuses = manager->refreshToolStatuses({ToolID::ffmpeg});
    ASSERT_TRUE(statuses);
    EXPECT_EQ(statuses->at(ToolID::ffmpeg).state, ManagedToolState::ready);
}

// A keg-only formula is installed but not linked into bin, so its status has to find the
// executable through opt instead.
TEST(FormulaInstall, KegOnlyFormulaStaysOutOfBin) {
    const BrewSandbox sandbox;
    auto manager = detectedManager(sandbox);

    const DrainedStream result = drain(*manager->install(ToolID::mozJPEG));

    ASSERT_TRUE(result.completion.has_value());
    EXPECT_TRUE(result.joined().contains("mozjpeg is keg-only"));
    EXPECT_FALSE(exists(sandbox.prefix() + "/bin/cjpeg"));
    // QFileInfo follows links, so this tests the real cjpeg behind opt/mozjpeg.
    EXPECT_TRUE(QFileInfo(sandbox.prefix() + "/opt/mozjpeg/bin/cjpeg").isExecutable());
    const auto statuses = manager->refreshToolStatuses({ToolID::mozJPEG});
    ASSERT_TRUE(statuses);
    EXPECT_EQ(statuses->at(ToolID::mozJPEG).executableURL, sandbox.prefix() + "/opt/mozjpeg/bin/cjpeg");
}

TEST(FormulaInstall, FailingBrewEndsTheStreamAfterItsOutput) {
    const BrewSandbox sandbox;
    auto manager = detectedManager(sandbox);
    // One line goes to each output channel before exit status 1, so the test can tell streamed
    // text from the text kept in the error.
    sandbox.setControl(respond("install", {{"stdout", "==> Fetching gifski\n"},
                                           {"stderr", "Error: gifski: Failed to download resource\n"},
                                           {"status", 1}}));

    const DrainedStream result = drain(*manager->install(ToolID::gifski));

    EXPECT_TRUE(result.joined().contains("==> Fetching gifski\n"));
    // This has to be an ASSERT: calling error() on a completion that holds a value is undefined.
    // The same guard precedes the other error() calls.
    ASSERT_FALSE(result.completion.has_value());
    // The error carries the command as typed, the exit status and the stderr text with its
    // trailing newline. The stdout line is not part of it.
    EXPECT_EQ(result.completion.error(),
              HomebrewError(HomebrewError::CommandFailed{"brew install --formula gifski", 1,
                                                         "Error: gifski: Failed to download resource\n"}));
    EXPECT_FALSE(manager->operationActive());
}

TEST(FormulaInstall, WithoutHomebrewNothingRuns) {
    auto runner = std::make_shared<CountingRunner>();
    // With no candidate paths and no detection run, the manager has no installation to work with.
    auto manager = HomebrewManager::create(runner, makeDefaults(), {});

    // The three methods share one signature, so their addresses deduce to a single member pointer
    // type and one loop body covers them all.
    for (auto start : {&HomebrewManager::install, &HomebrewManager::upgrade, &HomebrewManager::uninstall}) {
        SCOPED_TRACE(start == &HomebrewManager::install   ? "install"
                     : start == &HomebrewManager::upgrade ? "upgrade"
                                                          : "uninstall");
        // The manager is dereferenced first because standard smart pointers offer no ->* operator.
        // The refusal arrives through the stream as an error completion without events, not as a
        // null stream.
        const DrainedStream result = drain(*((*manager).*start)(ToolID::qpdf));
        EXPECT_TRUE(result.events.isEmpty());
        ASSERT_FALSE(result.completion.has_value());
        EXPECT_TRUE(result.completion.error().is<HomebrewError::HomebrewUnavailable>());
        EXPECT_FALSE(manager->operationActive());
    }
    const auto dependents = manager->installedDependents(ToolID::qpdf);
    ASSERT_FALSE(dependents);
    EXPECT_TRUE(dependents.error().is<HomebrewError::HomebrewUnavailable>());
    // Counted once at the end, this covers the three operations and the dependents query together.
    EXPECT_EQ(runner->runs, 0);
}

TEST(FormulaInstall, OutputMayArriveInPiecesThatSplitALine) {
    const BrewSandbox sandbox;
    sandbox.setControl({{"splitLines", true}});
    auto manager = detectedManager(sandbox);

    const DrainedStream result = drain(*manager->install(ToolID::oxiPng));

    ASSERT_TRUE(result.completion.has_value());
    // At least one piece must end without a newline. Otherwise the split never happened and the
    // joined checks below would prove nothing about it.
    EXPECT_TRUE(std::any_of(result.events.begin(), result.events.end(),
                            [](const QString& piece) { return !piece.endsWith(u'\n'); }));
    // Joining the pieces has to restore whole lines, with nothing lost or added at the cuts.
    EXPECT_TRUE(result.joined().contains("==> Fetching oxipng\n"));
    EXPECT_TRUE(result.joined().contains("==> Pouring oxipng--9.1.3.x86_64_linux.bottle.tar.gz\n"));
}

TEST(FormulaUpgrade, UpgradesAnOutdatedFormula) {
    const BrewSandbox sandbox(formulaeOf({ToolID::qpdf}));
    // The installed qpdf is 11.9.1, so a stable version of 12.0.0 makes it outdated.
    sandbox.setControl({{"stable", QJsonObject{{"qpdf", "12.0.0"}}}});
    auto manager = detectedManager(sandbox);
    ASSERT_EQ(manager->refreshToolStatuses({ToolID::qpdf})->at(ToolID::qpdf).state,
              ManagedToolState::updateAvailable);
    // The status refresh above ran brew too. Forgetting those runs leaves only what upgrade itself
    // starts in the list compared below.
    sandbox.clearRuns();

    const DrainedStream result = drain(*manager->upgrade(ToolID::qpdf));

    ASSERT_TRUE(result.completion.has_value());
    EXPECT_EQ(sandbox.argumentLists(), (QList<QStringList>{{"upgrade", "--formula", "qpdf"}}));
    EXPECT_TRUE(result.joined().contains("qpdf 11.9.1 -> 12.0.0\n"));
    EXPECT_EQ(activitiesOf(result.events).last(), "installing qpdf");
    // read_symlink returns the target as stored in the link, so the expected path is relative to
    // bin and names the new version's folder.
    EXPECT_EQ(fs::read_symlink(sandbox.prefix().toStdString() + "/bin/qpdf"),
              "../Cellar/qpdf/12.0.0/bin/qpdf");
    EXPECT_NE(manager->refreshToolStatuses({ToolID::qpdf})->at(ToolID::qpdf).state,
              ManagedToolState::updateAvailable);
}

TEST(FormulaUninstall, RemovesAFormulaNothingNeeds) {
    const BrewSandbox sandbox(formulaeOf({ToolID::qpdf, ToolID::ffmpeg}));
    auto manager = detectedManager(sandbox);

    const DrainedStream result = drain(*manager->uninstall(ToolID::qpdf));

    ASSERT_TRUE(result.completion.has_value());
    // The dependents query must come before the removal, since its answer decides whether the
    // removal may run.
    EXPECT_EQ(sandbox.argumentLists(),
              (QList<QStringList>{{"uses", "--installed", "qpdf"}, {"uninstall", "--formula", "qpdf"}}));
    EXPECT_TRUE(result.joined().startsWith("Uninstalling " + sandbox.prefix() + "/Cellar/qpdf/11.9.1..."));
    EXPECT_FALSE(exists(sandbox.prefix() + "/bin/qpdf"));
    EXPECT_FALSE(exists(sandbox.prefix() + "/Cellar/qpdf"));
    // ffmpeg was installed alongside as a bystander, to show that only the named formula goes.
    EXPECT_TRUE(exists(sandbox.prefix() + "/bin/ffmpeg"));
    EXPECT_FALSE(manager->operationActive());
}

// Checks the refusal twice, first with the sandbox's own answer, where gifski needs ffmpeg, then
// with a canned answer of two names.
TEST(FormulaUninstall, RefusedWhileInstalledFormulaeNeedIt) {
    const BrewSandbox sandbox(formulaeOf({ToolID::ffmpeg, ToolID::gifski}));
    auto manager = detectedManager(sandbox);

    const DrainedStream real = drain(*manager->uninstall(ToolID::ffmpeg));
    ASSERT_FALSE(real.completion.has_value());
    EXPECT_EQ(real.completion.error(), HomebrewError(HomebrewError::DependentsExist{{"gifski"}}));
    // The answer to the dependents query is used internally and never shows up as stream output.
    EXPECT_TRUE(real.events.isEmpty());

    // One name per line; both must reach the error in the order brew printed them.
    sandbox.setControl(respond("uses", {{"stdout", "gifski\nimagemagick\n"}}));
    const DrainedStream two = drain(*manager->uninstall(ToolID::ffmpeg));
    ASSERT_FALSE(two.completion.has_value());
    EXPECT_EQ(two.completion.error(),
              HomebrewError(HomebrewError::DependentsExist{{"gifski", "imagemagick"}}));

    // Looks through the runs of both attempts, because an uninstall started in either would break
    // the refusal. value(0) yields an empty string for an empty argument list instead of failing.
    for (const QStringList& arguments : sandbox.argumentLists()) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_NE(arguments.value(0), "uninstall");
    }
    EXPECT_TRUE(exists(sandbox.prefix() + "/Cellar/ffmpeg/7.1"));
    EXPECT_FALSE(manager->operationActive());
    // The canned answer is still in force here, so the direct query sees the same two names as the
    // refused uninstall.
    EXPECT_EQ(manager->installedDependents(ToolID::ffmpeg), QStringList({"gifski", "imagemagick"}));
    // An empty control object drops the canned answer, and the sandbox's real dependency, gifski
    // alone, shows again.
    sandbox.setControl({});
    EXPECT_EQ(manager->installedDependents(ToolID::ffmpeg), QStringList({"gifski"}));
    // Having no dependents is a successful empty list, which is distinct from a query that failed.
    EXPECT_EQ(manager->installedDependents(ToolID::gifski), QStringList());
}

TEST(FormulaUninstall, BlankDependentsAnswerLetsTheRemovalRunAFailingOneStopsIt) {
    const BrewSandbox sandbox(formulaeOf({ToolID::qpdf}));
    auto manager = detectedManager(sandbox);

    // Only the dependents query is scripted to fail; an uninstall would still work if it were
    // reached. The surviving Cellar folder therefore shows that the manager stopped by itself.
    sandbox.setControl(respond("uses", {{"status", 1}, {"stderr", "Error: broken tap\n"}}));
    const DrainedStream failed = drain(*manager->uninstall(ToolID::qpdf));
    ASSERT_FALSE(failed.completion.has_value());
    // The command text names the query and not the uninstall, so the caller can see which step
    // failed.
    EXPECT_EQ(failed.completion.error(), HomebrewError(HomebrewError::CommandFailed{
                                             "brew uses --installed qpdf", 1, "Error: broken tap\n"}));
    EXPECT_TRUE(exists(sandbox.prefix() + "/Cellar/qpdf"));

    // Lines made only of whitespace must not count as formula names. If they did, the removal
    // would be refused over a dependent with a blank name.
    sandbox.setControl(respond("uses", {{"stdout", "  \n\t\n"}}));
    const DrainedStream removed = drain(*manager->uninstall(ToolID::qpdf));
    ASSERT_TRUE(removed.completion.has_value());
    EXPECT_FALSE(exists(sandbox.prefix() + "/Cellar/qpdf"));
    EXPECT_FALSE(manager->operationActive());
}

TEST(FormulaOperations, SecondOperationIsRefusedWhileOneRunsAndStatusStaysReadable) {
    const BrewSandbox sandbox(formulaeOf({ToolID::qpdf}));
    // The newer stable version gives upgrade something to do, and the hang keeps brew running
    // until the stream is dropped.
    sandbox.setControl({{"stable", QJsonObject{{"qpdf", "12.0.0"}}}, {"hang", QJsonArray{"upgrade"}}});
    auto manager = detectedManager(sandbox);

    auto upgrade = manager->upgrade(ToolID::qpdf);
    // Waiting for the first event makes sure brew has really started before a second operation is
    // tried.
    ASSERT_TRUE(waitForEvent(*upgrade)) << "the upgrade never started";
    EXPECT_TRUE(manager->operationActive());

    const DrainedStream refused = drain(*manager->install(ToolID::ffmpeg));
    EXPECT_TRUE(refused.events.isEmpty());
    ASSERT_FALSE(refused.completion.has_value());
    EXPECT_TRUE(refused.completion.error().is<HomebrewError::OperationAlreadyRunning>());
    // Refusing the second operation must leave the first one untouched.
    EXPECT_FALSE(upgrade->isFinished());

    // The manager holds no lock while brew runs: status and dependents queries still answer.
    const auto statuses = manager->refreshToolStatuses({ToolID::qpdf});
    ASSERT_TRUE(statuses);
    // The hung upgrade has replaced nothing yet, so qpdf still counts as outdated.
    EXPECT_EQ(statuses->at(ToolID::qpdf).state, ManagedToolState::updateAvailable);
    EXPECT_EQ(manager->installedDependents(ToolID::qpdf), QStringList());

    sandbox.setControl({});
    // Dropping the stream ends the operation before reset returns: the flag is checked next
    // without any waiting, and the install that follows must not be refused.
    upgrade.reset();
    EXPECT_FALSE(manager->operationActive());
    const DrainedStream next = drain(*manager->install(ToolID::oxiPng));
    EXPECT_TRUE(next.completion.has_value());
}

TEST(FormulaOperations, StoppingAnInstallEndsBrewAndItsChildren) {
    const BrewSandbox sandbox;
    sandbox.setControl({{"hang", QJsonArray{"install"}}});
    auto manager = detectedManager(sandbox);

    auto install = manager->install(ToolID::jpegXL);
    ASSERT_TRUE(waitForEvent(*install));
    // brew's first output may arrive before its child has been recorded, so the child is polled
    // for.
    ASSERT_TRUE(eventually([&] { return !sandbox.childProcesses().empty(); })) << "no child was started";
    const int brewPid = sandbox.runs().value(0).value("pid").toInt();
    const int childPid = sandbox.childProcesses().front();
    // Both processes must be seen alive first, or finding them gone later would say nothing about
    // the cancel.
    ASSERT_TRUE(processIsAlive(brewPid));
    ASSERT_TRUE(processIsAlive(childPid));

    install->cancel();
    // By the time completion returns, brew itself must have ended; its pid is checked below
    // without polling.
    const auto completion = install->completion();

    ASSERT_FALSE(completion.has_value());
    const auto* failed = completion.error().as<HomebrewError::CommandFailed>();
    ASSERT_NE(failed, nullptr);
    // A brew ended by a signal reports the signal number as its status, here the one sent by
    // cancel.
    EXPECT_EQ(failed->status, SIGTERM);
    EXPECT_FALSE(processIsAlive(brewPid));
    // The child is polled because it may disappear slightly later than brew.
    EXPECT_TRUE(eventually([&] { return !processIsAlive(childPid); })) << "the child outlived brew";
    EXPECT_FALSE(manager->operationActive());
    EXPECT_FALSE(exists(sandbox.prefix() + "/Cellar/jpeg-xl"));

    // A consumer that simply drops its stream stops the install the same way.
    auto dropped = manager->install(ToolID::jpegXL);
    ASSERT_TRUE(waitForEvent(*dropped));
    dropped.reset();
    EXPECT_FALSE(manager->operationActive());
    for (int pid : sandbox.childProcesses()) {
        SCOPED_TRACE(testing::Message() << "pid " << pid);
        EXPECT_TRUE(eventually([&] { return !processIsAlive(pid); }));
    }
}

TEST(FormulaOperations, OfTwoStartedTogetherExactlyOneRuns) {
    const BrewSandbox sandbox(formulaeOf({ToolID::qpdf}));
    // Both commands hang, so neither can finish by completing its work. A finished stream can only
    // be the refused one.
    sandbox.setControl(
        {{"stable", QJsonObject{{"qpdf", "12.0.0"}}}, {"hang", QJsonArray{"install", "upgrade"}}});
    auto manager = detectedManager(sandbox);

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        auto first = manager->install(ToolID::ffmpeg);
        auto second = manager->upgrade(ToolID::qpdf);
        // Which of the two gets in first is left open; the test only needs one of them to finish.
        ASSERT_TRUE(eventually([&] { return first->isFinished() || second->isFinished(); }));
        // These are references to the stream pointers, so running.reset() below destroys the
        // original stream. Choosing again on the second line is stable because the winner keeps
        // hanging.
        auto& refused = first->isFinished() ? first : second;
        auto& running = first->isFinished() ? second : first;
        ASSERT_FALSE(refused->completion().has_value());
        EXPECT_TRUE(refused->completion().error().is<HomebrewError::OperationAlreadyRunning>());
        EXPECT_TRUE(waitForEvent(*running).has_value());
        EXPECT_FALSE(running->isFinished());
        // Frees the manager for the next round; otherwise both new operations would be refused.
        running.reset();
        EXPECT_FALSE(manager->operationActive());
    }
}

TEST(FormulaOperations, AFormulaBrewNoLongerKnowsFailsAsBrewReportsIt) {
    const BrewSandbox sandbox(formulaeOf({ToolID::qpdf}));
    sandbox.setControl({{"unknown", QJsonArray{"gifski"}}});
    auto manager = detectedManager(sandbox);

    const auto statuses = manager->refreshToolStatuses({ToolID::qpdf, ToolID::gifski});
    ASSERT_FALSE(statuses);
    // Both formulae go into one brew info call, so a single unknown name fails the whole refresh,
    // including qpdf. The expected command lists gifski first although the request named qpdf
    // first, so the caller's order is not kept.
    EXPECT_EQ(statuses.error(), HomebrewError(HomebrewError::CommandFailed{
                                    "brew info --json=v2 gifski qpdf", 1,
                                    "Error: No available formula with the name \"gifski\".\n"}));

    // The install is not stopped beforehand by the failed status: brew runs and its own error text
    // comes back.
    const DrainedStream install = drain(*manager->install(ToolID::gifski));
    ASSERT_FALSE(install.completion.has_value());
    const auto* failed = install.completion.error().as<HomebrewError::CommandFailed>();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->status, 1);
    EXPECT_TRUE(failed->stderrText.contains("Error: No formulae or casks found for gifski."));
    EXPECT_FALSE(exists(sandbox.prefix() + "/Cellar/gifski"));
}
