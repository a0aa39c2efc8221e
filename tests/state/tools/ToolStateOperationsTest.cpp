/*
 * Runs installs, updates and removals directly on a ToolState over a sandboxed brew, and checks
 * what each leaves in the operation log, the display states, the last error and the diagnostics.
 * Most tests read the statuses first, start an operation and wait for its done callback, which
 * tells that it ended but not how. While an operation runs, and after a failure or a blocked
 * removal, an override stands in for the display state derived from the statuses; success or a
 * later refresh removes it. The log grows over the life of a state, so tests look at its end or
 * count from a remembered position. The last two tests cover how text is cut into log lines.
 */
#include "ToolTesting.h"
#include "execution/diagnostics/DiagnosticRedaction.h"
#include "execution/process/ToolCatalog.h"
#include "state/diagnostics/DiagnosticsLog.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

// Makes the sandbox's brew give a fixed answer to a command. The first word is enough as a key:
// "install" also answers "install --formula gifski".
QJsonObject respond(const char* command, const QJsonObject& answer) {
    return {{"respond", QJsonObject{{command, answer}}}};
}

// Lets a table row or a loop choose the operation by value. The result is false if the state
// refused to start it; `done` is called in that case too.
bool start(ToolState& state, ToolOperation operation, ToolID tool, ToolState::Done done) {
    switch (operation) {
    case ToolOperation::install:
        return state.install(tool, std::move(done));
    case ToolOperation::update:
        return state.update(tool, std::move(done));
    case ToolOperation::remove:
        return state.remove(tool, std::move(done));
    }
    // The switch has no default, so a compiler can warn when an operation is added. This line
    // covers a value outside the three cases.
    return false;
}

// Drops what start returns, because done also comes after a failure or a refusal. True therefore
// means that the operation ended, and callers read the outcome from the state.
bool operationEnds(ToolState& state, ToolOperation operation, ToolID tool) {
    return finishes([&](ToolState::Done done) { start(state, operation, tool, std::move(done)); });
}

// The lines the operation added, from its start line on.
QStringList linesFrom(const ToolState& state, qsizetype first) {
    return state.operationLog().mid(first);
}

TEST(ToolStateOperations, InstallUpdateAndRemoveLogBrewAndEndWithFreshStatuses) {
    // The install row expects magickCapabilities to be filled in at the end, so the test depends
    // on a magick to probe.
    QUORVELLE_REQUIRE_TOOL("magick");
    const struct {
        const char* name;
        ToolOperation operation;
        QStringList installedBefore;
        QJsonObject control;
        ToolID tool;
        // Set as soon as the operation starts and checked before the event loop runs again.
        ToolDisplayState whileRunning;
        QString startLine, brewLine, endLine;
        QStringList command;                 // the formula operation's brew arguments
        // Empty for the removal, where brew's output must not yield any activity at all.
        std::optional<QString> someActivity; // the last one brew's output names
        ToolDisplayState after;
    } rows[] = {
        {"install",
         ToolOperation::install,
         {},
         {},
         ToolID::imageMagick,
         ToolDisplayState::installing(),
         "Install ImageMagick:",
         "==> Pouring imagemagick--7.1.1-43.x86_64_linux.bottle.tar.gz",
         "\u2713 Install finished",
         {"install", "--formula", "imagemagick"},
         "installing imagemagick",
         ToolDisplayState::ready()},
        {"update",
         ToolOperation::update,
         {"qpdf"},
         {{"stable", QJsonObject{{"qpdf", "12.0.0"}}}},
         ToolID::qpdf,
         ToolDisplayState::updating(),
         "Update qpdf:",
         "qpdf 11.9.1 -> 12.0.0",
         "\u2713 Update finished",
         {"upgrade", "--formula", "qpdf"},
         "installing qpdf",
         ToolDisplayState::ready()},
        {"remove",
         ToolOperation::remove,
         {"oxipng"},
         {},
         ToolID::oxiPng,
         ToolDisplayState::removing(),
         "Remove oxipng:",
         "Uninstalling",
         "\u2713 Remove finished",
         {"uninstall", "--formula", "oxipng"},
         std::nullopt,
         ToolDisplayState::notInstalled()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrewSandbox sandbox(row.installedBefore);
        sandbox.setControl(row.control);
        ToolState state(managerOver(sandbox));
        ASSERT_TRUE(refreshed(state));
        // The log may already hold lines, so the operation's own are counted from here.
        const qsizetype first = state.operationLog().size();
        QSignalSpy active(&state, &ToolState::isOperationActiveChanged);
        QStringList activities;
        // The activity is empty again once the operation has ended, so the handler has to test it
        // before reading it.
        QObject::connect(&state, &ToolState::latestActivityChanged, [&] {
            if (state.latestActivity())
                activities.append(*state.latestActivity());
        });

        bool done = false;
        EXPECT_TRUE(start(state, row.operation, row.tool, [&] { done = true; }));
        EXPECT_TRUE(state.isOperationActive());
        EXPECT_EQ(state.displayState(row.tool), row.whileRunning);
        // value() gives an empty string if the line is missing, so the check fails instead of
        // reading past the end.
        EXPECT_EQ(state.operationLog().value(first), row.startLine);
        ASSERT_EVENTUALLY(done);

        const QStringList lines = linesFrom(state, first);
        EXPECT_EQ(lines.value(0), row.startLine);
        // Brew writes other lines around this one, so it is looked for anywhere in the output and
        // as part of a line.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.contains(row.brewLine);
        })) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.last(), row.endLine);
        EXPECT_TRUE(sandbox.argumentLists().contains(row.command));

        EXPECT_FALSE(state.isOperationActive());
        // One change to busy and one back. A higher count would mean that the state looked idle
        // for a moment in between.
        EXPECT_EQ(active.count(), 2);
        EXPECT_FALSE(state.latestActivity());
        EXPECT_FALSE(state.lastOperationError());
        // With no override left, the display state checked next can't be a remnant of the
        // operation.
        EXPECT_TRUE(state.displayStates().empty());
        EXPECT_EQ(state.displayState(row.tool), row.after) << "derived from the statuses read afterwards";
        EXPECT_EQ(state.isInstalled(row.tool), row.after == ToolDisplayState::ready());
        if (row.someActivity)
            EXPECT_TRUE(activities.contains(*row.someActivity)) << activities.join(", ").toStdString();
        else
            EXPECT_TRUE(activities.isEmpty()) << activities.join(", ").toStdString();
        // The capability probe runs again after ImageMagick changes.
        EXPECT_EQ(state.magickCapabilities().has_value(), row.tool == ToolID::imageMagick);
    }
}

TEST(ToolStateOperations, ASecondOperationIsIgnoredAndStopEndsBrewWithoutAFailure) {
    const BrewSandbox sandbox;
    sandbox.setControl({{"hang", QJsonArray{"install"}}});
    DiagnosticsLog diagnostics(freshDefaults());
    ToolState state(managerOver(sandbox));
    state.setDiagnostics(&diagnostics);
    ASSERT_TRUE(refreshed(state));

    bool firstDone = false;
    state.install(ToolID::jpegXL, [&] { firstDone = true; });
    // Stopping has to reach brew's child process as well, so the test waits until there is one.
    ASSERT_EVENTUALLY(!sandbox.childProcesses().empty());
    // Kept in a local so that begin, end and the iterator found all belong to the same container.
    const auto runs = sandbox.runs();
    // The refresh has run brew as well, so the install is searched for by its first argument
    // instead of taken by position.
    const auto install = std::find_if(runs.begin(), runs.end(), [](const QJsonObject& run) {
        return run.value("argv").toArray().first().toString() == "install";
    });
    ASSERT_NE(install, runs.end());
    const int brewPid = install->value("pid").toInt();
    const int childPid = sandbox.childProcesses().front();

    const QStringList logBefore = state.operationLog();
    QSignalSpy displayStates(&state, &ToolState::displayStatesChanged);
    // Each kind is refused while the install hangs, yet its done callback still comes, so a caller
    // waiting for it does not get stuck. Waiting for the callback also keeps it from writing to
    // ignoredDone after the variable is gone.
    for (ToolOperation operation : {ToolOperation::install, ToolOperation::update, ToolOperation::remove}) {
        bool ignoredDone = false;
        EXPECT_FALSE(start(state, operation, ToolID::ffmpeg, [&] { ignoredDone = true; }));
        EXPECT_EVENTUALLY(ignoredDone);
    }
    EXPECT_EQ(state.operationLog(), logBefore);
    // No signal at all: a refused operation must not set the tool to busy and back again.
    EXPECT_EQ(displayStates.count(), 0);
    EXPECT_EQ(state.displayState(ToolID::ffmpeg), ToolDisplayState::notInstalled());
    EXPECT_EQ(state.displayState(ToolID::jpegXL), ToolDisplayState::installing());
    EXPECT_FALSE(firstDone);

    state.stopOperation();
    ASSERT_EVENTUALLY(firstDone);
    // Brew itself must be gone by the time done is called, while its child may take a little
    // longer and is waited for.
    EXPECT_FALSE(processIsAlive(brewPid));
    EXPECT_EVENTUALLY(!processIsAlive(childPid));
    EXPECT_EQ(state.operationLog().last(), "\u2717 Install stopped");
    EXPECT_FALSE(state.lastOperationError());
    EXPECT_TRUE(diagnostics.events().isEmpty());
    EXPECT_EQ(state.displayState(ToolID::jpegXL), ToolDisplayState::notInstalled());
    EXPECT_FALSE(state.isOperationActive());

    // Nothing stays busy: the next operation runs.
    sandbox.setControl({});
    ASSERT_TRUE(operationEnds(state, ToolOperation::install, ToolID::jpegXL));
    EXPECT_EQ(state.displayState(ToolID::jpegXL), ToolDisplayState::ready());
}

// Brew's answer about dependents decides, and its order is kept: "imagemagick\ngifski\n" becomes
// "imagemagick, gifski" in the error and in the log. In the second row gifski is not installed in
// the sandbox, but the answer is taken as given.
TEST(ToolStateOperations, RemovalBlockedByDependentsIsRefusedWithoutADiagnosticsEvent) {
    const struct {
        const char* name;
        QJsonObject control;
        QStringList dependents;
    } rows[] = {
        {"as brew lists them", {}, {"imagemagick"}},
        {"two of them", respond("uses", {{"stdout", "imagemagick\ngifski\n"}}), {"imagemagick", "gifski"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrewSandbox sandbox({"imagemagick"}); // which needs jpeg-xl
        sandbox.setControl(row.control);
        DiagnosticsLog diagnostics(freshDefaults());
        ToolState state(managerOver(sandbox));
        state.setDiagnostics(&diagnostics);
        ASSERT_TRUE(refreshed(state));

        // True although nothing is removed, since a refused removal also ends.
        ASSERT_TRUE(operationEnds(state, ToolOperation::remove, ToolID::jpegXL));

        const QString names = row.dependents.join(", ");
        EXPECT_EQ(state.displayState(ToolID::jpegXL), ToolDisplayState::removalBlocked(row.dependents));
        EXPECT_EQ(state.lastOperationError(), "Removal is blocked: " + names + " still depend(s) on it.");
        EXPECT_EQ(state.operationLog().last(), "\u2717 Removal blocked by installed dependents: " + names);
        EXPECT_TRUE(diagnostics.events().isEmpty());
        EXPECT_TRUE(state.isInstalled(ToolID::jpegXL));
        // The removal is refused before brew is asked to uninstall, not after brew has declined.
        EXPECT_FALSE(sandbox.argumentLists().contains(QStringList{"uninstall", "--formula", "jpeg-xl"}));
    }
}

TEST(ToolStateOperations, AFailureBecomesOneSentenceAndADiagnosticsEvent) {
    // Longer than the 300 characters a message quotes. The two error lines take 120 with their
    // line breaks, so the quote keeps both and 180 of the 500 x's.
    const QString longError =
        "Error: gifski: Failed to download resource\n"
        "Error: Permission denied @ rb_sysopen - /home/linuxbrew/.cache/gifski.tar.gz\n" +
        QString(500, u'x');
    const struct {
        const char* name;
        bool homebrewFound;
        QJsonObject control;
        QString message;
    } rows[] = {
        {"brew fails", true, respond("install", {{"stderr", longError}, {"status", 1}}),
         "Homebrew reported an error (status 1). " + longError.left(300)},
        {"brew fails silently", true, respond("install", {{"status", 1}}),
         "Homebrew reported an error (status 1). "},
        {"no Homebrew in the manager", false, {}, "Homebrew isn't available."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrewSandbox sandbox;
        sandbox.setControl(row.control);
        DiagnosticsLog diagnostics(freshDefaults());
        ToolState state(managerOver(sandbox));
        state.setDiagnostics(&diagnostics);
        // A refresh would let the manager find the sandbox's brew, so the row about a missing
        // Homebrew does without it.
        if (row.homebrewFound) {
            ASSERT_TRUE(refreshed(state));
        }

        ASSERT_TRUE(operationEnds(state, ToolOperation::install, ToolID::gifski));

        EXPECT_EQ(state.displayState(ToolID::gifski), ToolDisplayState::failed(row.message));
        EXPECT_EQ(state.lastOperationError(), row.message);
        // A message of several lines (brew's error output) takes as many log lines.
        const QStringList failureLines =
            ("\u2717 Install failed: " + row.message).split(u'\n', Qt::SkipEmptyParts);
        // The long error takes three log lines: the first starts with the cross and "Install
        // failed:", the second is the permission error and the third is the x's. Only the end of
        // the log is compared, as brew's own output comes before it.
        EXPECT_EQ(state.operationLog().mid(state.operationLog().size() - failureLines.size()), failureLines);
        EXPECT_FALSE(state.isOperationActive());
        // Fatal on purpose: first() must not be called on an empty list.
        ASSERT_EQ(diagnostics.events().size(), 1);
        const DiagnosticEvent& event = diagnostics.events().first();
        EXPECT_EQ(event.subsystem, "Homebrew");
        EXPECT_EQ(event.category, "OperationFailed");
        // The event gets the redacted text, while the log and the display state keep the full one.
        // Both sides use the same function, so this checks that redaction is applied, not what it
        // removes.
        EXPECT_EQ(event.message, redactForDiagnostics("Install failed: " + row.message));
        EXPECT_EQ(event.tool, "gifski");
        // Brew's status is found in the message text; the event's own field stays empty even when
        // brew ended with status 1.
        EXPECT_FALSE(event.exitStatus);
        EXPECT_FALSE(event.durationSeconds);
    }
}

TEST(ToolStateOperations, ARefreshKeepsOverridesWhileAnOperationRunsAndClearsThemOtherwise) {
    const BrewSandbox sandbox;
    sandbox.setControl(respond("install", {{"status", 1}}));
    ToolState state(managerOver(sandbox));
    ASSERT_TRUE(refreshed(state));
    ASSERT_TRUE(operationEnds(state, ToolOperation::install, ToolID::gifski));
    // Copied now, to show later that a refresh during another tool's operation leaves this failure
    // as it was.
    const ToolDisplayState failed = state.displayState(ToolID::gifski);
    ASSERT_EQ(failed.kind, ToolDisplayState::Kind::failed);

    // The second install hangs, so the next refresh is sure to fall within a running operation.
    sandbox.setControl({{"hang", QJsonArray{"install"}}});
    bool done = false;
    state.install(ToolID::jpegXL, [&] { done = true; });
    ASSERT_EVENTUALLY(!sandbox.childProcesses().empty());
    ASSERT_TRUE(refreshed(state));
    EXPECT_EQ(state.displayState(ToolID::jpegXL), ToolDisplayState::installing());
    // The running operation protects all overrides, not just that of its own tool.
    EXPECT_EQ(state.displayState(ToolID::gifski), failed);

    state.stopOperation();
    ASSERT_EVENTUALLY(done);
    // Now nothing is running, so the same call drops the overrides and gifski is shown by its
    // status again.
    ASSERT_TRUE(refreshed(state));
    EXPECT_TRUE(state.displayStates().empty());
    EXPECT_EQ(state.displayState(ToolID::gifski), ToolDisplayState::notInstalled());
}

TEST(ToolStateLog, KeepsNonEmptyLinesAndTheNewest2000) {
    const struct {
        const char* text;
        QStringList added;
    } rows[] = {
        {"one line", {"one line"}},
        {"first\nsecond\nthird\n", {"first", "second", "third"}},
        {"\n\nafter blanks\n\n\nand more", {"after blanks", "and more"}},
        {"\n\n\n", {}},
    };
    // A path in a new temporary folder where no brew exists. The log is filled directly here, so
    // none is needed.
    const auto nowhere = QString::fromStdString((makeTempFolder() / "bin/brew").string());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // A new state for each row, so the log starts empty and can be compared whole.
        ToolState state(
            HomebrewManager::create(std::make_shared<ProcessRunner>(), freshDefaults(), {nowhere}));
        QSignalSpy changed(&state, &ToolState::operationLogChanged);
        state.appendToOperationLog(row.text);
        EXPECT_EQ(state.operationLog(), row.added);
        // One signal for each call that adds something, however many lines it brings, and none
        // when the text has nothing but line breaks.
        EXPECT_EQ(changed.count(), row.added.isEmpty() ? 0 : 1);
    }

    ToolState state(HomebrewManager::create(std::make_shared<ProcessRunner>(), freshDefaults(), {nowhere}));
    QStringList lines;
    for (int i = 1; i <= 2000; ++i)
        lines.append("line " + QString::number(i));
    state.appendToOperationLog(lines.join(u'\n'));
    ASSERT_EQ(state.operationLog().size(), 2000);
    state.appendToOperationLog("line 2001");
    EXPECT_EQ(state.operationLog().size(), 2000);
    EXPECT_EQ(state.operationLog().first(), "line 2");
    EXPECT_EQ(state.operationLog().last(), "line 2001");
}

// Output arrives in pieces that need not end at a line break. If each piece were logged as it
// came, one line would show up as two and half a name could be taken for an activity.
TEST(ToolStateLog, ALineBrewWritesInTwoPiecesIsOneLineAndOneActivity) {
    const BrewSandbox sandbox;
    sandbox.setControl({{"splitLines", true}});
    ToolState state(managerOver(sandbox));
    ASSERT_TRUE(refreshed(state));
    QStringList activities;
    QObject::connect(&state, &ToolState::latestActivityChanged, [&] {
        if (state.latestActivity())
            activities.append(*state.latestActivity());
    });

    ASSERT_TRUE(operationEnds(state, ToolOperation::install, ToolID::oxiPng));

    // Position 0 holds the start line, so brew's first four lines are at 1 to 4.
    EXPECT_EQ(state.operationLog().mid(1, 4),
              (QStringList{"==> Fetching oxipng",
                           "==> Downloading https://ghcr.io/v2/homebrew/core/oxipng/blobs/sha256:" +
                               QCryptographicHash::hash("oxipng", QCryptographicHash::Sha256).toHex(),
                           "==> Installing oxipng", "==> Pouring oxipng--9.1.3.x86_64_linux.bottle.tar.gz"}));
    // Four lines give two activities: a line that names nothing new must not announce the same
    // activity again.
    EXPECT_EQ(activities, (QStringList{"downloading oxipng", "installing oxipng"}));
}

} // namespace
} // namespace quorvelle::test
