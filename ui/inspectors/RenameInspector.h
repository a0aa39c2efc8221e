#pragma once

#include "core/steps/RenameParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

#include <map>
#include <vector>

class QVBoxLayout;

namespace quorvelle::ui {

// The rename step's operation and, below it, only that operation's controls. The other operations'
// fields keep their values while hidden, so switching back shows what was entered before.
class RenameInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenameInspector)

public:
    static constexpr std::int64_t stepperMaximum = 1'000'000;

    RenameInspector(Push push, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance) override;
    const RenameParameters& params() const { return m_sync.params(); }

private:
    using Shows = std::function<void(const RenameParameters&)>;

    QWidget* addGroup(RenameOperation operation, QVBoxLayout* layout);
    void addText(QWidget* group, const QString& title, QString RenameParameters::*field, bool inRow = true);
    void addStart(QWidget* group);
    void addTokens(QWidget* group);
    void display(const RenameParameters& params);

    std::map<RenameOperation, QWidget*> m_groups;
    std::vector<Shows> m_shows; // each control's way of showing its field
    ParameterSync<RenameParameters> m_sync;
};

} // namespace quorvelle::ui
