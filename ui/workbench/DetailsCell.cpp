/*
 * Builds the Details cell of one row from the plan and, during or after a run, from the run's
 * state. detailsCell tries three sources in turn and stops at the first that applies: live
 * progress, a status line, then the file's own facts by kind. The image and media builders offer
 * several wordings, ordered from the fullest to the shortest, so the column can choose by its
 * width. An explanation from the plan, where there is one, takes the place of the facts in the
 * tooltip.
 */
#include "ui/workbench/DetailsCell.h"

#include "core/plan/PlanExplanations.h"
#include "core/text/LocaleNumbers.h"
#include "core/text/NumberTexts.h"
#include "core/text/ShownNames.h"
#include "execution/engine/ExecutionEngine.h"

#include <optional>

namespace quorvelle::ui {
namespace {

// The tone defaults to tertiary, so a return that names no tone is a quiet remark; failures and
// damage set theirs.
struct StatusLine {
    QString text;
    Tone tone = Tone::tertiary;
};

// A note that begins by saying the source is damaged; the steps' own notes follow it.
bool isDamageNote(const QString& note) {
    using Stats = ExecutionEngine::FileStats;
    return note.startsWith(Stats::sourceDamagedNote()) || note.startsWith(Stats::mediaDamagedNote());
}

// What the run said outranks what the plan said, so the run's states are tested first. A completed
// file without a note falls through to the plan's status, and no match at all gives nullopt, which
// sends detailsCell on to the file's facts.
std::optional<StatusLine> statusLine(const PlannedFile& row, const RunFileState* runState) {
    if (runState && runState->kind == RunFileState::Kind::cancelled)
        return StatusLine{QStringLiteral("Stopped before it finished")};
    if (runState && runState->kind == RunFileState::Kind::failed)
        return StatusLine{runState->message, Tone::failed};
    // A completed file's remark; that its source is damaged is a warning.
    if (runState && runState->kind == RunFileState::Kind::completed && runState->note)
        return StatusLine{*runState->note, isDamageNote(*runState->note) ? Tone::warning : Tone::tertiary};
    if (const auto* unsupported = std::get_if<PlannedRowStatus::Unsupported>(&row.status.value))
        return StatusLine{unsupported->reason};
    if (const auto* failed = std::get_if<PlannedRowStatus::Failed>(&row.status.value))
        return StatusLine{failed->message, Tone::failed};
    // The column has room for one line, so the first explanation stands for all of them. The list
    // may be empty, hence the fallback.
    if (row.status.is<PlannedRowStatus::Skipped>()) {
        const QStringList lines = explanationLines(row);
        return StatusLine{lines.isEmpty() ? QStringLiteral("Nothing to do for this file") : lines.first()};
    }
    return std::nullopt;
}

QString sizeText(const PixelSize& size) {
    return numberText(size.width) + u'×' + numberText(size.height);
}

// The planned size worth showing: only for a row that writes something, and only when it changes.
std::optional<PixelSize> plannedSize(const PlannedFile& row, const std::optional<PixelSize>& planned) {
    // A planned size equal to the input's is dropped: 4000×3000 planned as 4000×3000 shows no
    // arrow. If the input's size is unknown the two compare as different, and the planned size is
    // shown.
    if (!row.resolvedFileName || !planned || planned == row.input.facts.pixelSize)
        return std::nullopt;
    return planned;
}

std::optional<PixelSize> plannedImageSize(const PlannedFile& row) {
    return row.finalState ? plannedSize(row, row.finalState->pixelSize) : std::nullopt;
}

std::optional<PixelSize> plannedMediaSize(const PlannedFile& row) {
    if (!row.finalState)
        return std::nullopt;
    const auto& video = row.finalState->video;
    // The video's own size wins when it has one; otherwise the size of the final state is used.
    return plannedSize(row, video && video->pixelSize ? video->pixelSize : row.finalState->pixelSize);
}

StyledText arrowTo(const PixelSize& size, const QString& arrow = QStringLiteral("→ ")) {
    return {{arrow, Tone::tertiary}, {sizeText(size), Tone::primary, QFont::DemiBold}};
}

// The first text is taken by value, so the caller's copy stays as it was and can be used again in
// another wording.
StyledText followedBy(StyledText first, const StyledText& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

DetailsCell imageDetails(const PlannedFile& row) {
    DetailsCell cell;
    const auto& input = row.input.facts.pixelSize;
    const auto planned = plannedImageSize(row);
    // Without an input size there is nothing to show, but the list must hold a wording, so it gets
    // one empty text.
    if (!input) {
        cell.variants = {{}};
        cell.toolTip = explanationText(row).value_or(QString());
        return cell;
    }
    StyledText full = {{sizeText(*input), Tone::secondary}};
    if (planned) {
        // For 4000×3000 made half as large, the wordings are "4000×3000 → 2000×1500" and, when
        // that is too wide, "→ 2000×1500".
        cell.variants = {followedBy(full, arrowTo(*planned, QStringLiteral(" → "))), arrowTo(*planned)};
    } else {
        cell.variants = {full};
    }
    QString sizes = formatDimensions(input->width, input->height);
    if (planned)
        sizes += QStringLiteral(" → ") + formatDimensions(planned->width, planned->height);
    cell.toolTip = explanationText(row).value_or(sizes);
    cell.accessibleName = describeSizeChange(*input, planned);
    return cell;
}

DetailsCell mediaDetails(const PlannedFile& row, const QString& detail) {
    DetailsCell cell;
    const auto& input = row.input.facts.pixelSize;
    const auto planned = plannedMediaSize(row);
    const StyledText line = {{detail, Tone::secondary}};
    // With a planned size the wordings go from detail and new size, to old and new size, to the
    // new size alone. The middle one needs a known input size, so without it there are two.
    if (planned) {
        cell.variants.push_back(followedBy(line, arrowTo(*planned, QStringLiteral(" → "))));
        if (input)
            cell.variants.push_back(
                followedBy({{sizeText(*input), Tone::secondary}}, arrowTo(*planned, QStringLiteral(" → "))));
        cell.variants.push_back(arrowTo(*planned));
    } else {
        cell.variants.push_back(line);
    }
    cell.toolTip = explanationText(row).value_or(row.input.kindText() + QStringLiteral(", ") + detail);
    // Duration and size are each spoken if known. With neither, the joined name is empty and the
    // shown text is read instead.
    QStringList spoken;
    if (row.input.facts.duration)
        spoken << durationText(*row.input.facts.duration);
    if (input)
        spoken << describeSizeChange(*input, planned);
    cell.accessibleName = spoken.join(QStringLiteral(", "));
    return cell;
}

DetailsCell textDetails(const PlannedFile& row, const QString& text) {
    DetailsCell cell;
    cell.variants = {{{text, Tone::secondary}}};
    cell.toolTip = explanationText(row).value_or(row.input.kindText() + QStringLiteral(", ") + text);
    return cell;
}

} // namespace

DetailsCell detailsCell(const PlannedFile& row, const RunFileState* runState, const FileProgress* progress,
                        const QDateTime& now) {
    // Progress comes before the run state and the plan, so a file being converted shows no earlier
    // status. A null pointer means there is no progress to show.
    if (progress) {
        DetailsCell cell;
        const QString status = progress->statusText(now);
        cell.variants = {{{status, Tone::secondary}}};
        cell.toolTip = QStringLiteral("Converting: ") + status;
        return cell;
    }
    if (const auto line = statusLine(row, runState)) {
        DetailsCell cell;
        // A message may quote a file's name.
        const QString text = withShownQuotedNames(line->text);
        cell.variants = {{{text, line->tone}}};
        cell.toolTip = text;
        return cell;
    }
    const FileKind& kind = row.input.fileKind;
    if (kind.is<FileKind::Image>())
        return imageDetails(row);
    // A video or audio file without a detail text doesn't return here; it goes on to the page
    // count and then to the plain kind below.
    if (kind.is<FileKind::Video>() || kind.is<FileKind::Audio>()) {
        if (const auto detail = row.input.mediaDetailText())
            return mediaDetails(row, *detail);
    }
    if (const auto pages = row.input.pageCountText())
        return textDetails(row, *pages);
    // The last resort is the kind's name, so every path out of this function leaves a wording in
    // the list.
    DetailsCell cell;
    const QString kindText = row.input.kindText();
    cell.variants = {{{kindText, Tone::secondary}}};
    cell.toolTip = explanationText(row).value_or(kindText);
    return cell;
}

} // namespace quorvelle::ui
