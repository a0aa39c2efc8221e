/*
 * Pins down what a row of the file list shows, as computed by the ui functions from a PlannedFile,
 * an optional RunFileState and an optional FileProgress. Most tests walk a table of inputs and
 * expected texts, tones, tooltips and spoken names, with a trace per entry so that a failure
 * points at its row. The recurring rule is precedence: a run state, passed as a pointer, speaks
 * first, and a null pointer leaves the decision to the planned row's own status and facts. Rows
 * come from the helpers in the test namespace, and the cases then alter single fields before
 * calling the function under test.
 */
#include "PlannedRows.h"
#include "support/QtPrinters.h"
#include "ui/kit/Icons.h"
#include "ui/workbench/DetailsCell.h"
#include "ui/workbench/FileListDelegate.h"
#include "ui/workbench/FileNameCell.h"
#include "ui/workbench/SizeAndSavingsCells.h"
#include "ui/workbench/StatusMark.h"
#include "ui/workbench/StyledTextLabel.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using test::plannedImage;
using test::plannedRow;
using test::writing;
using ui::Tone;
using Indicator = ui::StatusMark::Indicator;

// The same row serves all the cases, so differences in the mark can only come from the run state
// and the progress. Preparing, validating and moving the output share one look with a running file
// that has reported no progress: a spinner that is read as "Working".
TEST(StatusMark, EveryRunStateHasItsSymbolToneAndSpokenName) {
    const PlannedFile row = writing(plannedImage("a.jpg"), "a.webp");
    // The fraction is chosen to tell truncation from rounding: 42.6 percent is spoken as "Working,
    // 42%", where rounding would give 43. The ring itself keeps the exact 0.426.
    const FileProgress progress{0.426, QDateTime::currentDateTimeUtc()};
    const struct {
        RunFileState state;
        // Null means that no progress is known. A running file then gets the spinner; with
        // progress it gets the ring.
        const FileProgress* progress;
        Indicator indicator;
        const char* symbol;
        Tone tone;
        const char* spoken;
    } cases[] = {
        {test::completedAt(10), nullptr, Indicator::symbol, "checkmark.circle.fill", Tone::completed, "Done"},
        {RunFileState::failed("Nope.", ""), nullptr, Indicator::symbol, "xmark.octagon.fill", Tone::failed,
         "Failed"},
        {RunFileState::waiting(), nullptr, Indicator::symbol, "circle.dotted", Tone::tertiary, "Waiting"},
        {RunFileState::running(), &progress, Indicator::progressRing, "", Tone::primary, "Working, 42%"},
        {RunFileState::running(), nullptr, Indicator::spinner, "", Tone::primary, "Working"},
        {RunFileState::preparing(), nullptr, Indicator::spinner, "", Tone::primary, "Working"},
        {RunFileState::validating(), nullptr, Indicator::spinner, "", Tone::primary, "Working"},
        {RunFileState::movingOutput(), nullptr, Indicator::spinner, "", Tone::primary, "Working"},
        {RunFileState::cancelled(), nullptr, Indicator::symbol, "stop.circle", Tone::secondary, "Stopped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoken);
        const ui::StatusMark mark = ui::statusMark(row, &c.state, c.progress, "Runs Resize Image.");
        EXPECT_EQ(mark.indicator, c.indicator);
        EXPECT_EQ(mark.symbolName, QString(c.symbol));
        // An icon must exist exactly when the indicator is a symbol. This catches a symbol name
        // that has no drawing behind it, and also checks that the empty name used with the ring
        // and the spinner yields a null icon.
        EXPECT_EQ(mark.indicator == Indicator::symbol, !ui::symbolIcon(mark.symbolName).isNull());
        EXPECT_EQ(mark.tone, c.tone);
        EXPECT_EQ(mark.accessibleName, QString(c.spoken));
        // The explanation handed in as the last argument comes back unchanged as the accessible
        // value, whatever the state.
        EXPECT_EQ(mark.accessibleValue, "Runs Resize Image.");
    }
    // Index 3 is the running case that has progress. Inserting an entry above it in the table
    // shifts the index, and this check would then look at another state.
    const ui::StatusMark ring = ui::statusMark(row, &cases[3].state, &progress, {});
    EXPECT_DOUBLE_EQ(ring.fraction, 0.426);
}

// With no run state the mark follows the row's status. Unsupported and failed rows carry their
// explanation inside the status, a warned row takes it from its warnings, and the remaining cases
// have none and so an empty tooltip. Only the warning repeats its explanation in the spoken name;
// a failed row just says "Can't be read" and leaves "Damaged." to the tooltip.
TEST(StatusMark, WithoutARunTheRowStatusDecidesAndTheExplanationIsTheTooltip) {
    PlannedFile warned = writing(plannedImage("w.jpg"), "w.webp");
    warned.status = PlannedRowStatus::warning();
    warned.warnings = {PipelineWarning{"Animated GIFs keep only their first frame."}};
    // A conflict is drawn and read like a warning. Without a warning to quote, the spoken name is
    // just the prefix "Warning: ", trailing space included, and the tooltip is empty.
    PlannedFile bareWarning = plannedImage("c.jpg");
    bareWarning.status = PlannedRowStatus::conflict();
    const struct {
        PlannedFile row;
        Indicator indicator;
        const char* symbol;
        Tone tone;
        const char* spoken;
        const char* toolTip;
    } cases[] = {
        {plannedRow("l.jpg", FileKind::image(ImageFormat::jpeg), 1, PlannedRowStatus::loading()),
         Indicator::spinner, "", Tone::primary, "Reading file", ""},
        {plannedRow("u.dir", FileKind::unsupported(), 1,
                    PlannedRowStatus::unsupported("Folders can't be added.")),
         Indicator::symbol, "minus.circle", Tone::tertiary, "Skipped", "Folders can't be added."},
        {plannedRow("f.png", FileKind::image(ImageFormat::png), 1, PlannedRowStatus::failed("Damaged.")),
         Indicator::symbol, "exclamationmark.octagon", Tone::failed, "Can't be read", "Damaged."},
        {warned, Indicator::symbol, "exclamationmark.triangle.fill", Tone::warning,
         "Warning: Animated GIFs keep only their first frame.", "Animated GIFs keep only their first frame."},
        {bareWarning, Indicator::symbol, "exclamationmark.triangle.fill", Tone::warning, "Warning: ", ""},
        {plannedRow("p.jpg", FileKind::image(ImageFormat::jpeg), 1, PlannedRowStatus::partial()),
         Indicator::symbol, "circle.lefthalf.filled", Tone::tertiary, "Ready, some steps skipped", ""},
        {plannedRow("s.txt", FileKind::other(), 1, PlannedRowStatus::skipped()), Indicator::symbol,
         "minus.circle", Tone::tertiary, "Skipped", ""},
        {plannedRow("r.jpg", FileKind::image(ImageFormat::jpeg)), Indicator::symbol, "circle",
         Tone::quaternary, "Ready", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoken);
        const ui::StatusMark mark = ui::statusMark(c.row, nullptr, nullptr, {});
        EXPECT_EQ(mark.indicator, c.indicator);
        EXPECT_EQ(mark.symbolName, QString(c.symbol));
        EXPECT_EQ(mark.indicator == Indicator::symbol, !ui::symbolIcon(mark.symbolName).isNull());
        EXPECT_EQ(mark.tone, c.tone);
        EXPECT_EQ(mark.accessibleName, QString(c.spoken));
        EXPECT_EQ(mark.toolTip, QString(c.toolTip));
    }
}

// Four marks map onto three badge styles, because a step that is off looks the same as one that
// skips the file. Code that sees only the style can't tell these two apart.
TEST(StepMarksCell, EachMarkHasItsBadgeAndATurnedOffStepIsDrawnAsSkipped) {
    using Style = ui::StepNumberBadge::Style;
    const std::pair<StepMark, Style> cases[] = {
        {StepMark::runs, Style::runs},
        {StepMark::skips, Style::skips},
        {StepMark::cannot, Style::cannot},
        {StepMark::off, Style::skips},
    };
    for (const auto& [mark, style] : cases) {
        // The cast gives the trace a plain number to print for the enum value.
        SCOPED_TRACE(static_cast<int>(mark));
        EXPECT_EQ(ui::badgeStyleForMark(mark), style);
    }
}

TEST(FileNameCell, TheOutputNameFollowsAnArrowOnlyWhenItDiffers) {
    // Completion supplies the path of the written file. The completed case expects it both as the
    // thumbnail and as the path to drag; before completion the thumbnail is the source and nothing
    // can be dragged.
    const RunFileState done = test::completedAt(10, "/sources/Quorvelle Output/a.webp");
    const struct {
        const char* name;
        PlannedFile row;
        const RunFileState* state;
        const char* input;
        Tone inputTone;
        // Empty when there is no output or when its name equals the input's, so the cell draws no
        // arrow. The tooltip follows a different rule: it names the output whenever there is one,
        // hence "b.jpg → b.jpg" for an unchanged name, and puts the folder on a second line.
        std::optional<QString> output;
        const char* toolTip;
        const char* spoken;
        const char* thumbnail;
        std::optional<QString> drag;
    } cases[] = {
        {"renamed before the run", writing(plannedImage("a.jpg"), "a.webp"), nullptr, "a.jpg", Tone::primary,
         "a.webp", "a.jpg → a.webp\n/sources", "a.jpg becomes a.webp", "/sources/a.jpg", std::nullopt},
        {"renamed and completed", writing(plannedImage("a.jpg"), "a.webp"), &done, "a.jpg", Tone::secondary,
         "a.webp", "a.jpg → a.webp\n/sources", "a.jpg becomes a.webp", "/sources/Quorvelle Output/a.webp",
         "/sources/Quorvelle Output/a.webp"},
        {"same name", writing(plannedImage("b.jpg"), "b.jpg"), nullptr, "b.jpg", Tone::primary, std::nullopt,
         "b.jpg → b.jpg\n/sources", "b.jpg", "/sources/b.jpg", std::nullopt},
        {"no output", plannedImage("c.jpg"), nullptr, "c.jpg", Tone::primary, std::nullopt, "c.jpg\n/sources",
         "c.jpg", "/sources/c.jpg", std::nullopt},
        {"unsupported", plannedRow("d.dir", FileKind::unsupported()), nullptr, "d.dir", Tone::tertiary,
         std::nullopt, "d.dir\n/sources", "d.dir", "/sources/d.dir", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::FileNameCell cell = ui::fileNameCell(c.row, c.state);
        EXPECT_EQ(cell.inputName, QString(c.input));
        EXPECT_EQ(cell.inputTone, c.inputTone);
        EXPECT_EQ(cell.outputName, c.output);
        EXPECT_EQ(cell.toolTip, QString(c.toolTip));
        EXPECT_EQ(cell.accessibleName, QString(c.spoken));
        EXPECT_EQ(cell.thumbnailPath, std::filesystem::path(c.thumbnail));
        EXPECT_EQ(cell.dragPath, c.drag);
    }
}

// One expectation for the details column. A missing state is passed on as a null pointer. The
// spoken text is empty where the cell has nothing to add to its visible text, as with status
// messages and page counts.
struct DetailsCase {
    const char* name;
    PlannedFile row;
    std::optional<RunFileState> state;
    std::vector<QString> variants; // plain texts, widest first
    // Tone of the first run in the widest variant. It isn't compared when that variant has no
    // runs, as for an image of unknown size.
    Tone firstTone;
    const char* toolTip;
    const char* spoken;
};

// A run that was cancelled, failed or completed with a remark replaces the file facts by its
// message. A completed run without a remark falls through to the facts, just as a row with no run
// does. Row statuses such as unsupported, failed and skipped also put their message ahead of the
// facts. Progress is null throughout this table; a separate test covers it.
TEST(DetailsCell, ProgressThenStatusLineThenTheFileFacts) {
    PlannedFile skippedQuiet = plannedRow("n.txt", FileKind::other(), 10, PlannedRowStatus::skipped());
    // Copied before the reason is added, so the two rows differ only in their skips. The first
    // falls back to a general sentence, the second quotes the action's reason.
    PlannedFile skippedSaying = skippedQuiet;
    skippedSaying.skips = {ActionSkip{QUuid::createUuid(), "Resize Image", "Resize works on images only."}};
    PlannedFile video = writing(plannedRow("v.mov", FileKind::video()), "v.mp4");
    // 75 seconds appear as "1:15" in the cell and are read as "1 minute, 15 seconds".
    video.input.facts.duration = 75;
    video.input.facts.pixelSize = PixelSize{1920, 1080};
    // The video state has to exist before its pixel size can be set through it. This case plans
    // the new size in the nested video state, while a later test sets it directly on the final
    // state; both must show up as the size after the arrow.
    video.finalState->video = VideoState{};
    video.finalState->video->pixelSize = PixelSize{1280, 720};
    PlannedFile audio = plannedRow("s.wav", FileKind::audio());
    // 3725 is 3600 + 2 × 60 + 5, so the hour form is used and the minutes are padded: "1:02:05".
    audio.input.facts.duration = 3725;
    PlannedFile pdf = plannedRow("d.pdf", FileKind::pdf());
    pdf.input.facts.pageCount = 3;
    // Gets no page count, unlike the row above, and so falls back to the name of its kind.
    PlannedFile locked = plannedRow("l.pdf", FileKind::pdf());
    PlannedFile explained = writing(plannedImage("e.jpg", PixelSize{800, 600}), "e.webp");
    // A warning takes over only the tooltip. The visible and the spoken text still give the 800 by
    // 600 size.
    explained.warnings = {PipelineWarning{"Something to know."}};

    // Image sizes are written in three ways: tight in the cell, "4000×3000"; spaced in the
    // tooltip, "4000 × 3000"; and with "by" when spoken. A planned size counts only if the row has
    // an output, so the image planned at 10 by 10 without one shows just its source size. A tab
    // inside a failure message is replaced by the visible sign U+2409 in both cell and tooltip,
    // which keeps a file name with control characters on one readable line.
    const DetailsCase cases[] = {
        {"cancelled",
         writing(plannedImage("a.jpg"), "a.webp"),
         RunFileState::cancelled(),
         {"Stopped before it finished"},
         Tone::tertiary,
         "Stopped before it finished",
         ""},
        {"failed in the run",
         writing(plannedImage("a.jpg"), "a.webp"),
         RunFileState::failed("It broke.", "x"),
         {"It broke."},
         Tone::failed,
         "It broke.",
         ""},
        {"failed naming a file",
         writing(plannedImage("a.jpg"), "a.webp"),
         RunFileState::failed("“tab\tname.png” could not be read.", "x"),
         {"“tab\u2409name.png” could not be read."},
         Tone::failed,
         "“tab\u2409name.png” could not be read.",
         ""},
        {"completed from a damaged source",
         writing(plannedImage("a.jpg"), "a.webp"),
         RunFileState::completed(10, "/out/a.webp",
                                 "The source is damaged; part of the picture may be missing."),
         {"The source is damaged; part of the picture may be missing."},
         Tone::warning,
         "The source is damaged; part of the picture may be missing.",
         ""},
        {"completed with a remark",
         writing(plannedImage("a.jpg"), "a.jpg"),
         RunFileState::completed(10, "/out/a.jpg", "Already optimized"),
         {"Already optimized"},
         Tone::tertiary,
         "Already optimized",
         ""},
        {"completed",
         writing(plannedImage("a.jpg"), "a.webp"),
         RunFileState::completed(10, "/out/a.webp"),
         {"4000×3000"},
         Tone::secondary,
         "4000 × 3000",
         "4000 by 3000"},
        {"unsupported",
         plannedRow("f", FileKind::unsupported(), 1, PlannedRowStatus::unsupported("A folder.")),
         std::nullopt,
         {"A folder."},
         Tone::tertiary,
         "A folder.",
         ""},
        {"unreadable",
         plannedRow("b.png", FileKind::image(ImageFormat::png), 1, PlannedRowStatus::failed("Bad.")),
         std::nullopt,
         {"Bad."},
         Tone::failed,
         "Bad.",
         ""},
        {"skipped quietly",
         skippedQuiet,
         std::nullopt,
         {"Nothing to do for this file"},
         Tone::tertiary,
         "Nothing to do for this file",
         ""},
        {"skipped with a reason",
         skippedSaying,
         std::nullopt,
         {"Resize works on images only."},
         Tone::tertiary,
         "Resize works on images only.",
         ""},
        {"image resized",
         writing(plannedImage("a.jpg", PixelSize{4000, 3000}, PixelSize{1600, 1200}), "a.jpg"),
         std::nullopt,
         {"4000×3000 → 1600×1200", "→ 1600×1200"},
         Tone::secondary,
         "4000 × 3000 → 1600 × 1200",
         "4000 by 3000, becomes 1600 by 1200"},
        {"image keeps its size",
         writing(plannedImage("a.jpg"), "a.webp"),
         std::nullopt,
         {"4000×3000"},
         Tone::secondary,
         "4000 × 3000",
         "4000 by 3000"},
        {"image without an output keeps no planned size",
         plannedImage("a.jpg", PixelSize{4000, 3000}, PixelSize{10, 10}),
         std::nullopt,
         {"4000×3000"},
         Tone::secondary,
         "4000 × 3000",
         "4000 by 3000"},
        {"image of unknown size",
         plannedImage("a.jpg", std::nullopt),
         std::nullopt,
         {""},
         Tone::primary,
         "",
         ""},
        {"image with an explanation",
         explained,
         std::nullopt,
         {"800×600"},
         Tone::secondary,
         "Something to know.",
         "800 by 600"},
        {"video scaled down",
         video,
         std::nullopt,
         {"1:15 · 1920×1080 → 1280×720", "1920×1080 → 1280×720", "→ 1280×720"},
         Tone::secondary,
         "QuickTime video, 1:15 · 1920×1080",
         "1 minute, 15 seconds, 1920 by 1080, becomes 1280 by 720"},
        {"audio",
         audio,
         std::nullopt,
         {"1:02:05"},
         Tone::secondary,
         "WAV audio, 1:02:05",
         "1 hour, 2 minutes, 5 seconds"},
        {"pdf with pages", pdf, std::nullopt, {"3 pages"}, Tone::secondary, "PDF document, 3 pages", ""},
        {"locked pdf", locked, std::nullopt, {"PDF document"}, Tone::secondary, "PDF document", ""},
        {"other file",
         plannedRow("notes.txt", FileKind::other()),
         std::nullopt,
         {"Plain text document"},
         Tone::secondary,
         "Plain text document",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFileState* state = c.state ? &*c.state : nullptr;
        const ui::DetailsCell cell = ui::detailsCell(c.row, state, nullptr, QDateTime::currentDateTimeUtc());
        std::vector<QString> texts;
        // Comparing the flattened variants as one list checks their number and their order too, so
        // an extra or misplaced fallback fails the case.
        for (const ui::StyledText& variant : cell.variants)
            texts.push_back(ui::plainText(variant));
        EXPECT_EQ(texts, c.variants);
        // Calling front() on a line without runs would be undefined, and such a line has no tone
        // to compare. The outer front() relies on the cell having at least one variant, even if
        // that one is empty.
        if (!cell.variants.front().empty()) {
            EXPECT_EQ(cell.variants.front().front().tone, c.firstTone);
        }
        EXPECT_EQ(cell.toolTip, QString(c.toolTip));
        EXPECT_EQ(cell.accessibleName, QString(c.spoken));
    }
}

// A line of runs cut at any width ends in an ellipsis, also where the cut falls between two runs; the
// cell's tooltip then says the whole line before its explanation.
TEST(DetailsCell, ACutLineEndsInAnEllipsisAndItsTooltipSaysItWhole) {
    // Three separately styled runs give two seams between them, and the last is semibold, so its
    // width has to be measured in its own font.
    const ui::StyledText line = {{QStringLiteral("0:10 · 1280×720"), ui::Tone::secondary},
                                 {QStringLiteral(" → "), ui::Tone::tertiary},
                                 {QStringLiteral("640×360"), ui::Tone::primary, QFont::DemiBold}};
    const int whole = ui::styledTextWidth(line);
    // Stepping one pixel at a time puts the cut at the seams as well as inside the runs. The line
    // must stay whole from exactly its own width upwards; one pixel less already requires the
    // ellipsis.
    for (int width = 12; width <= whole + 4; ++width) {
        SCOPED_TRACE(width);
        const QString shown = ui::plainText(ui::shownRuns(line, width));
        if (width >= whole) {
            EXPECT_EQ(shown, ui::plainText(line));
        } else {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        }
    }

    const ui::DetailsCell cell{
        {line, {{QStringLiteral("→ 640×360")}}}, QStringLiteral("Smaller MP4 · 720p with FFmpeg"), {}};
    // The padding is taken off on both sides, so this room leaves the text exactly its full width.
    // It is the narrowest cell in which the tooltip stays as it was; one pixel less adds the line
    // in front of it.
    const int room = whole + 2 * ui::FileListDelegate::padding;
    EXPECT_EQ(ui::FileListDelegate::detailsToolTip(cell, room), cell.toolTip) << "shown whole";
    // The added line is the first, widest variant, not the shorter one that starts with the arrow.
    // It is followed by a line break and the cell's own tooltip.
    EXPECT_EQ(ui::FileListDelegate::detailsToolTip(cell, room - 1),
              QStringLiteral("0:10 · 1280×720 → 640×360\nSmaller MP4 · 720p with FFmpeg"));
}

TEST(DetailsCell, ThePlannedSizeIsSemiboldAndTheVideoIsReadAsDurationAndSizeChange) {
    PlannedFile video = writing(plannedRow("v.mov", FileKind::video()), "v.mp4");
    video.input.facts.duration = 5;
    video.input.facts.pixelSize = PixelSize{640, 480};
    // Set on the final state itself, with no video state filled in by this test.
    video.finalState->pixelSize = PixelSize{320, 240};
    const ui::DetailsCell cell = ui::detailsCell(video, nullptr, nullptr, {});
    // The three variants drop the duration first and then the source size. An assertion is used
    // because the lines below reach into the list and must not run if it is empty.
    ASSERT_EQ(cell.variants.size(), 3u);
    // The planned size is the last run of the widest variant, which lets it carry its own weight
    // and tone apart from the source size before it.
    const ui::TextRun& planned = cell.variants.front().back();
    EXPECT_EQ(planned.text, "320×240");
    EXPECT_EQ(planned.weight, QFont::DemiBold);
    EXPECT_EQ(planned.tone, Tone::primary);
    EXPECT_EQ(cell.accessibleName, "5 seconds, 640 by 480, becomes 320 by 240");
    // The tooltip describes the source: kind, duration and original size. The planned size isn't
    // repeated there.
    EXPECT_EQ(cell.toolTip, "QuickTime video, 0:05 · 640×480");
}

TEST(DetailsCell, ARunningFileShowsItsProgressAndTheConvertingTooltip) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Half the work took 120 seconds, so the other half is estimated at another 120, "about 2 min
    // left". The same now is used for the start and for the call, which keeps the elapsed time
    // exact however slowly the test runs.
    const FileProgress progress{0.5, now.addSecs(-120)};
    const RunFileState running = RunFileState::running();
    const ui::DetailsCell cell =
        ui::detailsCell(writing(plannedImage("a.jpg"), "a.webp"), &running, &progress, now);
    // Progress has no narrower fallback, so there is a single variant. The assertion guards the
    // indexing below.
    ASSERT_EQ(cell.variants.size(), 1u);
    EXPECT_EQ(ui::plainText(cell.variants[0]), "50% · about 2 min left");
    EXPECT_EQ(cell.toolTip, "Converting: 50% · about 2 min left");
}

// The savings column depends on what is planned and what has finished. A finished conversion shows
// a percentage, "larger", or a dash if the input size is unknown; an unfinished one shows a dash;
// an untouched file says "Copy" and then "Copied"; a row that writes nothing stays blank. The size
// column shows the input size until completion and the result size afterwards.
TEST(SizeAndSavingsCells, TheResultSizeAndHowMuchSmallerItCameOut) {
    using test::completedAt;
    const PlannedFile renamed = writing(plannedImage("a.jpg"), "b.jpg");
    PlannedFile unread = renamed;
    // Without an input size there is nothing to compare with, so the savings become a dash, while
    // the size cell can still give the 700 bytes of the result.
    unread.input.byteCount.reset();
    PlannedFile bigInput = renamed;
    // One byte saved out of 10,000 is 0.01 percent, below the smallest step shown. The cell then
    // says "0%" in the plain secondary style and the tooltip names the byte. With 999 of 1000
    // bytes the saving is 0.1 percent and counts as a real one.
    bigInput.input.byteCount = 10'000;
    const struct {
        const char* name;
        PlannedFile row;
        std::optional<RunFileState> state;
        const char* size;
        const char* savings;
        Tone tone;
        // Semibold goes together with the completed tone and marks savings of at least a tenth of
        // a percent. Unchanged, larger and copied results stay in normal weight.
        QFont::Weight weight;
        const char* toolTip;
    } cases[] = {
        {"half", renamed, completedAt(500), "500 bytes", "50.0%", Tone::completed, QFont::DemiBold, ""},
        {"a tenth of a percent", renamed, completedAt(999), "999 bytes", "0.1%", Tone::completed,
         QFont::DemiBold, ""},
        {"under a tenth", bigInput, completedAt(9'999), "10 KB", "0%", Tone::secondary, QFont::Normal,
         "Saved 1 byte, under 0.1%"},
        {"same size", renamed, completedAt(1000), "1 KB", "0%", Tone::secondary, QFont::Normal, ""},
        {"larger", renamed, completedAt(1500), "2 KB", "larger", Tone::secondary, QFont::Normal, ""},
        {"input size never read", unread, completedAt(700), "700 bytes", "—", Tone::tertiary, QFont::Normal,
         ""},
        {"before the run", renamed, std::nullopt, "1 KB", "—", Tone::tertiary, QFont::Normal, ""},
        {"running", renamed, RunFileState::running(), "1 KB", "—", Tone::tertiary, QFont::Normal, ""},
        {"copy before the run", test::copied(plannedImage("c.jpg")), std::nullopt, "1 KB", "Copy",
         Tone::tertiary, QFont::Normal,
         "No step changes this file. It's copied to the output folder as it is."},
        {"copied", test::copied(plannedImage("c.jpg")), completedAt(1000), "1 KB", "Copied", Tone::secondary,
         QFont::Normal, "No step changes this file. It's copied to the output folder as it is."},
        {"nothing written", plannedImage("n.jpg"), std::nullopt, "1 KB", "", Tone::primary, QFont::Normal,
         ""},
        {"size unknown", plannedRow("x", FileKind::other(), std::nullopt), std::nullopt, "—", "",
         Tone::primary, QFont::Normal, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFileState* state = c.state ? &*c.state : nullptr;
        // Kilobytes are counted in thousands and rounded to whole numbers here: 1000 bytes give "1
        // KB", 1500 give "2 KB" and 9999 give "10 KB".
        EXPECT_EQ(ui::sizeCell(c.row, state).text, QString(c.size));
        const ui::SavingsCell savings = ui::savingsCell(c.row, state);
        EXPECT_EQ(savings.text, QString(c.savings));
        EXPECT_EQ(savings.tone, c.tone);
        EXPECT_EQ(savings.weight, c.weight);
        EXPECT_EQ(savings.toolTip, QString(c.toolTip));
    }
    // Checked apart from the table, whose tone column belongs to the savings cell.
    EXPECT_EQ(ui::sizeCell(plannedRow("u", FileKind::unsupported()), nullptr).tone, Tone::tertiary);
}

} // namespace
} // namespace quorvelle
