/*
 * Registers the secondary windows, each as an identifier, a translated title, an optional size and
 * a function that makes its content. The content functions hold references to the AppState and the
 * registry where a view needs them, so both must still exist whenever a window is opened.
 */
#include "app/Scenes.h"

#include "state/AppState.h"
#include "ui/compare/CompareWindow.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/windows/AboutView.h"
#include "ui/windows/DiagnosticsView.h"
#include "ui/windows/HelpView.h"
#include "ui/windows/SettingsView.h"

#include <QCoreApplication>
#include <functional>

namespace quorvelle {

void declareScenes(ui::WindowRegistry& windows, AppState& appState, ui::UiServices services) {
    // Read once and copied into the diagnostics and about functions, so both get the same version.
    const ui::AppVersion version = ui::AppVersion::of(appState.bundle());
    // No size: sized to its content and not resizable.
    auto declare = [&windows](const QString& id, const char* title, std::optional<QSize> size,
                              std::function<QWidget*()> content) {
        // The title is translated here, at declaration, so a translator installed later does not
        // change it.
        windows.declare({id, QCoreApplication::translate("Scenes", title), size, std::move(content)});
    };
    declare(QStringLiteral("settings"), "Settings", std::nullopt,
            [&appState, &windows, services] { return new ui::SettingsView(appState, windows, services); });
    // Captures only the services, as its view takes no program state.
    declare(QStringLiteral("help"), "Quorvelle Help", QSize(680, 460),
            [services] { return new ui::HelpView(services.webLinks); });
    declare(QStringLiteral("diagnostics"), "Diagnostics", QSize(600, 520),
            [&appState, services, version] { return new ui::DiagnosticsView(appState, services, version); });
    declare(QStringLiteral("preview"), "Preview", QSize(860, 640),
            [&appState] { return new ui::CompareWindow(appState); });
    declare(QStringLiteral("about"), "About Quorvelle", std::nullopt,
            [&windows, version] { return new ui::AboutView(windows, version); });
}

} // namespace quorvelle
