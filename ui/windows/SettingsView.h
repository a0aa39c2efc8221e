#pragma once

#include "ui/kit/UiServices.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QPushButton;
class QFrame;
class QTabBar;

namespace quorvelle {
class AppState;
}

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

    SettingsView(AppState& appState, WindowRegistry& windows, UiServices services, QWidget* parent = nullptr);

    QTabBar& tabs() const { return *m_tabs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeGeneralTab();
    QWidget* makeUpdatesTab();
    QWidget* makeAdvancedTab();
    // The window is as tall as the selected tab needs, not as the tallest one.
    void showPage(int index);
    // The framework keeps the automatic-checks setting; the toggle shows it each time the tab shows.
    void readAutomaticChecks();

    AppState& m_appState;
    WindowRegistry& m_windows;
    UiServices m_services;
    QTabBar* m_tabs;
    QFrame* m_pane;
    std::vector<QWidget*> m_pages;
    QCheckBox* m_automaticChecks = nullptr;
};

} // namespace quorvelle::ui
