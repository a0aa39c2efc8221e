#pragma once

#include "ui/kit/UiServices.h"

namespace quorvelle {

class AppState;

namespace ui {
class WindowRegistry;
}

// The windows besides the main one, each existing at most once and opened by its identifier:
// "settings", "help", "diagnostics", "preview" (the before/after comparison) and "about". None is
// opened by files arriving from outside.
void declareScenes(ui::WindowRegistry& windows, AppState& appState, ui::UiServices services);

} // namespace quorvelle
