/*
 * Works through the arithmetic that places two pictures, the divider and the overlays on the
 * comparison canvas, with plain numbers and no widget. CompareCanvasGeometry::of turns the canvas,
 * both picture sizes, the zoom, the split and the stored pan into drawn sizes, a clamped offset
 * and the divider's place; the rectangles and the handle test are then asked of that value. The
 * free functions splitAt and pannedBy go the other way, from a pointer or a drag to a split and a
 * pan.
 */
#include "ui/compare/CompareCanvasGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads sit in the namespace of
// the Qt types, which these macros open when Qt is built with one. Without them a failed
// comparison would print the objects' bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QSizeF& size, std::ostream* stream) {
    *stream << size.width() << " x " << size.height();
}
inline void PrintTo(const QRectF& rect, std::ostream* stream) {
    *stream << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}
QT_END_NAMESPACE

namespace quorvelle::ui {
namespace {

TEST(CompareCanvasGeometry, SizesOffsetsAndDividerFollowTheZoomAndTheCanvas) {
    struct Row {
        std::string name;
        QSizeF canvas;
        QSize original;
        QSize result;
        CompareZoom zoom;
        double split;
        QSizeF pan;
        // Fit scales by the smaller of the two side ratios and by no more than 1: 1600 × 1000 on
        // 800 × 600 takes min(0.5, 0.6), giving 800 × 500, while 64 × 48 stays as it is.
        QSizeF resultSize;
        // The source is fitted into the drawn result, not into the canvas: 500 × 1000 beside a
        // result drawn 500 × 250 scales by min(1, 0.25) to 125 × 250. Fitting 1000 × 500 into 999
        // × 500 would give a height of 499.5, so a source that close takes the result's size
        // outright, as does one without pixels.
        QSizeF originalSize;
        // Half the overhang on each axis, and never below zero: 4000 on a canvas 800 wide gives
        // (4000 − 800) ÷ 2 = 1600, a height of 500 on 600 gives 0.
        QSizeF panLimit;
        // The stored pan held within plus or minus the limit, axis by axis: {70, 70} under a limit
        // of {0, 150} is drawn as {0, 70}.
        QSizeF offset;
        // The split, held to 0 to 1, times the canvas width: 0.25 × 800 = 200, and 1.5 ends at
        // 800. NaN would pass through a plain clamp, so it has a row of its own and counts as 0.5.
        // The pictures play no part: a result without pixels still has its divider at 400.
        double dividerX;
        // One axis with an overhang is enough, as with the limit {0, 150}.
        bool pannable;
    };
    // clang-format off
    const std::vector<Row> rows{
        // name, canvas, original, result,
        //     zoom, split, stored pan,
        //     result drawn, source drawn, pan limit, drawn offset, divider x, pannable
        {"fit shrinks a larger result", {800, 600}, {1600, 1000}, {1600, 1000},
            CompareZoom::fit, 0.5, {0, 0},
            {800, 500}, {800, 500}, {0, 0}, {0, 0}, 400, false},
        {"fit never enlarges a smaller one", {800, 600}, {64, 48}, {64, 48},
            CompareZoom::fit, 0.25, {0, 0},
            {64, 48}, {64, 48}, {0, 0}, {0, 0}, 200, false},
        {"a picture that fits never moves", {800, 600}, {64, 48}, {64, 48},
            CompareZoom::doubled, 0.5, {100, -40},
            {128, 96}, {128, 96}, {0, 0}, {0, 0}, 400, false},
        {"100 % pans half the overhang", {800, 600}, {4000, 500}, {4000, 500},
            CompareZoom::actual, 0.5, {-5000, 0},
            {4000, 500}, {4000, 500}, {1600, 0}, {-1600, 0}, 400, true},
        {"200 % pans further", {800, 600}, {4000, 500}, {4000, 500},
            CompareZoom::doubled, 0.5, {5000, 300},
            {8000, 1000}, {8000, 1000}, {3600, 200}, {3600, 200}, 400, true},
        {"a stored pan within the limit is drawn as it is", {800, 600}, {2000, 1000}, {2000, 1000},
            CompareZoom::actual, 1, {-120, 55.5},
            {2000, 1000}, {2000, 1000}, {600, 200}, {-120, 55.5}, 800, true},
        {"only a taller picture pans", {800, 600}, {400, 900}, {400, 900},
            CompareZoom::actual, 0, {70, 70},
            {400, 900}, {400, 900}, {0, 150}, {0, 70}, 0, true},
        {"a source off by rounding takes the result's rectangle", {2000, 2000}, {1000, 500}, {999, 500},
            CompareZoom::fit, 0.5, {0, 0},
            {999, 500}, {999, 500}, {0, 0}, {0, 0}, 1000, false},
        {"a quarter-turned source keeps its shape", {2000, 2000}, {500, 1000}, {1000, 500},
            CompareZoom::fit, 0.5, {0, 0},
            {1000, 500}, {250, 500}, {0, 0}, {0, 0}, 1000, false},
        {"a shrunk result fits its source into the drawn size", {500, 500}, {500, 1000}, {1000, 500},
            CompareZoom::fit, 0.5, {0, 0},
            {500, 250}, {125, 250}, {0, 0}, {0, 0}, 250, false},
        {"a result without pixels draws nothing", {800, 600}, {64, 48}, {0, 48},
            CompareZoom::fit, 0.5, {10, 10},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, 400, false},
        {"a source without pixels takes the result's size", {800, 600}, {0, 0}, {64, 48},
            CompareZoom::fit, 0.5, {0, 0},
            {64, 48}, {64, 48}, {0, 0}, {0, 0}, 400, false},
        {"a divider stored past the edge is drawn at it", {800, 600}, {64, 48}, {64, 48},
            CompareZoom::fit, 1.5, {0, 0},
            {64, 48}, {64, 48}, {0, 0}, {0, 0}, 800, false},
        {"a divider that is no number is drawn in the middle", {800, 600}, {64, 48}, {64, 48},
            CompareZoom::fit, std::nan(""), {0, 0},
            {64, 48}, {64, 48}, {0, 0}, {0, 0}, 400, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto geometry =
            CompareCanvasGeometry::of(row.canvas, row.original, row.result, row.zoom, row.split, row.pan);
        EXPECT_EQ(geometry.resultSize, row.resultSize);
        EXPECT_EQ(geometry.originalSize, row.originalSize);
        EXPECT_EQ(geometry.panLimit, row.panLimit);
        EXPECT_EQ(geometry.offset, row.offset);
        EXPECT_DOUBLE_EQ(geometry.dividerX, row.dividerX);
        EXPECT_EQ(geometry.pannable, row.pannable);
    }
}

TEST(CompareCanvasGeometry, PicturesAreCentredAndMovedByTheOffsetAndTheResultShowsRightOfTheDivider) {
    // The small result sits in the middle on the grey; the differently shaped source is centred on it.
    const auto small =
        CompareCanvasGeometry::of({800, 600}, {24, 48}, {64, 48}, CompareZoom::fit, 0.25, {0, 0});
    // A picture starts at half the space left over, (800 − 64) ÷ 2 = 368 and (600 − 48) ÷ 2 = 276;
    // the narrower source at (800 − 24) ÷ 2 = 388.
    EXPECT_EQ(small.resultRect(), QRectF(368, 276, 64, 48));
    EXPECT_EQ(small.originalRect(), QRectF(388, 276, 24, 48));
    // The mask runs from the divider, 0.25 × 800 = 200, to the right edge over the full height, so
    // it takes in the ground around the picture too.
    EXPECT_EQ(small.resultMask(), QRectF(200, 0, 600, 600));
    // The line is 2 wide and the handle 28 across, both centred on the divider: 200 − 1 = 199, 200
    // − 14 = 186, and 300 − 14 = 286 down.
    EXPECT_EQ(small.dividerRect(), QRectF(199, 0, 2, 600));
    EXPECT_EQ(small.handleRect(), QRectF(186, 286, 28, 28));

    const auto panned =
        CompareCanvasGeometry::of({800, 600}, {4000, 3000}, {4000, 3000}, CompareZoom::actual, 1, {-100, 30});
    // A picture larger than the canvas starts at a negative place, and the offset is added to it:
    // (800 − 4000) ÷ 2 − 100 = −1700, (600 − 3000) ÷ 2 + 30 = −1170.
    EXPECT_EQ(panned.resultRect(), QRectF(-1700, -1170, 4000, 3000));
    // One offset moves both pictures; otherwise the two halves would no longer meet at the
    // divider.
    EXPECT_EQ(panned.originalRect(), panned.resultRect());
    EXPECT_TRUE(panned.resultMask().isEmpty()) << "at 1 only the source shows";
    const auto covered =
        CompareCanvasGeometry::of({800, 600}, {64, 48}, {64, 48}, CompareZoom::fit, 0, {0, 0});
    EXPECT_EQ(covered.resultMask(), QRectF(0, 0, 800, 600)) << "at 0 the result covers the canvas";
}

// The handle's circle has a radius of 14 around {400, 300}: {400, 286.5} is 13.5 away and counts,
// {415, 300} is 15 away and does not. {412, 312} is inside the 28 × 28 square but about 17 from
// the centre.
TEST(CompareCanvasGeometry, OnlyTheRoundHandleStartsADividerDrag) {
    const auto geometry =
        CompareCanvasGeometry::of({800, 600}, {64, 48}, {64, 48}, CompareZoom::fit, 0.5, {0, 0});
    struct Row {
        QPointF point;
        bool onHandle;
    };
    for (const Row& row : std::vector<Row>{{{400, 300}, true},
                                           {{413, 300}, true},
                                           {{400, 286.5}, true},
                                           {{415, 300}, false},
                                           {{412, 312}, false}, // the square's corner, outside the circle
                                           {{400, 100}, false}}) {
        SCOPED_TRACE(testing::Message() << row.point.x() << ", " << row.point.y());
        EXPECT_EQ(geometry.isOnHandle(row.point), row.onHandle);
    }
}

TEST(CompareCanvasGeometry, DraggingMovesTheDividerWithinTheCanvasAndThePanWithinItsLimit) {
    struct SplitRow {
        double x;
        double width;
        double split;
    };
    // The split is x ÷ width held to 0 to 1, so 200 ÷ 800 gives 0.25 and −50 gives 0. A width of 0
    // cannot be divided by, and the answer is then the middle, 0.5.
    for (const SplitRow& row : std::vector<SplitRow>{
             {400, 800, 0.5}, {0, 800, 0}, {-50, 800, 0}, {900, 800, 1}, {200, 800, 0.25}, {10, 0, 0.5}}) {
        SCOPED_TRACE(testing::Message() << row.x << " in " << row.width);
        EXPECT_DOUBLE_EQ(splitAt(row.x, row.width), row.split);
    }

    struct PanRow {
        QSizeF start;
        QPointF translation;
        QSizeF limit;
        QSizeF pan;
    };
    // Start plus translation, clamped on each axis: −1600 + 3500 = 1900 stops at 1600 and 50 + 200
    // = 250 at 100. A limit of 0 keeps its axis at 0 however far the drag goes, as the 30 in the
    // second row shows.
    for (const PanRow& row : std::vector<PanRow>{{{0, 0}, {-30, 12}, {1600, 100}, {-30, 12}},
                                                 {{100, 0}, {-2000, 30}, {1600, 0}, {-1600, 0}},
                                                 {{-1600, 50}, {3500, 200}, {1600, 100}, {1600, 100}}}) {
        SCOPED_TRACE(testing::Message() << row.translation.x() << ", " << row.translation.y());
        EXPECT_EQ(pannedBy(row.start, row.translation, row.limit), row.pan);
    }
}

TEST(CompareCanvasGeometry, OverlaysSitInsetFromTheirCorners) {
    const auto geometry =
        CompareCanvasGeometry::of({800, 600}, {64, 48}, {64, 48}, CompareZoom::fit, 0.5, {0, 0});
    // The inset counts from the two sides that meet in the corner: 9 for the labels, so 800 − 50 −
    // 9 = 741, and 10 for the zoom control, so 800 − 120 − 10 = 670 and 600 − 30 − 10 = 560.
    EXPECT_EQ(geometry.cornerRect({60, 20}, Qt::TopLeftCorner, CompareCanvasGeometry::labelInset),
              QRectF(9, 9, 60, 20));
    EXPECT_EQ(geometry.cornerRect({50, 20}, Qt::TopRightCorner, CompareCanvasGeometry::labelInset),
              QRectF(741, 9, 50, 20));
    EXPECT_EQ(geometry.cornerRect({120, 30}, Qt::BottomRightCorner, CompareCanvasGeometry::zoomControlInset),
              QRectF(670, 560, 120, 30));
}

} // namespace
} // namespace quorvelle::ui
