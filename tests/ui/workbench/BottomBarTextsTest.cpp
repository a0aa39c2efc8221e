/*
 * Compares the functions behind the bottom bar's row, Run button, status line and progress texts
 * with tables of expected results. No widget or application state is built: the functions get
 * plain values, and small builders turn planned rows into a plan. The tables hold the rules, such
 * as which phase wins, which blockers leave Run enabled and which message shows when several
 * could. The table tests set a trace for each case, so a failure tells which entry it came from.
 */
#include "ui/workbench/BottomBarTexts.h"

#include "PlannedRows.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::BottomBarRow;
using ui::IdleStatus;
using Kind = RunBlocker::Kind;

// The entries form a ladder: each of the first five switches off one more phase and leaves the
// later ones on, so a wrong precedence shows. {false, true, 2, true} could also be adding or
// results, yet it must give installing.
TEST(BottomBar, TheFirstRuleThatHoldsChoosesTheRow) {
    // The third value is a count, and only a positive one means adding. With 1 the row is adding;
    // 0 and -1 fall through to the last flag, which picks results or idle.
    const struct {
        ui::BottomBarPhases phases;
        BottomBarRow row;
    } cases[] = {
        {{true, true, 2, true}, BottomBarRow::running},  {{false, true, 2, true}, BottomBarRow::installing},
        {{false, false, 1, true}, BottomBarRow::adding}, {{false, false, 0, true}, BottomBarRow::results},
        {{false, false, 0, false}, BottomBarRow::idle},  {{false, false, -1, false}, BottomBarRow::idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.row));
        EXPECT_EQ(ui::bottomBarRow(c.phases), c.row);
    }
}

// Missing tools do not disable the button: its title gains an ellipsis and its tooltip announces
// the installation. The three other blocker kinds disable it and hand their own message to the
// tooltip, so that message must be fit to be read by users.
TEST(BottomBar, RunIsEnabledWithoutABlockerOrWhenOnlyToolsAreMissing) {
    const struct {
        std::optional<RunBlocker> blocker;
        ui::RunButton button;
    } cases[] = {
        {std::nullopt, {"Run", true, "Run (Ctrl+R)"}},
        {RunBlocker{Kind::needsTools, "FFmpeg will be installed first", {ToolID::ffmpeg}},
         {"Run…", true, "Install what's missing, then run (Ctrl+R)"}},
        {RunBlocker{Kind::notRunnable, "Add files to get started.", {}},
         {"Run", false, "Add files to get started."}},
        {RunBlocker{Kind::busy, "Updating the preview…", {}}, {"Run", false, "Updating the preview…"}},
        {RunBlocker{Kind::needsHomebrew, "FFmpeg needs Homebrew, which wasn't found.", {ToolID::ffmpeg}},
         {"Run", false, "FFmpeg needs Homebrew, which wasn't found."}},
    };
    for (const auto& c : cases) {
        // The cases have no name, but their tooltips all differ, so the tooltip identifies the
        // entry.
        SCOPED_TRACE(c.button.toolTip.toStdString());
        EXPECT_EQ(ui::runButton(c.blocker), c.button);
    }
}

ExecutionPlan planOf(std::vector<PlannedFile> files) {
    return ExecutionPlan{std::move(files)};
}

// Works on its own copy of the row and replaces the status alone, so the kind and output set by
// the builders stay as they were.
PlannedFile withStatus(PlannedFile row, PlannedRowStatus status) {
    row.status = std::move(status);
    return row;
}

// A part whose count is zero is dropped, and the ready count comes first. It includes files that
// are copied, conflicting or carry a warning: two copied, one conflict and one warning give 4
// ready, 2 copied and 2 warnings, since a conflict counts as a warning too. Unsupported and
// skipped rows share one count, so one of each gives "2 skipped", while failed rows are counted
// apart as unreadable.
TEST(BottomBar, TheStatusLineCountsThePlanAndEndsWithWhereResultsGo) {
    using test::plannedImage;
    using test::writing;
    // Handed in by the caller and put last. An empty queue with nothing left out gets a full
    // sentence instead, but with 3 files left out the ending is used again.
    const QString ending = "results go to “Quorvelle Output”";
    const struct {
        const char* name;
        ExecutionPlan plan;
        // Separate from the plan, because a plan may have nothing to count while the queue holds
        // files: a single loading row gives just the ending.
        bool empty;
        const char* line;
        // Files left out are not rows of the plan, so their number is passed separately. It is
        // zero unless a case sets it.
        qsizetype leftOut = 0;
    } cases[] = {
        {"empty queue", {}, true, "Results go into a “Quorvelle Output” folder next to the originals"},
        {"three with one warning",
         planOf({writing(plannedImage("a.jpg"), "a.webp"), writing(plannedImage("b.jpg"), "b.webp"),
                 withStatus(writing(plannedImage("c.jpg"), "c.webp"), PlannedRowStatus::warning())}),
         false, "3 files ready · 1 warning · results go to “Quorvelle Output”"},
        {"copied as it is", planOf({test::copied(plannedImage("a.jpg"))}), false,
         "1 file ready · 1 copied as it is · results go to “Quorvelle Output”"},
        {"copied as they are",
         planOf({test::copied(plannedImage("a.jpg")), test::copied(plannedImage("b.jpg")),
                 withStatus(writing(plannedImage("c.jpg"), "c.webp"), PlannedRowStatus::conflict()),
                 withStatus(writing(plannedImage("d.jpg"), "d.webp"), PlannedRowStatus::warning())}),
         false, "4 files ready · 2 copied as they are · 2 warnings · results go to “Quorvelle Output”"},
        {"skipped and unreadable",
         planOf(
             {writing(plannedImage("a.jpg"), "a.webp"),
              test::plannedRow("d", FileKind::unsupported(), 1, PlannedRowStatus::unsupported("A folder.")),
              test::plannedRow("n.txt", FileKind::other(), 1, PlannedRowStatus::skipped()),
              test::plannedRow("x.png", FileKind::image(ImageFormat::png), 1,
                               PlannedRowStatus::failed("Bad."))}),
         false, "1 file ready · 2 skipped · 1 can't be read · results go to “Quorvelle Output”"},
        {"files left out of an added folder",
         planOf({test::plannedRow("x.png", FileKind::image(ImageFormat::png), 1,
                                  PlannedRowStatus::failed("Bad."))}),
         false, "1 can't be read · 2 left out: folders nested too deeply · results go to “Quorvelle Output”",
         2},
        {"only files left out",
         {},
         true,
         "3 left out: folders nested too deeply · results go to “Quorvelle Output”",
         3},
        {"nothing but the ending",
         planOf({test::plannedRow("n.txt", FileKind::other(), 1, PlannedRowStatus::loading())}), false,
         "results go to “Quorvelle Output”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoded as UTF-8 because the expected lines contain middle dots and curly quotes.
        EXPECT_EQ(ui::statusLine(c.plan, c.empty, ending, c.leftOut), QString::fromUtf8(c.line));
    }
}

// Busy shows the same line as ready, so the text stays put while the preview updates. A
// notRunnable message appears only when there are files; an empty queue shows where results go
// instead.
TEST(BottomBar, TheIdleStatusFollowsTheBlockerAndAFailedInstall) {
    // Used by every case, even the empty queue, where the flag outweighs the one ready file in the
    // plan.
    const ExecutionPlan plan = planOf({test::writing(test::plannedImage("a.mov"), "a.mp4")});
    // Shared by three cases that differ only in the install phase. A failed install matters only
    // if the blocker names that tool: ffmpeg failing gives the warning with details, while gifski
    // failing leaves the ordinary install notice.
    const RunBlocker tools{Kind::needsTools, "FFmpeg will be installed first", {ToolID::ffmpeg}};
    using Symbol = IdleStatus::Symbol;
    using Action = IdleStatus::Action;
    const struct {
        const char* name;
        std::optional<RunBlocker> blocker;
        bool empty;
        // Empty braces give the default phase, in which no install has failed.
        ToolInstallFlow::Phase install;
        // Its first two texts can differ. With tools to install, the first puts "1 file ready"
        // before the blocker's message; after a failed install, the second carries the installer's
        // reason.
        IdleStatus status;
    } cases[] = {
        {"empty queue",
         RunBlocker{Kind::notRunnable, "Add files to get started.", {}},
         true,
         {},
         {Symbol::none,
          "Results go into a “Quorvelle Output” folder next to the originals",
          "Results go into a “Quorvelle Output” folder next to the originals",
          Action::none,
          {}}},
        {"ready",
         std::nullopt,
         false,
         {},
         {Symbol::none,
          "1 file ready · results go to “Quorvelle Output”",
          "1 file ready · results go to “Quorvelle Output”",
          Action::none,
          {}}},
        {"busy",
         RunBlocker{Kind::busy, "Updating the preview…", {}},
         false,
         {},
         {Symbol::none,
          "1 file ready · results go to “Quorvelle Output”",
          "1 file ready · results go to “Quorvelle Output”",
          Action::none,
          {}}},
        {"not runnable",
         RunBlocker{Kind::notRunnable, "None of these files can be processed by the current steps.", {}},
         false,
         {},
         {Symbol::none,
          "None of these files can be processed by the current steps.",
          "None of these files can be processed by the current steps.",
          Action::none,
          {}}},
        {"no Homebrew",
         RunBlocker{Kind::needsHomebrew, "FFmpeg needs Homebrew, which wasn't found.", {ToolID::ffmpeg}},
         false,
         {},
         {Symbol::shippingBox, "FFmpeg needs Homebrew, which wasn't found.",
          "FFmpeg needs Homebrew, which wasn't found.", Action::setUpTools,
          "FFmpeg isn't installed. Tool Setup says how to get it."}},
        {"tools to install",
         tools,
         false,
         {},
         {Symbol::shippingBox,
          "1 file ready · FFmpeg will be installed first",
          "FFmpeg will be installed first",
          Action::none,
          {}}},
        {"a missing tool failed to install",
         tools,
         false,
         ToolInstallFlow::Phase::failed(ToolID::ffmpeg, "brew said no."),
         {Symbol::warning, "FFmpeg couldn't be installed.", "brew said no.", Action::details, {}}},
        {"another tool failed to install",
         tools,
         false,
         ToolInstallFlow::Phase::failed(ToolID::gifski, "brew said no."),
         {Symbol::shippingBox,
          "1 file ready · FFmpeg will be installed first",
          "FFmpeg will be installed first",
          Action::none,
          {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::idleStatus(c.blocker, plan, c.empty, c.install), c.status);
    }
}

// The position is shown only when there is more than one tool: 1 of 1 gives the bare title, 2 of 3
// adds "(2 of 3)".
TEST(BottomBar, InstallAndRunProgressTexts) {
    EXPECT_EQ(ui::installingTitle(ToolID::ffmpeg, 1, 1), "Installing FFmpeg…");
    EXPECT_EQ(ui::installingTitle(ToolID::jpegXL, 2, 3), "Installing JPEG XL (2 of 3)…");
    // A run without files is valid input and gets the same wording as other counts.
    EXPECT_EQ(ui::runProgressText(0, 0), "0 of 0");
    // Counts, in the (US English) locale's digit grouping.
    EXPECT_EQ(ui::runProgressText(1200, 2000), "1,200 of 2,000");
}

} // namespace
} // namespace quorvelle
