#pragma once

#include "core/files/ImageFormat.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace quorvelle {

struct PlannedFile;
struct PlannedOperation;

// The tool command lines a step would run on one queued file, as a user could type them: the same
// planner and argument builders as a run, on placeholder paths, reduced to bare file names. Nothing
// is run and nothing touches the disk.
namespace CommandPreview {

struct Command {
    QString executable;    // the program's file name only
    QStringList arguments; // file names without folders; one that starts with "-" is written "./-name"

    friend bool operator==(const Command&, const Command&) = default;

    // One shell-quoted line. The GIF frames argument keeps its pattern unquoted, so a pasted gifski
    // line gets every frame file.
    QString shellLine() const;
};

// The commands of one step on one planned file, in order; empty when the step does not apply to the
// file or runs no tool.
QList<Command> commandsForStep(const QUuid& stepID, const PlannedFile& file);

// Whether the step's resize or convert work runs in a magick call that also carries other steps' work.
bool sharesImageMagickCall(const QUuid& stepID, const PlannedFile& file);

// One operation as a command, with the file's own input and output names; `format` is the file's image
// format when the operation runs (a TIFF's strip names more tags).
Command renderOperation(const PlannedOperation& operation, const PlannedFile& file, const QString& inputName,
                        const QString& outputName, std::optional<ImageFormat> format);

} // namespace CommandPreview

} // namespace quorvelle
