#pragma once

#include "core/plan/Pipeline.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class StepInspector;
class WebLinks;

// A step's settings under its block header: the inspector of its kind, then one line for each tool
// the step still lacks with its current settings. A kind this version does not know gets a sentence
// and no way to edit its data.
class ActionSettingsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionSettingsView)

public:
    // Addresses in the tool lines open through `webLinks`.
    ActionSettingsView(AppState& appState, const ActionInstance& instance, WebLinks& webLinks,
                       QWidget* parent = nullptr);

    // The step's new copy (after an edit, an undo, a Recipe loaded). The view also follows the
    // step list by itself, so a copy handed in late is harmless.
    void setInstance(const ActionInstance& instance);

    // Null for a step kind this version does not know.
    StepInspector* inspector() const { return m_inspector; }
    QStringList toolLines() const;

private:
    void rebuild();
    void updateToolLines();
    void followPipeline();

    AppState& m_appState;
    WebLinks& m_webLinks;
    ActionInstance m_instance;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
    StepInspector* m_inspector = nullptr;
    QWidget* m_toolLinesView;
    QVBoxLayout* m_toolLinesLayout;
};

} // namespace quorvelle::ui
