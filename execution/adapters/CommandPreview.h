#pragma once

#include "core/files/ImageFormat.h"
#include "core/steps/ToolID.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <map>
#include <optional>

namespace quorvelle {

struct PlannedFile;
struct PlannedOperation;

// The tool command lines a step would run on one queued file, as a user could type them in the
// source's folder: the same planner and argument builders as a run, on placeholder paths, reduced to
// the source's bare name and names inside the output folder. The lines of one step chain: each reads
// what the one before it wrote, and only the last writes the result's name. Nothing is run and
// nothing touches the disk.
namespace CommandPreview {

struct Command {
    QString executable; // the program's name on PATH, else its full path
    QStringList
        arguments; // the source's bare name ("./-name" when it starts with "-"), outputs in their folder

    friend bool operator==(const Command&, const Command&) = default;

    // The program and its arguments, each shell-quoted. The GIF frames argument keeps its pattern
    // unquoted, so a pasted gifski line gets every frame file.
    QStringList shellWords() const;
    // The shell words joined by single spaces: one line as a terminal takes it.
    QString shellLine() const;
};

// How the commands name each tool's programs, in the order of the catalog's executable names (JPEG
// XL: the encoder, then the decoder): as a terminal would run the ones a run starts. A tool not here
// is named by the catalog.
using ProgramNames = std::map<ToolID, QStringList>;

// The commands of one step on one planned file, in order; empty when the step does not apply to the
// file or runs no tool.
QList<Command> commandsForStep(const QUuid& stepID, const PlannedFile& file, const ProgramNames& names = {});

// Whether the step's resize or convert work runs in a magick call that also carries other steps' work.
bool sharesImageMagickCall(const QUuid& stepID, const PlannedFile& file);

// One operation as a command on the given placeholder paths; `format` is the file's image format when
// the operation runs (a TIFF's strip names more tags).
Command renderOperation(const PlannedOperation& operation, const PlannedFile& file, const QString& inputPath,
                        const QString& outputPath, std::optional<ImageFormat> format,
                        const ProgramNames& names = {});

} // namespace CommandPreview

} // namespace quorvelle
