/*
 * Keeps the table of built-in step definitions and finds one by its id. The table is made on the
 * first call that needs it, and lookup goes through builtIns, so no caller has to set it up
 * beforehand.
 */
#include "core/AnyActionDefinition.h"

#include "core/CompressPDFStep.h"
#include "core/ConvertAudioStep.h"
#include "core/ConvertImageStep.h"
#include "core/ConvertVideoStep.h"
#include "core/OptimizeImageStep.h"
#include "core/PDFToTextStep.h"
#include "core/RenameStep.h"
#include "core/ResizeStep.h"
#include "core/RotatePagesStep.h"
#include "core/StripMetadataStep.h"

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

// Scans the table in order and returns the first match, or null for an unknown id. The pointer
// leads into the static table, so callers must not delete it.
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
