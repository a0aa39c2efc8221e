#pragma once

#include "state/compare/CompareZoom.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace quorvelle::ui {

// Where the comparison canvas draws, worked out on every redraw from the canvas size, the two images'
// pixel sizes and the comparison's zoom, divider and pan. Everything here is in points; image sizes
// are in pixels and no display scale enters.
struct CompareCanvasGeometry {
    static constexpr double handleSide = 28;
    static constexpr double dividerWidth = 2;
    static constexpr double labelInset = 9;
    static constexpr double zoomControlInset = 10;

    QSizeF canvas;       // W × H
    QSizeF resultSize;   // the result as drawn
    QSizeF originalSize; // the source as drawn: the result's rectangle, or its own shape inside it
    QSizeF panLimit;     // how far the pictures may move from centred, each way, per axis
    QSizeF offset;       // the stored pan clamped to the limit: where the pictures are drawn
    double dividerX = 0; // from the canvas's left edge
    bool pannable = false;

    friend bool operator==(const CompareCanvasGeometry&, const CompareCanvasGeometry&) = default;

    static CompareCanvasGeometry of(QSizeF canvas, QSize original, QSize result, CompareZoom zoom,
                                    double split, QSizeF pan);

    // Each picture centred on the canvas, moved by the offset.
    QRectF resultRect() const;
    QRectF originalRect() const;
    // The part of the canvas in which the result shows: right of the divider.
    QRectF resultMask() const;
    // The part in which the original shows: left of the divider.
    QRectF originalMask() const;
    QRectF dividerRect() const;
    QRectF handleRect() const;
    // Only the round handle itself starts a divider drag at once.
    bool isOnHandle(QPointF point) const;
    // An overlay of that size inset from the corner.
    QRectF cornerRect(QSizeF item, Qt::Corner corner, double inset) const;
};

// Points per result pixel: fit shrinks the result into the canvas but never enlarges it.
double compareZoomScale(CompareZoom zoom, QSizeF canvas, QSize result);
// The divider's position for a pointer at x: 0 … 1 across the canvas, the middle for a canvas of no
// width (or a position that is no number).
double splitAt(double x, double canvasWidth);
// Each axis clamped to −limit … +limit.
QSizeF clampedPan(QSizeF pan, QSizeF limit);
// A pan drag: the picture follows the pointer from where it was drawn when the drag began.
QSizeF pannedBy(QSizeF start, QPointF translation, QSizeF limit);

} // namespace quorvelle::ui
