/*
 * Collects references to four AppState objects; the AppState must outlive the result.
 */
#include "ui/tools/ToolSetupSources.h"

#include "state/AppState.h"

namespace quorvelle::ui {

ToolSetupSources ToolSetupSources::of(AppState& appState) {
    return {appState.toolState(), appState.previewState(), appState.runState(), appState.settings()};
}

} // namespace quorvelle::ui
