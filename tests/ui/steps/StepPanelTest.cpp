/*
 * Drives the whole step panel over a real state: opening the Library, stacking the blocks,
 * hovering, removing, dragging, autoscrolling and locking. Input arrives in three ways: as mouse
 * events through the window, as events sent straight to a block, or as direct calls to the list's
 * drag methods. Results are read back from the step order, the undo stack, the focus state and the
 * blocks' positions. Frames from stepFrames are in the list's coordinates and have to be copied
 * before a drag when a test needs the starting layout. Positions are compared right after an edit,
 * which works only while motion is reduced; the sliding test turns motion on and waits instead.
 */
#include "StepViewsTesting.h"
#include "state/focus/StepFocusState.h"
#include "state/settings/AppSettings.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "ui/recipes/RecipePickerMenu.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QWindow>
#include <cmath>

namespace quorvelle {
namespace {

using test::makeStep;

class StepPanelTest : public test::StepViewsTest {};

// With no steps the body shows suggestions and a second way to add one. Both add buttons lead to
// the same Library tab, and the popover hangs from the header's button whichever was clicked.
TEST_F(StepPanelTest, AnEmptyListOffersTheLibraryUnderTheAddButton) {
    ui::StepPanel& shown = showPanel();
    EXPECT_FALSE(shown.showsSteps());
    EXPECT_TRUE(shown.suggestions()->isVisible());
    EXPECT_EQ(shown.recipeMenu()->text(), QStringLiteral("No Recipe"));
    EXPECT_EQ(shown.recipeMenu()->accessibleName(), QStringLiteral("Recipe: No Recipe"));
    EXPECT_EQ(shown.addButton()->toolTip(), QStringLiteral("Add a step or use a Recipe (Ctrl+Shift+A)"));
    EXPECT_EQ(shown.addButton()->accessibleName(), QStringLiteral("Add Step"));
    EXPECT_EQ(shown.emptyAddStepButton()->text(), QStringLiteral("Add Step…"));
    ASSERT_TRUE(shown.emptyAddStepButton()->isVisible());

    QTest::mouseClick(shown.emptyAddStepButton(), Qt::LeftButton);
    EXPECT_EQ(state->libraryTab(), LibraryTab::steps);
    ASSERT_NE(library->popover(), nullptr);
    EXPECT_TRUE(library->popover()->isVisible());
    const QRect button(shown.addButton()->mapToGlobal(QPoint(0, 0)), shown.addButton()->size());
    const QRect frame = library->popover()->geometry();
    // QRect's bottom is its last row, one less than top plus height. A button at top 10 and 20
    // high has bottom 29, so a popover starting at 30 has a gap of 0.
    EXPECT_LE(std::abs(frame.top() - button.bottom() - 1), 4) << "under the add button";
    EXPECT_TRUE(frame.left() <= button.center().x() && button.center().x() <= frame.right())
        << "hanging from the add button";
    // The add button asks again for the same tab: still the one popover.
    QWidget* popover = library->popover();
    // The pointer saved above shows that the second request reuses the popover instead of building
    // another.
    QTest::mouseClick(shown.addButton(), Qt::LeftButton);
    EXPECT_EQ(library->popover(), popover);
    EXPECT_TRUE(popover->isVisible());
    // Closing the popover lets go of the tab; clearing the tab closes it.
    popover->hide();
    EXPECT_EQ(state->libraryTab(), std::nullopt);
    shown.openStepLibrary();
    EXPECT_TRUE(popover->isVisible());
    // The link runs both ways: hiding the popover cleared the tab above, and here clearing the tab
    // hides the popover.
    state->setLibraryTab(std::nullopt);
    EXPECT_FALSE(popover->isVisible());
}

TEST_F(StepPanelTest, TheLibraryOpensAsAWindowWhenTheSettingAsks) {
    // Set before the click, as the choice between window and popover is made when the Library
    // opens.
    state->settings().setLibraryOpensAsWindow(true);
    ui::StepPanel& shown = showPanel();
    QTest::mouseClick(shown.addButton(), Qt::LeftButton);
    ASSERT_NE(library->window(), nullptr);
    EXPECT_TRUE(library->window()->isVisible());
    // The request for a tab is passed on to the window's own tab and then cleared, so the popover
    // has nothing to answer to and stays null.
    EXPECT_EQ(state->libraryTab(), std::nullopt) << "the window takes the tab over";
    EXPECT_EQ(state->libraryWindowTab(), LibraryTab::steps);
    EXPECT_TRUE(state->isLibraryWindowOpen());
    EXPECT_EQ(library->popover(), nullptr);
}

TEST_F(StepPanelTest, TheBodyShowsTheStepsWhileThereIsOneOnOrOff) {
    ui::StepPanel& shown = showPanel();
    steps().addStep(test::kindID("resize-image"));
    EXPECT_TRUE(shown.showsSteps());
    ASSERT_EQ(list().blocks().size(), 1u);
    // The id is kept because the same step is first switched off and then removed.
    const QUuid only = order()[0];
    steps().toggleStep(only);
    EXPECT_TRUE(shown.showsSteps()) << "a step that is off still counts";
    steps().removeStep(only);
    EXPECT_FALSE(shown.showsSteps());
    EXPECT_TRUE(list().blocks().empty());
}

TEST_F(StepPanelTest, BlocksStackInOrderWithADividerAboveAllButTheFirst) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image"), makeStep("rename")});
    showPanel();
    const std::vector<ui::StepBlock*> shown = list().blocks();
    ASSERT_EQ(shown.size(), 3u);
    // Frames hold fractions and QRectF's bottom is top plus height, so each frame starts exactly
    // where the one above ends. The widgets themselves sit on whole pixels, hence toRect.
    double top = 0;
    for (std::size_t index = 0; index < shown.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(shown[index]->instance(), actions[index]);
        EXPECT_EQ(shown[index]->number(), int(index) + 1);
        EXPECT_EQ(shown[index]->showsSeparator(), index != 0);
        const QRectF frame = list().stepFrames().value(actions[index].id);
        EXPECT_EQ(frame.top(), top);
        EXPECT_EQ(shown[index]->geometry(), frame.toRect());
        top = frame.bottom();
    }
    // The list is stretched to the viewport when the steps are shorter, so the empty space under
    // the last block still belongs to it.
    EXPECT_EQ(list().height(), std::max<int>(int(top), panel->scrollArea()->viewport()->height()));
}

TEST_F(StepPanelTest, HoveringFocusesTheStepUnderThePointer) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image")});
    showPanel();
    StepFocusState& focus = state->stepFocusState();
    // Counts changes as well as their results, since a brief clear between two blocks would leave
    // the same final focus.
    QSignalSpy changes(&focus, &StepFocusState::hoveredChanged);
    // The pointer moves over the window as a user's does: over the blocks' own controls.
    const auto moveTo = [&](QPointF inList) {
        // Points are given in the list's coordinates and mapped to the panel, whose window
        // receives the move.
        QTest::mouseMove(panel->windowHandle(), list().mapTo(panel.get(), inList.toPoint()));
    };
    ui::StepBlock& first = block(actions[0].id);
    const QPointF overMenu = first.menuButton()->mapTo(&list(), first.menuButton()->rect().center());
    moveTo(overMenu);
    EXPECT_EQ(focus.hovered(), StepFocus::step(actions[0].id));
    EXPECT_TRUE(first.removeButton()->isVisible());
    const QRectF second = list().stepFrames().value(actions[1].id);
    moveTo({20, second.center().y()});
    EXPECT_EQ(focus.hovered(), StepFocus::step(actions[1].id));
    EXPECT_FALSE(first.removeButton()->isVisible());
    // Nothing to first, then first to second. A clear on the way would make it 3.
    EXPECT_EQ(changes.count(), 2) << "from one block to the next without a clear between";
    // Below the last block: no step.
    moveTo({20, second.bottom() + 30});
    EXPECT_EQ(focus.hovered(), std::nullopt);

    // Leaving the list clears a step focus but keeps a file's.
    moveTo(overMenu);
    const QPoint header = panel->addButton()->mapTo(panel.get(), QPoint(2, 2));
    QTest::mouseMove(panel->windowHandle(), header);
    EXPECT_EQ(focus.hovered(), std::nullopt);
    // Back into the list's empty part, so the next move is a real leave while no step is focused.
    moveTo({20, second.bottom() + 30});
    const StepFocus file = StepFocus::file(QUuid::createUuid());
    // Stands for a focus set from elsewhere. The list may clear only a step's focus when the
    // pointer leaves, or it would wipe out the file's.
    focus.setHover(file, true);
    QTest::mouseMove(panel->windowHandle(), header);
    EXPECT_EQ(focus.hovered(), file);
}

TEST_F(StepPanelTest, TheRemoveButtonShowsUnderThePointerAndRemovesItsStep) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image")});
    showPanel();
    ui::StepBlock& second = block(actions[1].id);
    QToolButton& remove = *second.removeButton();
    // Worked out while the button is still hidden, which is possible because mapTo needs only
    // geometry.
    const QPoint onRemove = remove.mapTo(panel.get(), remove.rect().center());
    QTest::mouseMove(panel->windowHandle(), onRemove);
    ASSERT_TRUE(remove.isVisible());
    // Sent through the window, so it reaches the button only if that is really the widget under
    // the pointer.
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, onRemove);
    EXPECT_EQ(order(), std::vector<QUuid>{actions[0].id});
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("Remove Step"));
}

TEST_F(StepPanelTest, TheWholePanelIsDisabledWhileARunOrAnInstallIsUnderWay) {
    setSteps({makeStep("resize-image"), makeStep("rename")});
    ui::StepPanel& shown = showPanel();
    // The same block is checked before, during and after the run, so locking must not rebuild it.
    ui::StepBlock& first = *list().blocks()[0];
    EXPECT_TRUE(shown.isEnabled());
    startEmptyRun();
    EXPECT_FALSE(shown.isEnabled());
    // The list's type is spelled out because the controls are of different classes and no common
    // pointer type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{shown.recipeMenu(), shown.addButton(),
                                                            first.menuButton(), first.removeButton()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    waitForRunEnd();
    EXPECT_TRUE(shown.isEnabled());
    EXPECT_TRUE(first.menuButton()->isEnabled());

    // Installing a tool locks it the same way; with no Homebrew the install ends at once.
    state->installFlow().installTools({ToolID::gifski}, state->toolState());
    // No events are processed between the call and this check, so the lock has to be in place when
    // installTools returns.
    EXPECT_FALSE(shown.isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->installFlow().phase().isInstalling(); }, 20000));
    EXPECT_TRUE(shown.isEnabled());
}

// Dragging the first of three blocks down past the third's middle, with hand-made mouse events.
TEST_F(StepPanelTest, DraggingABlockPastAnotherReordersTheStepsAsOneUndoableEdit) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image"), makeStep("rename")});
    showPanel();
    // Copies of the resting frames, which the checks below use after the blocks have moved.
    const QRectF a = list().stepFrames().value(actions[0].id);
    const QRectF c = list().stepFrames().value(actions[2].id);
    ui::StepBlock& dragged = block(actions[0].id);
    ui::StepBlock& b = block(actions[1].id);
    ui::StepBlock& third = block(actions[2].id);
    const QPoint bStart = b.pos();
    const QPoint cStart = third.pos();

    // Mouse events carry whole points, so the pointer stays on them whatever the blocks' heights.
    const QPointF start(20, std::floor(a.center().y()));
    sendMouse(dragged, QEvent::MouseButtonPress, inList(start.x(), start.y()), Qt::LeftButton);
    // Under 4 points: no drag yet.
    sendMouse(dragged, QEvent::MouseMove, inList(start.x(), start.y() + 3), Qt::LeftButton);
    EXPECT_EQ(list().drag(), std::nullopt);
    // Past B's middle, then past C's.
    const double pointer = std::floor(c.center().y()) + 5;
    sendMouse(dragged, QEvent::MouseMove, inList(start.x(), pointer), Qt::LeftButton);
    ASSERT_TRUE(list().drag());
    // The insertion is a gap in the order before the drag: 0 is above the first block and 3 below
    // the third. Taking A out of A, B, C and dropping it at gap 3 gives B, C, A, where its index
    // is 2.
    EXPECT_EQ(list().drag()->insertion, 3);
    // Measured from the press and not from where the drag was recognised, so the first 3 points
    // are included and the block does not lag behind the pointer.
    EXPECT_DOUBLE_EQ(list().drag()->translation, pointer - start.y());
    EXPECT_TRUE(dragged.isDragged());
    // B and C slide up by A's height; A follows the pointer; the divider follows the shown order.
    EXPECT_EQ(b.pos(), bStart - QPoint(0, int(a.height())));
    EXPECT_EQ(third.pos(), cStart - QPoint(0, int(a.height())));
    // It follows the pointer, but no lower than the last block's bottom.
    EXPECT_EQ(dragged.pos().y(), int(a.top() + std::min(pointer - start.y(), c.bottom() - a.bottom())));
    // B is now shown first and loses its divider, C is second and keeps one, and the block in the
    // air has none.
    EXPECT_FALSE(b.showsSeparator());
    EXPECT_TRUE(third.showsSeparator());
    EXPECT_FALSE(dragged.showsSeparator());

    // No button is given because a release event reports the buttons still held, and none is.
    sendMouse(dragged, QEvent::MouseButtonRelease, inList(start.x(), pointer), Qt::NoButton);
    EXPECT_EQ(list().drag(), std::nullopt);
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[1].id, actions[2].id, actions[0].id}));
    // The whole gesture makes one undo entry, however many moves it had. Setting up the steps made
    // none.
    EXPECT_EQ(undoStack.count(), 1);
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("Reorder Steps"));
    EXPECT_FALSE(dragged.isDragged());
    const std::vector<ui::StepBlock*> shown = list().blocks();
    EXPECT_EQ(shown[0]->pos(), QPoint(0, 0));
    EXPECT_EQ(shown[0]->number(), 1);
    // The same widget is moved and renumbered, not replaced, so references to a block stay good
    // across a reorder.
    EXPECT_EQ(shown[2], &dragged);
    EXPECT_EQ(dragged.number(), 3);

    undoStack.undo();
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[0].id, actions[1].id, actions[2].id}));
}

// The same gesture through the window, begun on the drag handle: the press and the moves reach the
// block through the widget under the pointer, as a user's do.
TEST_F(StepPanelTest, ADragBegunOnTheHandleThroughTheWindowReorders) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image"), makeStep("rename")});
    showPanel();
    ui::StepBlock& dragged = block(actions[0].id);
    QWindow* window = panel->windowHandle();
    const QPoint start = dragged.mapTo(panel.get(), dragged.handleRect().center());
    const QRectF c = list().stepFrames().value(actions[2].id);
    // The distance from A's top to 5 below C's middle. Starting from the handle, which lies lower
    // than A's top, the pointer ends further past that middle still.
    const int down = int(c.center().y() - list().stepFrames().value(actions[0].id).top()) + 5;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    // Two moves, as a drag has to go on after it has begun. Both may land over other blocks, but
    // Qt keeps sending them to the widget that was pressed.
    QTest::mouseMove(window, start + QPoint(0, down / 2));
    QTest::mouseMove(window, start + QPoint(0, down));
    ASSERT_TRUE(list().drag());
    EXPECT_EQ(list().drag()->insertion, 3);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, down));
    EXPECT_EQ(list().drag(), std::nullopt);
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[1].id, actions[2].id, actions[0].id}));
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("Reorder Steps"));
}

TEST_F(StepPanelTest, ADropWhereTheStepAlreadyIsChangesNothing) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image"), makeStep("rename")});
    showPanel();
    const QRectF a = list().stepFrames().value(actions[0].id);
    const QRectF b = list().stepFrames().value(actions[1].id);
    ui::StepBlock& dragged = block(actions[0].id);
    sendMouse(dragged, QEvent::MouseButtonPress, inList(20, a.center().y()), Qt::LeftButton);
    // Far enough to start a drag, yet 2 points short of B's middle, so B does not make room.
    sendMouse(dragged, QEvent::MouseMove, inList(20, b.center().y() - 2), Qt::LeftButton);
    ASSERT_TRUE(list().drag());
    // Gap 1 lies directly under A, which is at index 0, so dropping there gives the same order as
    // gap 0.
    EXPECT_EQ(list().drag()->insertion, 1);
    sendMouse(dragged, QEvent::MouseButtonRelease, inList(20, b.center().y() - 2), Qt::NoButton);
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[0].id, actions[1].id, actions[2].id}));
    // An unchanged order must not leave an empty entry for the user to undo.
    EXPECT_EQ(undoStack.count(), 0);
    EXPECT_EQ(dragged.pos(), QPoint(0, 0));
}

TEST_F(StepPanelTest, DragsAreRefusedWhileLockedAndEndQuietlyWhenTheStepGoes) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image"), makeStep("rename")});
    showPanel();
    startEmptyRun();
    // Called directly with the pointer's height in the list and the distance dragged. The disabled
    // panel would stop mouse events earlier, so this shows that the list itself refuses.
    list().dragChanged(actions[0].id, 500, 400);
    EXPECT_EQ(list().drag(), std::nullopt);
    waitForRunEnd();

    // The dragged step is removed during the drag: every block back at its place, the drop moves nothing.
    list().dragChanged(actions[0].id, 500, 400);
    ASSERT_TRUE(list().drag());
    // Removal goes through the step list while the drag is still held, as an edit from elsewhere
    // would.
    steps().removeStep(actions[0].id);
    for (ui::StepBlock* shown : list().blocks())
        EXPECT_EQ(shown->pos(), list().stepFrames().value(shown->instance().id).topLeft().toPoint());
    // The release still comes after the step has gone, and it must neither bring the step back nor
    // reorder the rest.
    list().dragEnded();
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[1].id, actions[2].id}));
    EXPECT_EQ(undoStack.count(), 1) << "only the removal";
}

TEST_F(StepPanelTest, DraggingNearAnEdgeScrollsTheListAndTheBlockKeepsUp) {
    std::vector<ActionInstance> many;
    for (const char* kind :
         {"resize-image", "convert-image", "strip-metadata", "optimize-image", "rotate-pages", "compress-pdf",
          "pdf-to-text", "convert-video", "convert-audio", "rename"})
        many.push_back(makeStep(kind));
    const auto actions = setSteps(many);
    // Low enough for ten steps to overflow, which the assertion on the scroll range confirms.
    showPanel({280, 260});
    QScrollBar& bar = *panel->scrollArea()->verticalScrollBar();
    const int visible = panel->scrollArea()->viewport()->height();
    ASSERT_GT(bar.maximum(), 0) << "the steps must not fit";
    ASSERT_EQ(bar.value(), 0);

    // Near the top with nothing above: nothing moves.
    list().dragChanged(actions[0].id, 10, 0);
    // Ticks are called by hand, so the distance scrolled does not depend on a timer.
    list().autoscrollTick();
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(list().drag()->pointerY, 10);

    // 10 points inside the bottom edge: about 4.3 points a tick, the pointer moving with the content.
    const double band = std::min(visible * 0.25, 36.0);
    list().dragChanged(actions[0].id, visible - 10, visible - 10);
    double expected = 0;
    for (int tick = 0; tick < 6; ++tick) {
        list().autoscrollTick();
        expected += 6.0 * (band - 10) / band;
    }
    // Six ticks add up to about 26 with a band of 36. The scroll bar holds whole numbers, so
    // fractions must be carried over: 4 a tick would reach only 24 and miss the tolerance.
    EXPECT_NEAR(bar.value(), expected, 1.0);
    // The pointer rests on the screen while the content moves under it, so its place in the list
    // and the block's translation both grow by what was scrolled.
    EXPECT_EQ(list().drag()->pointerY, visible - 10 + bar.value());
    EXPECT_EQ(list().drag()->translation, visible - 10 + bar.value());

    // A full band below the edge: 12 a tick, up to the end and no further.
    list().dragChanged(actions[0].id, bar.value() + visible + band, 0);
    const int before = bar.value();
    list().autoscrollTick();
    // The pointer is two bands past the band's inner line, so the speed is 6 × 2.
    EXPECT_EQ(bar.value() - before, 12);
    // The cap on ticks ends the test with a failure, not a hang, if scrolling stalls short of the
    // end.
    for (int tick = 0; tick < 200 && bar.value() < bar.maximum(); ++tick)
        list().autoscrollTick();
    EXPECT_EQ(bar.value(), bar.maximum());
    // A copy, to show that a tick that cannot scroll does not push the pointer or the block
    // further down.
    const ui::StepDrag atEnd = *list().drag();
    list().autoscrollTick();
    EXPECT_EQ(*list().drag(), atEnd) << "at the limit the drag stays as it is";

    // Back up near the top edge.
    list().dragChanged(actions[0].id, bar.value() + 10, 0);
    list().autoscrollTick();
    EXPECT_LT(bar.value(), bar.maximum());
    list().dragEnded();
}

TEST_F(StepPanelTest, MoveUpAndDownGoThroughTheStepList) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image"), makeStep("rename")});
    showPanel();
    // The actions are found by object name in the block's own menu, so the menu's wording can
    // change freely.
    block(actions[2].id).stepMenu()->findChild<QAction*>(QStringLiteral("stepMoveUp"))->trigger();
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[0].id, actions[2].id, actions[1].id}));
    block(actions[0].id).stepMenu()->findChild<QAction*>(QStringLiteral("stepMoveDown"))->trigger();
    // From A, B, C, moving C up gives A, C, B, and moving A down then gives C, A, B.
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[2].id, actions[0].id, actions[1].id}));
    EXPECT_EQ(undoStack.count(), 2);
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("Reorder Steps"));
    for (ui::StepBlock* shown : list().blocks())
        EXPECT_EQ(shown->pos(), list().stepFrames().value(shown->instance().id).topLeft().toPoint());
}

} // namespace
} // namespace quorvelle

namespace quorvelle {
namespace {

// With motion allowed, the blocks that make room slide there; reduced, they jump (the other tests).
TEST_F(StepPanelTest, BlocksSlideAsideUnlessMotionIsReduced) {
    const auto actions = setSteps({test::makeStep("resize-image"), test::makeStep("convert-image")});
    showPanel();
    // The setting is static and outlives this test, so it is put back at the end. The checks in
    // this body are EXPECTs, so a failed one does not skip that.
    ui::Motion::setReduced(false);
    const QRectF a = list().stepFrames().value(actions[0].id);
    const QRectF b = list().stepFrames().value(actions[1].id);
    ui::StepBlock& second = block(actions[1].id);
    // The pointer is 1 past B's middle, just enough for B to give way. The translation is what a
    // grab at A's middle would have given.
    list().dragChanged(actions[0].id, b.center().y() + 1, b.center().y() + 1 - a.center().y());
    // B moves up by A's height, which puts it at the top of the list.
    const QPoint target(0, int(b.top() - a.height()));
    EXPECT_NE(second.pos(), target) << "still on its way";
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.pos() == target; }, 2000));
    list().dragEnded();
    // After the drop B is first, so A comes to rest at B's height.
    const QPoint below(0, int(b.height()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return block(actions[0].id).pos() == below; }, 2000))
        << "the dropped block glides into its new place";
    ui::Motion::setReduced(true);
}

} // namespace
} // namespace quorvelle

namespace quorvelle {
namespace {

TEST_F(StepPanelTest, TheLibraryBelongsToTheStateNotToThePanel) {
    EXPECT_EQ(&ui::LibraryPresenter::of(*state), library) << "one presenter per state";
    state->settings().setLibraryOpensAsWindow(true);
    showPanel();
    panel->openStepLibrary();
    // A QPointer turns null when its widget is destroyed, so it can be tested after the panel and
    // the state are gone.
    QPointer<QWidget> window = library->window();
    ASSERT_TRUE(window);
    // The panel goes first and the state second, so each step shows which of the two keeps the
    // Library window alive.
    panel.reset();
    EXPECT_TRUE(window->isVisible()) << "closing the panel's window keeps the Library";
    EXPECT_TRUE(state->isLibraryWindowOpen());
    // The state going takes the Library with it, writing nothing back into the state on the way.
    state.reset();
    EXPECT_FALSE(window);
}

} // namespace
} // namespace quorvelle
