/*
 * Computes a file's new stem from the chosen operation and returns it in a copy of the state.
 * Simple operations start from the current stem, which earlier steps may have changed, while
 * patterns can also use the original file's details. Every result then passes through one final
 * cleanup, and an empty one gets a fallback name. The extension is not touched.
 */
#include "core/steps/RenameStep.h"

#include "core/steps/RenameTokens.h"

namespace quorvelle {

ActionOutcome RenameStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                const PreviewContext& context) {
    // Evaluated only by the operations that need it. Start 5, eligible index 2 and padding 3 give
    // 007.
    const auto sequenceText = [&] {
        return RenameTokens::paddedSequenceNumber(
            RenameTokens::sequenceNumber(parameters.sequenceStart, context.eligibleIndex),
            parameters.sequencePadding);
    };

    QString name;
    switch (parameters.operation) {
    case RenameOperation::findReplace:
        // An empty search text would match at every position and insert the replacement between
        // all characters, so the name is then left alone.
        name = state.stem;
        if (!parameters.findText.isEmpty())
            name.replace(parameters.findText, parameters.replaceText, Qt::CaseSensitive);
        break;
    case RenameOperation::prepend:
        name = parameters.prependText + state.stem;
        break;
    case RenameOperation::append:
        name = state.stem + parameters.appendText;
        break;
    case RenameOperation::sequence:
        name = parameters.sequencePrefix + sequenceText() + parameters.sequenceSuffix;
        break;
    case RenameOperation::changeCase:
        name = RenameTokens::changedCase(state.stem, parameters.caseStyle);
        break;
    case RenameOperation::sanitize:
        name = RenameTokens::sanitizedFileName(state.stem);
        break;
    case RenameOperation::customPattern: {
        RenameTokens::PatternValues values;
        values.originalName = context.original.stem;
        values.name = state.stem;
        values.originalExtension = context.original.fileExtension;
        values.extension = state.fileExtension;
        values.sequence = sequenceText();
        // Without a known size both values stay unset, and their tokens expand to nothing.
        if (state.pixelSize) {
            values.width = state.pixelSize->width;
            values.height = state.pixelSize->height;
        }
        values.created = context.original.creationDate;
        values.modified = context.original.modificationDate;
        values.folder = context.original.parentFolderName;
        name = RenameTokens::expandPattern(parameters.customPattern, values);
        break;
    }
    }

    VirtualFileState next = state;
    // Needed for every operation, since typed text may contain a slash: “a/b” becomes “a-b”.
    next.stem = RenameTokens::fileNameComponent(name);
    std::vector<PipelineWarning> warnings;
    // Checked after the cleanup, because that step can itself empty a name such as “..”.
    if (next.stem.isEmpty()) {
        next.stem = QStringLiteral("untitled");
        warnings.push_back({QStringLiteral("Rename produced an empty name. “untitled” will be used.")});
    }
    // No execution step is emitted: the rename lives entirely in the new stem.
    return ActionOutcome::applied(std::move(next), std::move(warnings), {});
}

} // namespace quorvelle
