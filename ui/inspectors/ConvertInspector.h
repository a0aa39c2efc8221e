#pragma once

#include "core/steps/ConvertParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

#include <map>
#include <vector>

class QVBoxLayout;

namespace quorvelle::ui {

// The convert step's output format and that format's encoder settings. Only the chosen format's
// controls are shown; the others' settings stay stored, so switching back brings them back.
class ConvertInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConvertInspector)

public:
    ConvertInspector(Push push, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance) override;
    const ConvertParameters& params() const { return m_sync.params(); }

private:
    using Shows = std::function<void(const ConvertParameters&)>;

    QWidget* addGroup(OutputImageFormat format, QVBoxLayout* layout);
    void addQuality(QWidget* group, double ConvertParameters::*field,
                    bool ConvertParameters::*hiddenBy = nullptr);
    void addToggle(QWidget* group, const QString& title, bool ConvertParameters::*field,
                   const QString& help = {});
    void addEffort(QWidget* group, CompressionEffort ConvertParameters::*field);
    void display(const ConvertParameters& params);

    std::map<OutputImageFormat, QWidget*> m_groups;
    std::vector<Shows> m_shows; // each control's way of showing its field
    ParameterSync<ConvertParameters> m_sync;
};

} // namespace quorvelle::ui
