#pragma once

#include "core/plan/ExecutionPlan.h"
#include "core/plan/PlannedFile.h"
#include "execution/engine/RunFileState.h"

#include <QMimeDatabase>
#include <QUuid>

namespace quorvelle::test {

// Planned rows made by hand, for the cell texts: an input with just the facts a case needs.
inline PlannedFile plannedRow(const QString& name, FileKind kind, std::optional<std::int64_t> bytes = 1000,
                              PlannedRowStatus status = PlannedRowStatus::ready()) {
    PlannedFile row;
    row.input.id = QUuid::createUuid();
    row.input.displayName = name;
    row.input.sourceURL = "/sources/" + name.toStdString();
    row.input.fileKind = kind;
    row.input.byteCount = bytes;
    row.input.contentType = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    row.status = std::move(status);
    row.finalState = VirtualFileState::initFromInputFile(row.input);
    return row;
}

inline PlannedFile plannedImage(const QString& name, std::optional<PixelSize> size = PixelSize{4000, 3000},
                                std::optional<PixelSize> becomes = std::nullopt) {
    PlannedFile row = plannedRow(name, FileKind::image(ImageFormat::jpeg));
    row.input.facts.pixelSize = size;
    row.finalState = VirtualFileState::initFromInputFile(row.input);
    row.finalState->pixelSize = becomes ? becomes : size;
    return row;
}

// The row writes `output` through one resize step.
inline PlannedFile writing(PlannedFile row, const QString& output) {
    row.resolvedFileName = output;
    row.destinationFolder = "/sources/Quorvelle Output";
    row.steps = {ExecutionStep{ExecutionStep::Resize{}}};
    return row;
}

// The row is copied under its own name: an output and no step.
inline PlannedFile copied(PlannedFile row) {
    row.resolvedFileName = row.input.displayName;
    row.destinationFolder = "/sources/Quorvelle Output";
    row.steps.clear();
    return row;
}

inline RunFileState completedAt(std::int64_t bytes, const QString& path = QStringLiteral("/out/result.jpg")) {
    return RunFileState::completed(bytes, path);
}

} // namespace quorvelle::test
