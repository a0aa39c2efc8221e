#pragma once

#include <QString>
#include <QStringList>

namespace quorvelle {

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

} // namespace CommandPreview

} // namespace quorvelle
