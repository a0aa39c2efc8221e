#pragma once

#include "ui/kit/Style.h"

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <optional>

class QPainter;

namespace quorvelle::ui {

// The numbered circle that stands for a step: in a step block's header, where it tells whether the
// step does anything for the current files, and in the file list's Steps column, one per step.
class StepNumberBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepNumberBadge)

public:
    enum class Style { headerUsed, headerUnused, runs, skips, cannot };
    static constexpr int side = 15;

    // How a style is drawn: the circle's fill, or its 1-point outline, and the number's colour.
    struct Look {
        std::optional<QColor> fill;
        std::optional<QColor> outline;
        QColor number;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // On a selected row (`selection`) its texts keep their contrast with the highlight.
    static Look look(Style style, const QPalette& palette, Surface surface = Surface::window);
    static Style headerStyle(bool isUsed) { return isUsed ? Style::headerUsed : Style::headerUnused; }

    // Draws one badge centred in the rectangle; for item delegates as for this widget.
    static void paint(QPainter& painter, const QRectF& rect, int number, Style style, const QPalette& palette,
                      Surface surface = Surface::window);

    StepNumberBadge(int number, Style style, QWidget* parent = nullptr);

    int number() const { return m_number; }
    Style style() const { return m_style; }
    void setNumber(int number);
    void setStyle(Style style);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number;
    Style m_style;
};

} // namespace quorvelle::ui
