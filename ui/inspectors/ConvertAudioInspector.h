#pragma once

#include "core/steps/ConvertAudioParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

class QLabel;

namespace quorvelle::ui {

template <typename E> class ChoiceRow;

// The convert-audio step's format and, for the formats with a bit rate, its quality, with a line
// about the format whose tooltip states the exact encoding.
class ConvertAudioInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConvertAudioInspector)

public:
    ConvertAudioInspector(Push push, QWidget* parent = nullptr);

    void setInstance(const ActionInstance& instance) override;

    // The exact encoding of these settings, in one paragraph.
    static QString encodingHelp(const ConvertAudioParameters& params);

private:
    void display(const ConvertAudioParameters& params);

    ChoiceRow<AudioFormat>* m_format;
    ChoiceRow<AudioQuality>* m_quality;
    QLabel* m_description;
    ParameterSync<ConvertAudioParameters> m_sync;
};

} // namespace quorvelle::ui
