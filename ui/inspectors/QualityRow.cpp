/*
 * Maps a quality fraction to a slider position in thousandths and prints its percent beside it. A
 * user's move runs from slider to fraction to qualityEdited; setQuality runs the other way with
 * the slider's signals blocked, so showing a value is not reported as an edit. Both directions
 * make their text with percentFor.
 */
#include "ui/inspectors/QualityRow.h"

#include "core/text/LocaleNumbers.h"
#include "core/text/ProgressPercent.h"

#include <QFontDatabase>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace quorvelle::ui {

QualityRow::QualityRow(QWidget* parent, PercentOf percentOf)
    : InspectorRow(tr("Quality"), parent)
    , m_percentOf(percentOf ? std::move(percentOf) : PercentOf([](double fraction) -> std::int64_t {
        return progressPercent(fraction);
    }))
    , m_slider(new ShownValueSlider(Qt::Horizontal, this))
    , m_percent(new QLabel(this)) {
    m_slider->setObjectName(QStringLiteral("qualitySlider"));
    m_slider->setAccessibleName(tr("Quality"));
    // Positions 100 to 1000, so 0.1 to 1.0. Set before the connections below, as raising the
    // initial 0 to 100 emits valueChanged.
    m_slider->setRange(sliderSteps / 10, sliderSteps);
    // Read as the percent the row shows, not in the slider's finer steps.
    m_slider->setShownValue([this](int position) { return int(m_percentOf(double(position) / sliderSteps)); },
                            QStringLiteral("%"));
    // A drag is one edit (one undo entry), taken when the slider is let go; the percent follows along.
    m_slider->setTracking(false);
    m_percent->setObjectName(QStringLiteral("qualityPercent"));
    m_percent->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_percent->setFixedWidth(36);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addContent(m_slider);
    addContent(m_percent);
    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int value) { m_percent->setText(percentFor(double(value) / sliderSteps)); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        const double fraction = double(value) / sliderSteps;
        m_percent->setText(percentFor(fraction));
        Q_EMIT qualityEdited(fraction);
    });
}

void QualityRow::setQuality(double fraction) {
    const QSignalBlocker block(m_slider);
    // NaN and infinities go to the top position, as lround has no usable result for them.
    const double position = std::isfinite(fraction) ? fraction * sliderSteps : sliderSteps;
    m_slider->setValue(static_cast<int>(std::lround(std::clamp<double>(position, 0, sliderSteps))));
    // The text comes from the fraction, not the slider: 0.05 gives position 50, which the range
    // raises to 100, yet the text still describes 0.05.
    m_percent->setText(percentFor(fraction));
}

QString QualityRow::percentFor(double fraction) const {
    return numberText(m_percentOf(fraction)) + u'%';
}

QString QualityRow::percentText() const {
    return m_percent->text();
}

} // namespace quorvelle::ui
