#pragma once

#include "state/update/BundleInformation.h"
#include "ui/kit/UiServices.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace quorvelle {
class AppState;
class UpdaterService;
} // namespace quorvelle

namespace quorvelle::ui {

class WindowRegistry;

// The settings window's content: General (the run settings and the welcome sheet), Updates (the
// update framework's controls, or why there are none) and Advanced (diagnostics, the Recipe folder,
// resetting the welcome). It keeps no setting of its own: every control reads and writes the state.
class SettingsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)

public:
    static constexpr int contentWidth = 460;
    enum Tab { general, updates, advanced };

    // The bundle gives the Updates tab's channel and version.
    SettingsView(AppState& appState, UpdaterService& updater, BundleInformation bundle,
                 WindowRegistry& windows, UiServices services, QWidget* parent = nullptr);

    QTabWidget& tabs() const { return *m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeGeneralTab();
    QWidget* makeUpdatesTab();
    QWidget* makeAdvancedTab();
    // The framework keeps the automatic-checks setting; the toggle shows it each time the tab shows.
    void readAutomaticChecks();

    AppState& m_appState;
    UpdaterService& m_updater;
    BundleInformation m_bundle;
    WindowRegistry& m_windows;
    UiServices m_services;
    QTabWidget* m_tabs;
    QCheckBox* m_automaticChecks = nullptr;
};

} // namespace quorvelle::ui
