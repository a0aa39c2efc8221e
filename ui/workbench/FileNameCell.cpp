#include "ui/workbench/FileNameCell.h"

#include "core/text/PathNames.h"
#include "core/text/ShownNames.h"

namespace quorvelle::ui {

FileNameCell fileNameCell(const PlannedFile& row, const RunFileState* runState) {
    const bool completed = runState && runState->kind == RunFileState::Kind::completed;
    const QString input = shownName(row.input.displayName);
    FileNameCell cell;
    cell.thumbnailPath = completed ? pathFromKeyText(runState->outputURL) : row.input.sourceURL;
    cell.inputName = input;
    if (completed)
        cell.dragPath = runState->outputURL;
    if (!row.resolvedFileName) {
        cell.inputTone = row.input.fileKind.is<FileKind::Unsupported>() ? Tone::tertiary : Tone::primary;
        cell.toolTip = input;
        cell.accessibleName = input;
        return cell;
    }
    const QString output = shownName(displayTextOfKey(*row.resolvedFileName));
    cell.toolTip = input + QStringLiteral(" → ") + output;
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
