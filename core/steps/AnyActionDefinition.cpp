/*
 * Holds the table of step kinds and finds entries in it by id. Each make call turns a step type
 * into an entry of plain values and function pointers, so a caller can go from an id to a summary
 * or an applier without knowing the type.
 */
#include "core/steps/AnyActionDefinition.h"

#include "core/steps/CompressPDFStep.h"
#include "core/steps/ConvertAudioStep.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertVideoStep.h"
#include "core/steps/OptimizeImageStep.h"
#include "core/steps/PDFToTextStep.h"
#include "core/steps/RenameStep.h"
#include "core/steps/ResizeStep.h"
#include "core/steps/RotatePagesStep.h"
#include "core/steps/StripMetadataStep.h"

namespace quorvelle {

const std::vector<AnyActionDefinition>& AnyActionDefinition::builtIns() {
    // A function-local static: built once, thread-safe, read-only afterwards.
    static const std::vector<AnyActionDefinition> table = {
        make<ResizeStep>(),        make<ConvertImageStep>(), make<OptimizeImageStep>(),
        make<StripMetadataStep>(), make<RotatePagesStep>(),  make<CompressPDFStep>(),
        make<PDFToTextStep>(),     make<ConvertVideoStep>(), make<ConvertAudioStep>(),
        make<RenameStep>(),
    };
    return table;
}

// A linear scan, enough for ten entries. The pointer leads into the static table, so callers may
// keep it and must not delete it.
const AnyActionDefinition* AnyActionDefinition::lookup(const QString& id) {
    for (const AnyActionDefinition& entry : builtIns())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

QString AnyActionDefinition::unreadableSettingsSummary() {
    return QStringLiteral("Settings couldn't be read");
}

} // namespace quorvelle
