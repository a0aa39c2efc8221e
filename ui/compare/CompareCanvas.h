#pragma once

#include "ui/compare/CompareCanvasGeometry.h"

#include <QPixmap>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace quorvelle {
class ComparePreview;
}

namespace quorvelle::ui {

// The comparison's image area: the source left of a divider and the trial's result right of it, one
// over the other, with the divider's handle, the corner labels and the zoom control. Dragging the
// handle moves the divider; dragging the picture pans it when it is larger than the canvas, else
// moves the divider too. Zoom, divider and pan are the comparison's own, so they outlast the canvas;
// only the offset at which a pan drag began is kept here. Assistive technology reads it as a slider
// whose value is the divider's position.
class CompareCanvas final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompareCanvas)

public:
    static inline const QString accessibleLabel = QStringLiteral("Divider between original and result");
    static constexpr double accessibleStep = 0.1;

    explicit CompareCanvas(ComparePreview& preview, QWidget* parent = nullptr);

    ComparePreview& preview() const { return m_preview; }
    // Of the canvas's size and the comparison's images, zoom, divider and pan now.
    CompareCanvasGeometry geometry() const;
    // A fresh canvas for a newly shown result: no pan drag under way.
    void forgetDrag();
    std::optional<QSizeF> panStart() const { return m_panStart; }

    QWidget* zoomControl() const { return m_zoomControl; }
    QLabel* originalLabel() const { return m_originalLabel; }
    QLabel* resultLabel() const { return m_resultLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The arrows move the divider as a slider's do, by a tenth; Home and End to either edge.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Drag { none, handle, pressed, divider, pan };

    void placeOverlays();
    void showZoom();
    void updateCursor(QPointF position);

    ComparePreview& m_preview;
    QPixmap m_original; // the comparison's images, converted once for drawing
    QPixmap m_result;
    QLabel* m_originalLabel;
    QLabel* m_resultLabel;
    QWidget* m_zoomControl;
    QButtonGroup* m_zoomButtons;
    std::optional<QSizeF> m_panStart;
    Drag m_drag = Drag::none;
    QPointF m_pressPosition;
    CompareCanvasGeometry m_dragGeometry; // as drawn when the drag began
};

} // namespace quorvelle::ui
