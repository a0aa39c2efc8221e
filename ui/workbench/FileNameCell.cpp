/*
 * Turns a planned row and its optional run state into what the name cell shows. There are three
 * outcomes: no output name planned, an output name that looks like the input's, and a different
 * one. Fields not set on a path keep their defaults, so only the last outcome carries an output
 * name.
 */
#include "ui/workbench/FileNameCell.h"

#include "core/text/PathNames.h"
#include "core/text/ShownNames.h"

namespace quorvelle::ui {

FileNameCell fileNameCell(const PlannedFile& row, const RunFileState* runState) {
    // A null run state counts as not completed, so the uses of runState behind this flag need no
    // null check of their own.
    const bool completed = runState && runState->kind == RunFileState::Kind::completed;
    const QString input = shownName(row.input.displayName);
    FileNameCell cell;
    cell.thumbnailPath = completed ? pathFromKeyText(runState->outputURL) : row.input.sourceURL.path();
    cell.inputName = input;
    if (completed)
        cell.dragPath = runState->outputURL;
    // Under the names, the source's folder: two "logo.png" from two folders are told apart.
    const QString folder = u'\n' + shownName(displayText(row.input.sourceURL.parent_path()));
    if (!row.resolvedFileName) {
        cell.inputTone = row.input.fileKind.is<FileKind::Unsupported>() ? Tone::tertiary : Tone::primary;
        cell.toolTip = input + folder;
        cell.accessibleName = input;
        return cell;
    }
    const QString output = shownName(displayTextOfKey(*row.resolvedFileName));
    cell.toolTip = input + QStringLiteral(" → ") + output + folder;
    // Compared in their shown form, so no arrow is drawn between two names that would look the
    // same.
    if (output == input) {
        cell.inputTone = row.input.fileKind.is<FileKind::Unsupported>() ? Tone::tertiary : Tone::primary;
        cell.accessibleName = input;
        return cell;
    }
    cell.inputTone = completed ? Tone::secondary : Tone::primary;
    cell.outputName = output;
    cell.accessibleName = input + QStringLiteral(" becomes ") + output;
    return cell;
}

} // namespace quorvelle::ui
