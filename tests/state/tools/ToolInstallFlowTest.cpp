/*
 * Runs the flow that installs a list of missing tools against a sandboxed brew and compares three
 * results: the phases the flow announces, the brew commands the sandbox recorded and the value
 * handed to the end callback. That value is false when the list was worked through, true when a
 * stop ended it, and empty when an install failed or was refused. The brew tests go through
 * FlowOver, which ties a ToolState, a flow and their records together, while the first two tests
 * check texts alone. Where a test has to act during an install, it tells the sandbox beforehand to
 * hold or hang that command.
 */
#include "state/tools/ToolInstallFlow.h"

#include "ToolTesting.h"
#include "state/diagnostics/DiagnosticsLog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quorvelle {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace that
// encloses ToolInstallFlow. Inside the test namespace it would not be found, and a failed
// comparison would print raw bytes instead of the phase.
inline void PrintTo(const ToolInstallFlow::Phase& phase, std::ostream* stream) {
    *stream << "phase " << static_cast<int>(phase.kind) << " " << toRaw(phase.tool).toStdString() << " "
            << phase.position << "/" << phase.count << " " << phase.message.toStdString();
}
} // namespace quorvelle

namespace quorvelle::test {
namespace {

using Phase = ToolInstallFlow::Phase;

// The wording depends on how many tools there are: one gives "a free tool" and "it", several give
// "free tools" and "them", and from three on the list has a comma before "and". With no step names
// the sentence begins "Your steps use".
TEST(ToolInstallRequest, TextsOfTheInstallAndRunSheet) {
    const struct {
        // Filled by position: the tools, the names of the steps that need them, and the number of
        // files with warnings.
        ToolInstallRequest request;
        QString toolList, explanation;
        // Empty for a count of 0, so that no warning is shown at all instead of one about "0
        // files".
        std::optional<QString> warning;
    } rows[] = {
        {{{ToolID::imageMagick}, {"Resize"}, 0},
         "ImageMagick",
         "Resize uses ImageMagick, a free tool. Homebrew will download it and the other tools it depends on. "
         "Your files are not touched until it is ready.",
         std::nullopt},
        {{{ToolID::imageMagick, ToolID::ffmpeg}, {}, 1},
         "ImageMagick and FFmpeg",
         "Your steps use ImageMagick and FFmpeg, free tools. Homebrew will download them and the other tools "
         "they depend on. Your files are not touched until they are ready.",
         "1 file has a warning. Check the list before you run."},
        {{{ToolID::mozJPEG, ToolID::exifTool, ToolID::gifski}, {"Resize", "Convert Video"}, 3},
         "MozJPEG, ExifTool, and gifski",
         "Resize and Convert Video use MozJPEG, ExifTool, and gifski, free tools. Homebrew will download "
         "them "
         "and the other tools they depend on. Your files are not touched until they are ready.",
         "3 files have warnings. Check the list before you run."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.toolList.toStdString());
        EXPECT_EQ(row.request.toolListText(), row.toolList);
        EXPECT_EQ(row.request.explanation(), row.explanation);
        EXPECT_EQ(row.request.warningText(), row.warning);
    }
}

// An activity is dropped if it is "installing" plus the tool's own name, in upper or lower case
// and spelled either for display ("JPEG XL") or as the formula ("jpeg-xl"). Another verb, as in
// "downloading ffmpeg", or another package, as in "installing lame" for FFmpeg, is news and is
// kept as brew worded it.
TEST(ToolInstallFlow, ActivityDetailOnlyWhenItSaysMoreThanTheToolsName) {
    const struct {
        std::optional<QString> activity;
        ToolID tool;
        std::optional<QString> detail;
    } rows[] = {
        {std::nullopt, ToolID::imageMagick, std::nullopt},
        {"Installing ImageMagick", ToolID::imageMagick, std::nullopt},
        {"installing imagemagick", ToolID::imageMagick, std::nullopt},
        {"INSTALLING JPEG XL", ToolID::jpegXL, std::nullopt},
        {"installing jpeg-xl", ToolID::jpegXL, std::nullopt},
        {"downloading libpng", ToolID::imageMagick, "downloading libpng"},
        {"installing lame", ToolID::ffmpeg, "installing lame"},
        {"downloading ffmpeg", ToolID::ffmpeg, "downloading ffmpeg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.activity.value_or("none").toStdString());
        EXPECT_EQ(ToolInstallFlow::activityDetail(row.activity, row.tool), row.detail);
    }
}

// Member order matters here: state is given a pointer to diagnostics, so diagnostics is declared
// first and is destroyed after it. The flow comes after the state it works on and is destroyed
// before it.
struct FlowOver {
    explicit FlowOver(const BrewSandbox& sandbox) : state(managerOver(sandbox)) {
        state.setDiagnostics(&diagnostics);
        // The flow tells missing tools from installed ones by the statuses, so they are read
        // before the first install. This is EXPECT because GoogleTest's fatal assertions can't be
        // used in a constructor.
        EXPECT_TRUE(refreshed(state));
        // The phase is copied at each signal, which makes the list a history that also shows
        // repeated or superfluous announcements.
        QObject::connect(&flow, &ToolInstallFlow::phaseChanged, [this] { phases.append(flow.phase()); });
        // The refresh above ran brew too. Forgetting those runs lets a test read the recorded
        // commands as the flow's own doing.
        sandbox.clearRuns();
    }

    // Starts the install; `result` is set when it ends.
    void install(std::vector<ToolID> tools) {
        // Reset before the call, not after it: with nothing to install the callback runs inside
        // installTools, and a later reset would wipe out its answer.
        ended = false;
        flow.installTools(std::move(tools), state, [this](std::optional<bool> stopped) {
            result = stopped;
            ended = true;
        });
    }

    DiagnosticsLog diagnostics{freshDefaults()};
    ToolState state;
    ToolInstallFlow flow;
    QList<Phase> phases;
    bool ended = false;
    // Empty both before the first end and after a failure, so tests wait for `ended` and read this
    // afterwards.
    std::optional<bool> result;
};

// Keeps the order in which brew was called and leaves out its other commands, such as those that
// read statuses. For a run without arguments value(0) is an empty string, so the run is skipped.
QList<QStringList> installCommands(const BrewSandbox& sandbox) {
    QList<QStringList> result;
    for (const QStringList& arguments : sandbox.argumentLists())
        if (arguments.value(0) == "install")
            result.append(arguments);
    return result;
}

// ImageMagick is there already, so the first announced phase is 2 of 3: positions count the tools
// asked for, not the missing ones, and a tool that is skipped gets no phase.
TEST(ToolInstallFlow, InstallsTheMissingToolsInOrder) {
    const BrewSandbox sandbox({"imagemagick"});
    FlowOver over(sandbox);

    over.install({ToolID::imageMagick, ToolID::oxiPng, ToolID::qpdf});
    ASSERT_EVENTUALLY(over.ended);

    // An empty optional does not equal false, so this also rules out a failure.
    EXPECT_EQ(over.result, false);
    EXPECT_EQ(over.phases, (QList<Phase>{Phase::installing(ToolID::oxiPng, 2, 3),
                                         Phase::installing(ToolID::qpdf, 3, 3), Phase::idle()}));
    EXPECT_EQ(installCommands(sandbox),
              (QList<QStringList>{{"install", "--formula", "oxipng"}, {"install", "--formula", "qpdf"}}));
    EXPECT_TRUE(over.state.isInstalled(ToolID::oxiPng));
    EXPECT_TRUE(over.state.isInstalled(ToolID::qpdf));
    EXPECT_FALSE(over.flow.isStopping());
}

TEST(ToolInstallFlow, NothingToInstallEndsAtOnce) {
    const struct {
        const char* name;
        std::vector<ToolID> tools;
    } rows[] = {
        {"no tools", {}},
        {"ready and outdated tools", {ToolID::qpdf, ToolID::oxiPng}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrewSandbox sandbox({"qpdf", "oxipng"});
        // A newer stable version makes the installed qpdf outdated. That still counts as
        // installed, so the flow must not upgrade it.
        sandbox.setControl({{"stable", QJsonObject{{"qpdf", "12.0.0"}}}});
        FlowOver over(sandbox);

        over.install(row.tools);

        // Checked without running the event loop, since the callback has to come before
        // installTools returns.
        EXPECT_TRUE(over.ended) << "no brew command to wait for";
        EXPECT_EQ(over.result, false);
        EXPECT_TRUE(over.phases.isEmpty());
        EXPECT_EQ(over.flow.phase(), Phase::idle());
        EXPECT_TRUE(sandbox.argumentLists().isEmpty());
    }
}

// Stop never interrupts brew: the tool under way finishes, or fails and says so, and no further tool
// is started.
TEST(ToolInstallFlow, StopLetsTheInstallUnderWayFinishAndStartsNoFurtherTool) {
    // The message quotes brew's error output as it came, with its line break at the end.
    const QString failure = "Homebrew reported an error (status 1). Error: jpeg-xl: Failed to download\n";
    const struct {
        const char* name;
        QString heldFormula; // Stop is pressed while its install runs
        QJsonObject respond;
        // Empty in the last row: when the install under way fails, the failure counts for more
        // than the stop that was asked for.
        std::optional<bool> result;
        Phase phase;
        // The formulae brew was asked to install, whether or not it succeeded, so the failing
        // jpeg-xl is listed too.
        QStringList installedFormulae;
        bool jpegXLInstalled, oxiPngInstalled;
        // A stop leaves no diagnostics event; a failed brew leaves one.
        qsizetype failuresRecorded;
    } rows[] = {
        {"during the first of two", "jpeg-xl", {}, true, Phase::idle(), {"jpeg-xl"}, true, false, 0},
        {"during the last", "oxipng", {}, true, Phase::idle(), {"jpeg-xl", "oxipng"}, true, true, 0},
        {"during an install that fails",
         "jpeg-xl",
         {{"install --formula jpeg-xl",
           QJsonObject{{"stderr", "Error: jpeg-xl: Failed to download\n"}, {"status", 1}}}},
         std::nullopt,
         Phase::failed(ToolID::jpegXL, failure),
         {"jpeg-xl"},
         false,
         false,
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrewSandbox sandbox;
        // The hold names the whole command, so when oxipng is held the install of jpeg-xl before
        // it still runs through.
        sandbox.setControl(
            {{"hold", QJsonArray{"install --formula " + row.heldFormula}}, {"respond", row.respond}});
        FlowOver over(sandbox);
        const QStringList held{"install", "--formula", row.heldFormula};

        over.install({ToolID::jpegXL, ToolID::oxiPng});
        // Stop must meet a running brew. Without this wait it could come before the held command
        // starts, or in the second row while jpeg-xl is still being installed.
        ASSERT_EVENTUALLY(installCommands(sandbox).contains(held));
        over.flow.stop();
        EXPECT_TRUE(over.flow.isStopping());
        QTest::qWait(100); // time enough for a wrongly stopped brew to have ended
        EXPECT_FALSE(over.ended);
        EXPECT_TRUE(over.state.isOperationActive());
        EXPECT_TRUE(over.flow.phase().isInstalling());

        sandbox.releaseHeld();
        ASSERT_EVENTUALLY(over.ended);
        EXPECT_EQ(over.result, row.result);
        EXPECT_EQ(over.flow.phase(), row.phase);
        EXPECT_FALSE(over.flow.isStopping());
        QList<QStringList> expectedInstalls;
        for (const QString& formula : row.installedFormulae)
            expectedInstalls.append({"install", "--formula", formula});
        EXPECT_EQ(installCommands(sandbox), expectedInstalls);
        EXPECT_EQ(over.state.isInstalled(ToolID::jpegXL), row.jpegXLInstalled);
        EXPECT_EQ(over.state.isInstalled(ToolID::oxiPng), row.oxiPngInstalled);
        EXPECT_FALSE(over.state.isOperationActive());
        EXPECT_EQ(over.diagnostics.events().size(), row.failuresRecorded);
    }
}

TEST(ToolInstallFlow, ASecondInstallWhileOneRunsIsRefusedAndStopOutsideAnInstallDoesNothing) {
    const BrewSandbox sandbox;
    sandbox.setControl({{"hold", QJsonArray{"install"}}});
    FlowOver over(sandbox);

    over.install({ToolID::jpegXL, ToolID::oxiPng});
    // The first phase is set before installTools returns, so no wait is needed.
    ASSERT_EQ(over.flow.phase(), Phase::installing(ToolID::jpegXL, 1, 2));

    // A second install while one runs is refused at once and disturbs nothing.
    std::optional<std::optional<bool>> second;
    // The outer optional tells whether the callback came, the inner one is its value. A plain
    // optional could not tell a refusal from a callback that never ran.
    over.flow.installTools({ToolID::qpdf}, over.state,
                           [&](std::optional<bool> stopped) { second = stopped; });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, std::nullopt);
    EXPECT_EQ(over.flow.phase(), Phase::installing(ToolID::jpegXL, 1, 2));
    sandbox.releaseHeld();
    ASSERT_EVENTUALLY(over.ended);
    EXPECT_EQ(over.result, false);
    // qpdf is missing from the list, so the refused request was not queued for later either.
    EXPECT_EQ(installCommands(sandbox),
              (QList<QStringList>{{"install", "--formula", "jpeg-xl"}, {"install", "--formula", "oxipng"}}));

    // Stop outside an install does nothing; the next install works.
    over.flow.stop();
    // A flag left set here would end the next install as stopped instead of with false.
    EXPECT_FALSE(over.flow.isStopping());
    over.install({ToolID::qpdf});
    ASSERT_EVENTUALLY(over.ended);
    EXPECT_EQ(over.result, false);
    EXPECT_TRUE(over.state.isInstalled(ToolID::qpdf));
}

// Tools installed before the failure stay installed, and those after it are not started: oxipng is
// kept, qpdf fails and gifski is never asked of brew.
TEST(ToolInstallFlow, AToolStillMissingAfterItsInstallFailsTheFlowThere) {
    const BrewSandbox sandbox;
    sandbox.setControl({{"respond", QJsonObject{{"install --formula qpdf",
                                                 QJsonObject{{"stderr", "Error: qpdf: Failed to download\n"},
                                                             {"status", 1}}}}}});
    FlowOver over(sandbox);

    over.install({ToolID::oxiPng, ToolID::qpdf, ToolID::gifski});
    ASSERT_EVENTUALLY(over.ended);

    const QString message = "Homebrew reported an error (status 1). Error: qpdf: Failed to download\n";
    EXPECT_EQ(over.result, std::nullopt);
    EXPECT_EQ(over.flow.phase(), Phase::failed(ToolID::qpdf, message));
    // No idle phase follows the failure, so it stays in view until clearFailure is called.
    EXPECT_EQ(over.phases,
              (QList<Phase>{Phase::installing(ToolID::oxiPng, 1, 3), Phase::installing(ToolID::qpdf, 2, 3),
                            Phase::failed(ToolID::qpdf, message)}));
    EXPECT_EQ(installCommands(sandbox),
              (QList<QStringList>{{"install", "--formula", "oxipng"}, {"install", "--formula", "qpdf"}}));
    EXPECT_TRUE(over.state.isInstalled(ToolID::oxiPng));
    EXPECT_FALSE(over.flow.isStopping());

    // Asking again clears the failure.
    over.flow.clearFailure();
    EXPECT_EQ(over.flow.phase(), Phase::idle());
}

TEST(ToolInstallFlow, AnOperationTheToolSetupRunsIsNeitherTheFlowsInstallNorItsToStop) {
    const BrewSandbox sandbox;
    // This install has to outlast the whole test, so it hangs until stopOperation ends it.
    sandbox.setControl({{"hang", QJsonArray{"install"}}});
    FlowOver over(sandbox);
    bool setupDone = false;
    // Started on the state directly, so the operation does not belong to the flow.
    ASSERT_TRUE(over.state.install(ToolID::ffmpeg, [&] { setupDone = true; }));
    ASSERT_EVENTUALLY(!sandbox.childProcesses().empty());

    // The tool state ignores the flow's install while busy: the tool is still missing afterwards.
    over.install({ToolID::oxiPng});
    ASSERT_EVENTUALLY(over.ended);
    // The flow's own install never reached brew, so there is no error output to quote and the
    // message is a general one.
    EXPECT_EQ(over.result, std::nullopt);
    EXPECT_EQ(over.flow.phase(), Phase::failed(ToolID::oxiPng, "Homebrew didn't finish the install."));

    // Stop asked before it learns so changes neither: the tool is still missing, which is a failure,
    // and the other operation goes on.
    over.install({ToolID::oxiPng});
    over.flow.stop();
    ASSERT_EVENTUALLY(over.ended);
    EXPECT_EQ(over.result, std::nullopt);
    EXPECT_EQ(over.flow.phase(), Phase::failed(ToolID::oxiPng, "Homebrew didn't finish the install."));
    ASSERT_TRUE(refreshed(over.state)); // time enough for a wrongly stopped brew to have ended
    EXPECT_TRUE(over.state.isOperationActive());
    EXPECT_FALSE(setupDone);
    EXPECT_TRUE(processIsAlive(sandbox.childProcesses().front()));

    // The done callback writes to a local variable, so the operation is ended and waited for
    // before the test returns.
    over.state.stopOperation();
    EXPECT_EVENTUALLY(setupDone);
}

} // namespace
} // namespace quorvelle::test
