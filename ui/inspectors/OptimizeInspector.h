#pragma once

#include "core/steps/OptimizeParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

class QLabel;
class QSlider;

namespace quorvelle::ui {

class IndentedToggle;
class InspectorRow;
template <typename E> class ChoiceRow;

// The optimize step's JPEG and PNG settings: lossless or smaller-file mode, the highest JPEG quality a
// smaller file may use, progressive JPEG, and the PNG effort and interlacing.
class OptimizeInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptimizeInspector)

public:
    OptimizeInspector(Push push, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance) override;
    const OptimizeParameters& params() const { return m_sync.params(); }

private:
    void display(const OptimizeParameters& params);

    ChoiceRow<OptimizeMode>* m_mode;
    QLabel* m_explanation;
    InspectorRow* m_qualityRow;
    QSlider* m_quality;
    QLabel* m_qualityText;
    IndentedToggle* m_progressive;
    ChoiceRow<CompressionEffort>* m_effort;
    ChoiceRow<PNGInterlace>* m_interlace;
    ParameterSync<OptimizeParameters> m_sync;
};

} // namespace quorvelle::ui
