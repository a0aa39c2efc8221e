#pragma once

#include "core/steps/ConvertVideoParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

#include <vector>

class QLabel;

namespace quorvelle::ui {

class IndentedToggle;
class QualityRow;
template <typename E> class ChoiceRow;

// What the convert-video step makes and, below, only that choice's settings: a size limit and the
// sound for MP4, size, frame rate and quality for an animated GIF.
class ConvertVideoInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConvertVideoInspector)

public:
    ConvertVideoInspector(Push push, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance) override;

    // The fixed choices with the stored value among them, ascending: a value from elsewhere shows
    // as its own entry until another is picked.
    static std::vector<std::int64_t> choicesWith(std::vector<std::int64_t> fixed, std::int64_t current);

private:
    void display(const ConvertVideoParameters& params);

    ChoiceRow<VideoPreset>* m_preset;
    ChoiceRow<VideoMaxSize>* m_maxSize;
    ChoiceRow<std::int64_t>* m_longSide;
    IndentedToggle* m_keepAudio;
    ChoiceRow<std::int64_t>* m_frameRate;
    QualityRow* m_quality;
    QLabel* m_description;
    ParameterSync<ConvertVideoParameters> m_sync;
};

} // namespace quorvelle::ui
