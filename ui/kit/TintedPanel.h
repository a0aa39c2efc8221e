#pragma once

#include "ui/kit/Style.h"

#include <QWidget>

namespace quorvelle::ui {

// A widget on a faint fill of a tone (a banner, a badge): a rounded rectangle, or a capsule whose
// ends are half its height.
class TintedPanel : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TintedPanel)

public:
    enum class Shape { rounded, capsule };

    TintedPanel(Tone tone, qreal opacity, Shape shape, qreal cornerRadius = 6, QWidget* parent = nullptr);

    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone m_tone;
    qreal m_opacity;
    Shape m_shape;
    qreal m_cornerRadius;
};

} // namespace quorvelle::ui
