#pragma once

#include "core/steps/ResizeParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace quorvelle::ui {

class DimensionRow;
class InspectorRow;

// The resize step's mode, target size, scale and upscaling. It sets no bounds: the plan judges the
// numbers. Every field keeps its value whatever the mode, so switching back shows the earlier numbers.
class ResizeInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResizeInspector)

public:
    ResizeInspector(Push push, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance) override;
    const ResizeParameters& params() const { return m_sync.params(); }

private:
    void display(const ResizeParameters& params);

    QComboBox* m_mode;
    DimensionRow* m_width;
    DimensionRow* m_height;
    InspectorRow* m_scaleRow;
    QSlider* m_scale;
    QLabel* m_scaleText;
    QCheckBox* m_neverUpscale;
    ParameterSync<ResizeParameters> m_sync;
};

} // namespace quorvelle::ui
