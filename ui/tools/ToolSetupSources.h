#pragma once

namespace quorvelle {
class AppSettings;
class AppState;
class PreviewState;
class RunState;
class ToolState;
} // namespace quorvelle

namespace quorvelle::ui {

// The state objects the tool setup reads and drives, all owned by the AppState.
struct ToolSetupSources {
    ToolState& tools;
    PreviewState& preview; // the plan whose missing tools the banner names
    RunState& run;         // the tools' buttons wait while a run is under way
    AppSettings& settings; // whether confirmations list brew's command lines

    static ToolSetupSources of(AppState& appState);
};

} // namespace quorvelle::ui
