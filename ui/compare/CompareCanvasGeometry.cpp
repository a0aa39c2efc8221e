/*
 * Works out where the pictures, divider, handle and overlays lie, from its arguments alone and
 * without painting. The steps in of() build on each other: the zoom gives the result's size, the
 * original is fitted into that, the overhang gives the pan limit, and the limit gives the offset.
 * The rectangle methods then read only the stored fields, so a kept copy goes on describing the
 * moment it was made.
 */
#include "ui/compare/CompareCanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace quorvelle::ui {

double compareZoomScale(CompareZoom zoom, QSizeF canvas, QSize result) {
    switch (zoom) {
    case CompareZoom::fit:
        if (result.width() < 1 || result.height() < 1)
            return 1;
        // A 1600 × 900 result in an 800 × 600 canvas gives min(0.5, 0.67, 1) = 0.5; a 400 × 300
        // result stops at 1.
        return std::min({canvas.width() / result.width(), canvas.height() / result.height(), 1.0});
    case CompareZoom::actual:
        return 1;
    case CompareZoom::doubled:
        return 2;
    }
    return 1;
}

double splitAt(double x, double canvasWidth) {
    // Written as a negated comparison so that a NaN width also ends up in the middle.
    if (!(canvasWidth > 0) || !std::isfinite(x))
        return 0.5;
    return std::clamp(x / canvasWidth, 0.0, 1.0);
}

QSizeF clampedPan(QSizeF pan, QSizeF limit) {
    auto clamp = [](double value, double bound) {
        // A value that is no number becomes 0, which is centred. The bound must not be negative,
        // as clamp needs its low end below its high end; of() ensures this with max(0, …).
        return std::isfinite(value) ? std::clamp(value, -bound, bound) : 0.0;
    };
    return {clamp(pan.width(), limit.width()), clamp(pan.height(), limit.height())};
}

QSizeF pannedBy(QSizeF start, QPointF translation, QSizeF limit) {
    return clampedPan({start.width() + translation.x(), start.height() + translation.y()}, limit);
}

CompareCanvasGeometry CompareCanvasGeometry::of(QSizeF canvas, QSize original, QSize result, CompareZoom zoom,
                                                double split, QSizeF pan) {
    CompareCanvasGeometry geometry;
    geometry.canvas = canvas;
    const double w = result.width();
    const double h = result.height();
    if (w >= 1 && h >= 1) {
        const double scale = compareZoomScale(zoom, canvas, result);
        geometry.resultSize = {w * scale, h * scale};
    } else {
        geometry.resultSize = {0, 0};
    }
    const QSizeF d = geometry.resultSize;

    const double ow = original.width();
    const double oh = original.height();
    if (w < 1 || ow < 1 || oh < 1) {
        geometry.originalSize = d;
    } else {
        // The source inside the result's rectangle with its own aspect ratio. Within two result
        // pixels of that rectangle both take it exactly: only rounding made their shapes differ.
        const double fitted = std::min(d.width() / ow, d.height() / oh);
        const QSizeF f{ow * fitted, oh * fitted};
        // Two result pixels expressed in points. A 1000 × 500 result drawn at 500 × 250 gives a
        // tolerance of 1: a 2000 × 1001 original fits at about 499.5 × 250 and takes the full
        // rectangle, while a 1000 × 1000 one stays 250 × 250.
        const double tolerance = 2 * d.width() / w;
        const bool same = d.width() - f.width() <= tolerance && d.height() - f.height() <= tolerance;
        geometry.originalSize = same ? d : f;
    }

    // Half the overhang on each axis: 1200 points in an 800-point canvas may move 200 either way.
    // An axis that fits gets 0 and stays centred.
    geometry.panLimit = {std::max(0.0, (d.width() - canvas.width()) / 2),
                         std::max(0.0, (d.height() - canvas.height()) / 2)};
    geometry.offset = clampedPan(pan, geometry.panLimit);
    // A stored split outside 0 … 1 (or no number) is drawn at the nearest edge (or the middle).
    const double shownSplit = std::isfinite(split) ? std::clamp(split, 0.0, 1.0) : 0.5;
    geometry.dividerX = shownSplit * canvas.width();
    geometry.pannable = canvas.width() < d.width() || canvas.height() < d.height();
    return geometry;
}

namespace {

QRectF centred(QSizeF canvas, QSizeF size, QSizeF offset) {
    return {(canvas.width() - size.width()) / 2 + offset.width(),
            (canvas.height() - size.height()) / 2 + offset.height(), size.width(), size.height()};
}

} // namespace

QRectF CompareCanvasGeometry::resultRect() const {
    return centred(canvas, resultSize, offset);
}

QRectF CompareCanvasGeometry::originalRect() const {
    return centred(canvas, originalSize, offset);
}

// Starts at dividerX, where originalMask ends, so the two halves meet without overlapping.
QRectF CompareCanvasGeometry::resultMask() const {
    const double left = std::min(dividerX, canvas.width());
    return {left, 0, canvas.width() - left, canvas.height()};
}

QRectF CompareCanvasGeometry::originalMask() const {
    return {0, 0, std::clamp(dividerX, 0.0, canvas.width()), canvas.height()};
}

QRectF CompareCanvasGeometry::dividerRect() const {
    return {dividerX - dividerWidth / 2, 0, dividerWidth, canvas.height()};
}

QRectF CompareCanvasGeometry::handleRect() const {
    return {dividerX - handleSide / 2, canvas.height() / 2 - handleSide / 2, handleSide, handleSide};
}

bool CompareCanvasGeometry::isOnHandle(QPointF point) const {
    const QPointF centre = handleRect().center();
    // Measured as a circle, so the corners of handleRect miss: a point 12 across and 12 down is
    // about 17 from the centre, beyond the radius of 14.
    return std::hypot(point.x() - centre.x(), point.y() - centre.y()) <= handleSide / 2;
}

QRectF CompareCanvasGeometry::cornerRect(QSizeF item, Qt::Corner corner, double inset) const {
    const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
    // The far edges subtract the item's own size: an item 60 wide with inset 9 in an 800-point
    // canvas starts at 731.
    const double x = right ? canvas.width() - inset - item.width() : inset;
    const double y = bottom ? canvas.height() - inset - item.height() : inset;
    return {QPointF(x, y), item};
}

} // namespace quorvelle::ui
