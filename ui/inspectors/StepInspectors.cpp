/*
 * Turns a step's definition id into the widget that edits that step's settings. The id is compared
 * with one step class after another, and the first match creates the inspector. The push callback
 * and the parent are passed on to the new widget, so edits made there travel back through the
 * caller's own function. A new step kind needs a branch here, or it gets no inspector.
 */
#include "ui/inspectors/StepInspectors.h"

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
#include "ui/inspectors/ConvertAudioInspector.h"
#include "ui/inspectors/ConvertInspector.h"
#include "ui/inspectors/ConvertVideoInspector.h"
#include "ui/inspectors/OptimizeInspector.h"
#include "ui/inspectors/PDFInspectors.h"
#include "ui/inspectors/RenameInspector.h"
#include "ui/inspectors/ResizeInspector.h"
#include "ui/inspectors/StripMetadataInspector.h"

namespace quorvelle::ui {
// The comparison is exact and case-sensitive. At most one branch runs, so push is moved from no
// more than once.
StepInspector* makeStepInspector(AppState& appState, const QString& definitionID, StepInspector::Push push,
                                 QWidget* parent) {
    if (definitionID == QLatin1String(ResizeStep::id))
        return new ResizeInspector(std::move(push), parent);
    if (definitionID == QLatin1String(ConvertImageStep::id))
        return new ConvertInspector(std::move(push), parent);
    if (definitionID == QLatin1String(OptimizeImageStep::id))
        return new OptimizeInspector(std::move(push), parent);
    if (definitionID == QLatin1String(RenameStep::id))
        return new RenameInspector(std::move(push), parent);
    if (definitionID == QLatin1String(StripMetadataStep::id))
        return new StripMetadataInspector(appState, std::move(push), parent);
    if (definitionID == QLatin1String(RotatePagesStep::id))
        return new RotatePagesInspector(std::move(push), parent);
    // This inspector takes no push callback, so it has no way to send back edited parameter data
    // through this function's caller.
    if (definitionID == QLatin1String(CompressPDFStep::id))
        return new CompressPDFInspector(parent);
    if (definitionID == QLatin1String(PDFToTextStep::id))
        return new PDFToTextInspector(std::move(push), parent);
    if (definitionID == QLatin1String(ConvertAudioStep::id))
        return new ConvertAudioInspector(std::move(push), parent);
    if (definitionID == QLatin1String(ConvertVideoStep::id))
        return new ConvertVideoInspector(std::move(push), parent);
    // Reached when no id matched, an empty one included; callers have to check for null before
    // using the result.
    return nullptr;
}

} // namespace quorvelle::ui
