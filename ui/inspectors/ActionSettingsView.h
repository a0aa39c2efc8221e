#pragma once

#include "core/plan/Pipeline.h"

#include <QWidget>

class QLabel;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// A step's settings under its block header. Stand-in until the step inspectors arrive: it shows the
// step kind's one-line summary of the stored settings, and changes nothing.
class ActionSettingsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionSettingsView)

public:
    ActionSettingsView(AppState& appState, const ActionInstance& instance, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance);

private:
    QLabel* m_summary;
};

} // namespace quorvelle::ui
