/*
 * Turns the state of one file row into the single mark drawn for it. A run state, when there is
 * one, decides the indicator and spoken name alone; the planned status is looked at only without
 * it. The explanation and step summary are then added the same way for both. Nothing is kept
 * between calls, so a mark is only as fresh as the arguments it was made from.
 */
#include "ui/workbench/StatusMark.h"

#include "core/plan/PlanExplanations.h"

#include <algorithm>
#include <cmath>

namespace quorvelle::ui {
namespace {

using Indicator = StatusMark::Indicator;

StatusMark symbol(const char* name, Tone tone, QString accessibleName) {
    StatusMark mark;
    mark.symbolName = QLatin1String(name);
    mark.tone = tone;
    mark.accessibleName = std::move(accessibleName);
    return mark;
}

StatusMark spinner(QString accessibleName) {
    StatusMark mark;
    mark.indicator = Indicator::spinner;
    mark.accessibleName = std::move(accessibleName);
    return mark;
}

StatusMark forRunState(const RunFileState& state, const FileProgress* progress) {
    using Kind = RunFileState::Kind;
    switch (state.kind) {
    case Kind::completed:
        return symbol("checkmark.circle.fill", Tone::completed, QStringLiteral("Done"));
    case Kind::failed:
        return symbol("xmark.octagon.fill", Tone::failed, QStringLiteral("Failed"));
    case Kind::waiting:
        return symbol("circle.dotted", Tone::tertiary, QStringLiteral("Waiting"));
    case Kind::cancelled:
        return symbol("stop.circle", Tone::secondary, QStringLiteral("Stopped"));
    case Kind::running:
        if (progress) {
            StatusMark mark;
            mark.indicator = Indicator::progressRing;
            // A NaN would pass through the clamp unchanged, so any fraction that isn't finite,
            // infinity included, draws an empty ring. A finite one is held to the range: 1.2
            // becomes 1. The spoken percentage comes from the progress entry itself, not from this
            // value.
            mark.fraction =
                std::isfinite(progress->fraction) ? std::clamp(progress->fraction, 0.0, 1.0) : 0.0;
            mark.accessibleName = QStringLiteral("Working, ") + progress->percentText();
            return mark;
        }
        return spinner(QStringLiteral("Working"));
    case Kind::preparing:
    case Kind::validating:
    case Kind::movingOutput:
        return spinner(QStringLiteral("Working"));
    }
    // For a kind no case names: a default mark, whose symbol name is empty.
    return {};
}

StatusMark forRowStatus(const PlannedFile& row) {
    // The last branch takes every status not named before it, so a newly added status type reads
    // "Ready" until it gets a branch of its own. A warning or conflict without explanation lines
    // is still named, as "Warning: " with nothing after it.
    return std::visit(
        [&](const auto& status) -> StatusMark {
            using Case = std::decay_t<decltype(status)>;
            if constexpr (std::is_same_v<Case, PlannedRowStatus::Loading>)
                return spinner(QStringLiteral("Reading file"));
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Unsupported> ||
                               std::is_same_v<Case, PlannedRowStatus::Skipped>)
                return symbol("minus.circle", Tone::tertiary, QStringLiteral("Skipped"));
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Failed>)
                return symbol("exclamationmark.octagon", Tone::failed, QStringLiteral("Can't be read"));
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Conflict> ||
                               std::is_same_v<Case, PlannedRowStatus::Warning>)
                return symbol("exclamationmark.triangle.fill", Tone::warning,
                              QStringLiteral("Warning: ") + explanationLines(row).value(0));
            else if constexpr (std::is_same_v<Case, PlannedRowStatus::Partial>)
                return symbol("circle.lefthalf.filled", Tone::tertiary,
                              QStringLiteral("Ready, some steps skipped"));
            else
                return symbol("circle", Tone::quaternary, QStringLiteral("Ready"));
        },
        row.status.value);
}

} // namespace

StatusMark statusMark(const PlannedFile& row, const RunFileState* runState, const FileProgress* progress,
                      const QString& stepSummary) {
    StatusMark mark = runState ? forRunState(*runState, progress) : forRowStatus(row);
    // The explanation comes from the planned row even when the run state chose the mark.
    mark.toolTip = explanationText(row).value_or(QString());
    mark.accessibleValue = stepSummary;
    return mark;
}

} // namespace quorvelle::ui
