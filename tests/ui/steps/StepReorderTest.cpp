/*
 * Checks the arithmetic of dragging a step within a vertical list, on plain rectangles with no
 * widgets. A pointer height becomes an insertion gap, and the gap becomes a landing index once the
 * dragged step's own place is taken out. Order, offsets, separators and the final move are then
 * tested from a drag holding that gap. The last two tests cover scrolling while the pointer is
 * near an edge of the view.
 */
#include "ui/steps/StepReorder.h"

#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

using namespace StepReorder;

// Three blocks of unequal heights: A 0–50, B 50–130, C 130–170 (middles 25, 90 and 150).
struct ThreeSteps : ::testing::Test {
    QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    Order order{a, b, c};
    Frames frames{{a, QRectF(0, 0, 280, 50)}, {b, QRectF(0, 50, 280, 80)}, {c, QRectF(0, 130, 280, 40)}};

    // The insertion is a gap in the stored order, 0 before A and 3 after C; the translation is how
    // far the block is pulled down, negative for up.
    StepDrag drag(const QUuid& id, int insertion, double translation = 0.0) {
        return {id, insertion, translation, 0.0};
    }
    int at(const QUuid& id) { return *indexOf(order, id); }
};

// Edges belong to a block, so y 50 still finds A. At y 130 B's bottom meets C's top, and the
// earlier step in the order wins.
TEST_F(ThreeSteps, TheStepUnderThePointer) {
    frames.insert(b, QRectF(0, 60, 280, 70)); // a gap of 10 above B
    const struct {
        QPointF point;
        std::optional<QUuid> step;
    } cases[] = {
        {{10, 10}, a},  {{10, 50}, a},  {{10, 55}, std::nullopt},  {{10, 61}, b},
        {{10, 130}, b}, {{10, 169}, c}, {{10, 171}, std::nullopt}, {{290, 10}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.point.y());
        EXPECT_EQ(stepAt(order, frames, row.point), row.step);
    }
    // A frame left over from a removed step is never found.
    EXPECT_EQ(stepAt({a, c}, frames, {10, 100}), std::nullopt);
}

// A pointer exactly on a middle does not pass it: 25 gives gap 0 and 25.5 gives gap 1. Heights
// outside the list simply pass none or all.
TEST_F(ThreeSteps, InsertionCountsTheMiddlesStrictlyAboveThePointer) {
    const struct {
        double pointerY;
        int expected;
    } cases[] = {{-20, 0}, {0, 0}, {25, 0}, {25.5, 1}, {90, 1}, {91, 2}, {150, 2}, {151, 3}, {1000, 3}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.pointerY);
        EXPECT_EQ(insertion(order, frames, row.pointerY), row.expected);
    }
    // A block not laid out yet is not counted.
    frames.remove(b);
    EXPECT_EQ(insertion(order, frames, 100), 1);
    EXPECT_EQ(insertion(order, frames, 160), 2);
}

// A gap beyond the dragged step loses one on landing, because taking the step out closes its old
// place. A starts at 0, so gap 3 lands at 2, and gaps 0 and 1 both leave it where it was. Moving
// up needs no correction: C at gap 1 lands at 1.
TEST_F(ThreeSteps, LandingAndDisplayedIndexes) {
    const struct {
        const char* name;
        QUuid dragged;
        int insertion;
        int landing;
        std::array<int, 3> displayed; // of A, B, C
    } cases[] = {
        {"A stays (before itself)", a, 0, 0, {0, 1, 2}},
        {"A stays (after itself)", a, 1, 0, {0, 1, 2}},
        {"A between B and C", a, 2, 1, {1, 0, 2}},
        {"A after C", a, 3, 2, {2, 0, 1}},
        {"B before A", b, 0, 0, {1, 0, 2}},
        {"B after C", b, 3, 2, {0, 2, 1}},
        {"C before A", c, 0, 0, {1, 2, 0}},
        {"C before B", c, 1, 1, {0, 2, 1}},
        {"C stays", c, 3, 2, {0, 1, 2}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const StepDrag value = drag(row.dragged, row.insertion);
        EXPECT_EQ(landingIndex(order, value), row.landing);
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(displayedIndex(order, value, index), row.displayed[index]) << index;
    }
    // Without a drag, or once the dragged step is gone, every block keeps its place.
    const StepDrag gone = drag(QUuid::createUuid(), 0);
    EXPECT_EQ(landingIndex(order, gone), std::nullopt);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(displayedIndex(order, std::nullopt, index), index);
        EXPECT_EQ(displayedIndex(order, gone, index), index);
    }
}

// The dragged block follows the translation but is held inside the list, and the blocks it passes
// shift by its height, not their own. A is 50 tall in a list ending at 170, so 400 is held to 120.
// B starts at 50, so -60 is held to -50 while A moves down by 80.
TEST_F(ThreeSteps, RowOffsets) {
    const struct {
        const char* name;
        std::optional<StepDrag> drag;
        std::array<double, 3> offsets; // of A, B, C
    } cases[] = {
        {"no drag", std::nullopt, {0, 0, 0}},
        {"A follows the pointer", drag(a, 1, 30), {30, 0, 0}},
        {"A past C: B and C move up by A's height", drag(a, 3, 110), {110, -50, -50}},
        {"A stops at the last block's bottom", drag(a, 3, 400), {120, -50, -50}},
        {"A stops at the top", drag(a, 0, -30), {0, 0, 0}},
        {"B before A: A moves down by B's height, B stops at the top", drag(b, 0, -60), {80, -50, 0}},
        {"C stops at the top", drag(c, 0, -500), {40, 40, -130}},
        {"C stays at the bottom", drag(c, 3, 80), {0, 0, 0}},
        {"the dragged step is gone", drag(QUuid::createUuid(), 0, 50), {0, 0, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(rowOffset(order, frames, row.drag, a), row.offsets[0]);
        EXPECT_DOUBLE_EQ(rowOffset(order, frames, row.drag, b), row.offsets[1]);
        EXPECT_DOUBLE_EQ(rowOffset(order, frames, row.drag, c), row.offsets[2]);
    }
}

// The shift is the dragged block's height, so without its frame even B, which gap 3 would move up
// by 50, stays put.
TEST_F(ThreeSteps, OffsetsNeedTheDraggedFrameAndAListedStep) {
    frames.remove(a);
    EXPECT_EQ(rowOffset(order, frames, drag(a, 3, 50), a), 0.0);
    EXPECT_EQ(rowOffset(order, frames, drag(a, 3, 50), b), 0.0);
    EXPECT_EQ(rowOffset(order, frames, drag(b, 0, 50), QUuid::createUuid()), 0.0);
}

// The line sits above a block, so the block shown first has none, and neither has the dragged one.
// With A at gap 3 the shown order is B, C, A, which leaves only C's line.
TEST_F(ThreeSteps, SeparatorsFollowTheShownOrder) {
    const struct {
        const char* name;
        std::optional<StepDrag> drag;
        std::array<bool, 3> shown; // over A, B, C
    } cases[] = {
        {"no drag: all but the first", std::nullopt, {false, true, true}},
        {"A dragged past C: B is shown first, A has none", drag(a, 3), {false, false, true}},
        {"B dragged before A", drag(b, 0), {true, false, true}},
        {"C dragged within its gap", drag(c, 3), {false, true, false}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(showsSeparator(order, row.drag, a), row.shown[0]);
        EXPECT_EQ(showsSeparator(order, row.drag, b), row.shown[1]);
        EXPECT_EQ(showsSeparator(order, row.drag, c), row.shown[2]);
    }
    EXPECT_FALSE(showsSeparator(order, std::nullopt, QUuid::createUuid()));
}

// A move holds the starting index and the gap, not the landing index: A after C is Move{0, 3}
// although A lands at 2. Whatever applies it must allow for the place the step leaves behind.
TEST_F(ThreeSteps, ADropMovesOnlyWhenTheStepWouldLandElsewhere) {
    const struct {
        const char* name;
        std::optional<StepDrag> drag;
        std::optional<Move> move;
    } cases[] = {
        {"no drag", std::nullopt, std::nullopt},
        {"A before itself", drag(a, 0), std::nullopt},
        {"A after itself", drag(a, 1), std::nullopt},
        {"A after C", drag(a, 3), Move{0, 3}},
        {"A between B and C", drag(a, 2), Move{0, 2}},
        {"B before A", drag(b, 0), Move{1, 0}},
        {"C before B", drag(c, 1), Move{2, 1}},
        {"a step that is gone", drag(QUuid::createUuid(), 0), std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dropMove(order, row.drag), row.move);
    }
}

// Landing indexes are compared, not gaps or translations. Having no landing differs from landing
// at 0, so the first drag counts as a change even though A has not left its place.
TEST_F(ThreeSteps, OnlyAChangedLandingPlaceAnimates) {
    EXPECT_TRUE(changesLanding(order, std::nullopt, drag(a, 0))) << "the first change of a drag";
    EXPECT_FALSE(changesLanding(order, drag(a, 0), drag(a, 1, 12))) << "both land at 0";
    EXPECT_TRUE(changesLanding(order, drag(a, 1), drag(a, 2)));
    const QUuid gone = QUuid::createUuid();
    EXPECT_FALSE(changesLanding(order, drag(gone, 0), drag(gone, 2))) << "neither lands";
    EXPECT_FALSE(changesLanding(order, std::nullopt, drag(gone, 2)));
    EXPECT_TRUE(changesLanding(order, drag(a, 2), drag(gone, 2)));
}

// The band at each edge is 36 deep, or a quarter of the visible height if that is less. The speed
// is 6 × depth / band and keeps growing past the edge up to 12. At y 10 of 200 the depth is 26; at
// 12.5 of 100 it is half of 25, which gives -3.
TEST(StepReorder, AutoscrollDelta) {
    const struct {
        double y, visible, expected;
    } cases[] = {
        {10, 200, -6.0 * 26 / 36}, // inside the top band of 36
        {0, 200, -6},              // at the top edge
        {-18, 200, -9},            // half a band above it
        {-36, 200, -12},           // a full band above: the fastest
        {-500, 200, -12},
        {36, 200, 0}, // the band's inner edge
        {100, 200, 0},
        {164, 200, 0},
        {190, 200, 6.0 * 26 / 36}, // inside the bottom band
        {200, 200, 6},
        {236, 200, 12},
        {900, 200, 12},
        {0, 100, -6}, // a quarter of 100: a band of 25
        {12.5, 100, -3},
        {25, 100, 0},
        {87.5, 100, 3},
        {10, 0, 0}, // nothing visible
        {10, -4, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(QStringLiteral("y %1 in %2").arg(row.y).arg(row.visible).toStdString());
        EXPECT_NEAR(autoscrollDelta(row.y, row.visible), row.expected, 1e-9);
    }
}

// The pointer is given in content coordinates, so the current scroll is subtracted first: 290 -
// 100 is 190, which is 10 from the bottom of the view. The target stays between 0 and content -
// visible, and applied is the distance really scrolled, so from 2 it is -2 rather than a full
// tick.
TEST(StepReorder, AnAutoscrollStepStaysWithinTheContent) {
    const double tick = 6.0 * 26 / 36;
    const struct {
        const char* name;
        double pointerY, current, visible, content;
        ScrollStep expected;
    } cases[] = {
        {"up from the middle", 110, 100, 200, 500, {100 - tick, -tick}},
        {"down from the middle", 290, 100, 200, 500, {100 + tick, tick}},
        {"at the top already", 10, 0, 200, 500, {0, 0}},
        {"nearly at the top", 12, 2, 200, 500, {0, -2}},
        {"at the bottom already", 490, 300, 200, 500, {300, 0}},
        {"content shorter than the view", 190, 0, 200, 150, {0, 0}},
        {"pointer in the middle", 250, 100, 200, 500, {100, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ScrollStep step = autoscrollStep(row.pointerY, row.current, row.visible, row.content);
        EXPECT_NEAR(step.target, row.expected.target, 1e-9);
        EXPECT_NEAR(step.applied, row.expected.applied, 1e-9);
    }
}

} // namespace
} // namespace quorvelle::ui
