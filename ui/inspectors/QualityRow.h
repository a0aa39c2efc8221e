#pragma once

#include "ui/inspectors/InspectorRow.h"
#include "ui/kit/AccessibleControls.h"

#include <cstdint>
#include <functional>

class QLabel;

namespace quorvelle::ui {

// "Quality": a slider over 0.1…1.0 that stores the fraction as moved, and the whole percent it
// means. A stored fraction outside the slider (0 from an imported Recipe) keeps its own percent.
class QualityRow final : public InspectorRow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QualityRow)

public:
    static constexpr int sliderSteps = 1000; // the slider's resolution over 0…1

    using PercentOf = std::function<std::int64_t(double)>;

    // percentOf: the whole percent a fraction means (the encoders' usual one when none).
    explicit QualityRow(QWidget* parent = nullptr, PercentOf percentOf = {});

    void setQuality(double fraction);
    QSlider* slider() const { return m_slider; }
    QString percentText() const;

Q_SIGNALS:
    void qualityEdited(double fraction);

private:
    QString percentFor(double fraction) const;

    PercentOf m_percentOf;
    ShownValueSlider* m_slider;
    QLabel* m_percent;
};

} // namespace quorvelle::ui
