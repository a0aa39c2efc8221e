/*
 * Checks a step's block in the panel: its header and menu, turning off, removal, the number badge,
 * the skip warning and the way hovering highlights or dims it. Tests act through the menu's
 * actions, the buttons, the settings or the focus state, then read the result from the block and,
 * for edits, from the pipeline and the undo stack. Blocks are found by the id of their step, which
 * stays the same when steps move. Whether a step counts as used, skipped or highlighted depends on
 * the queued files, so those tests fill the queue first.
 */
#include "StepViewsTesting.h"
#include "core/steps/ResizeParameters.h"
#include "state/focus/StepFocusState.h"
#include "state/settings/AppSettings.h"
#include "ui/inspectors/ActionSettingsView.h"
#include "ui/steps/CommandDisclosure.h"
#include "ui/steps/StepNumberBadge.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>

namespace quorvelle {
namespace {

using test::makeStep;

// A separator is written as "—", so a comparison covers the grouping of the entries too. The other
// texts keep the "&" that marks their shortcut letter.
QStringList menuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Looks an action up by object name, since the text of the toggle changes with the step's state.
// Gives null if the menu has no such action.
QAction* menuAction(ui::StepBlock& block, const char* name) {
    return block.stepMenu()->findChild<QAction*>(QLatin1String(name));
}

class StepBlockTest : public test::StepViewsTest {
protected:
    // The tooltip a pointer resting on the handle gets from the widget under it.
    static QString handleToolTip(ui::StepBlock& block) {
        // In the block's coordinates. The event further down needs the same point in those of the
        // widget under it, and on the screen.
        const QPoint point = block.handleRect().center();
        // Null if no child lies at the point. The helper then gives an empty text, which fails the
        // caller's comparison.
        QWidget* under = block.childAt(point);
        if (!under)
            return {};
        QHelpEvent help(QEvent::ToolTip, under->mapFrom(&block, point), block.mapToGlobal(point));
        QCoreApplication::sendEvent(under, &help);
        // The whole application shares one tooltip, so its text is read right after the event and
        // the tooltip is then told to hide.
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    }
};

TEST_F(StepBlockTest, TheHeaderOfEachOfThreeSteps) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image"), makeStep("rename")});
    showPanel();
    // The first step has nothing above it and the last nothing below it, so only the middle one
    // can move both ways.
    const struct { bool moveUp, moveDown; } expected[] = {{false, true}, {true, true}, {true, false}};
    for (std::size_t index = 0; index < actions.size(); ++index) {
        SCOPED_TRACE(index);
        ui::StepBlock& shown = block(actions[index].id);
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(actions[index].definitionID);
        EXPECT_EQ(menuTexts(*shown.stepMenu()),
                  (QStringList{"&Turn Off", "—", "Move &Up", "Move &Down", "—", "&Remove Step"}));
        EXPECT_EQ(menuAction(shown, "stepMoveUp")->isEnabled(), expected[index].moveUp);
        EXPECT_EQ(menuAction(shown, "stepMoveDown")->isEnabled(), expected[index].moveDown);
        EXPECT_EQ(shown.menuButton()->text(), definition->displayName);
        EXPECT_EQ(shown.menuButton()->toolTip(), definition->shortDescription);
        EXPECT_TRUE(shown.isDraggable());
        EXPECT_FALSE(shown.handleRect().isEmpty());
        EXPECT_EQ(handleToolTip(shown), QStringLiteral("Drag to reorder"));
        EXPECT_FALSE(shown.offLabel()->isVisible());
        EXPECT_FALSE(shown.showsSkipWarning());
        EXPECT_FALSE(shown.badge()->isVisible()) << "only with the Steps column";
        EXPECT_TRUE(shown.settingsArea()->isVisible());
        EXPECT_EQ(shown.commandDisclosure(), nullptr);
        // The remove button keeps its place, shown only while the step is hovered.
        EXPECT_FALSE(shown.removeButton()->isVisible());
        EXPECT_EQ(shown.removeButton()->toolTip(), QStringLiteral("Remove this step"));
        EXPECT_EQ(shown.removeButton()->accessibleName(),
                  QStringLiteral("Remove ") + definition->displayName);
    }
}

// Reordering needs a second step, so the handle and both move actions are out of use. The mouse
// events then check that pressing and pulling the block itself starts nothing either.
TEST_F(StepBlockTest, ASingleStepCannotBeDraggedOrMoved) {
    const auto actions = setSteps({makeStep("resize-image")});
    showPanel();
    ui::StepBlock& only = block(actions[0].id);
    EXPECT_FALSE(only.isDraggable());
    EXPECT_TRUE(only.handleRect().isEmpty());
    EXPECT_FALSE(menuAction(only, "stepMoveUp")->isEnabled());
    EXPECT_FALSE(menuAction(only, "stepMoveDown")->isEnabled());
    const QRectF frame = list().stepFrames().value(actions[0].id);
    sendMouse(only, QEvent::MouseButtonPress, inList(20, frame.center().y()), Qt::LeftButton);
    // 40 pixels down with the button still held, which is the movement of a drag.
    sendMouse(only, QEvent::MouseMove, inList(20, frame.center().y() + 40), Qt::LeftButton);
    // Checked before the release, because a drag would be over after it.
    EXPECT_EQ(list().drag(), std::nullopt);
    // The buttons given are those still held after the event, so a release of the only one gives
    // none.
    sendMouse(only, QEvent::MouseButtonRelease, inList(20, frame.center().y() + 40), Qt::NoButton);
    EXPECT_EQ(only.pos(), QPoint(0, 0));
}

TEST_F(StepBlockTest, TurningAStepOffAndOnIsOneUndoableEditEach) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("rename")});
    showPanel();
    ui::StepBlock& first = block(actions[0].id);
    // One action serves both directions. It is kept across the edits, and its text follows the
    // state of the step.
    QAction* toggle = menuAction(first, "stepToggle");
    toggle->trigger();
    EXPECT_FALSE(steps().pipeline().actions[0].isEnabled);
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("Turn Off Step"));
    EXPECT_EQ(test::shownText(*toggle), QStringLiteral("Turn On"));
    EXPECT_TRUE(first.offLabel()->isVisible());
    EXPECT_EQ(first.offLabel()->text(), QStringLiteral("Off"));
    EXPECT_DOUBLE_EQ(first.contentOpacity(), 0.6);
    EXPECT_FALSE(first.settingsArea()->isVisible()) << "a step that is off shows only its header";
    toggle->trigger();
    EXPECT_TRUE(steps().pipeline().actions[0].isEnabled);
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("Turn On Step"));
    EXPECT_FALSE(first.offLabel()->isVisible());
    EXPECT_DOUBLE_EQ(first.contentOpacity(), 1.0);
    EXPECT_TRUE(first.settingsArea()->isVisible());
    // Each trigger is an undo entry of its own. The second neither merges with the first nor
    // cancels it.
    EXPECT_EQ(undoStack.count(), 2);
}

TEST_F(StepBlockTest, TheRemoveButtonOfTheHoveredStepRemovesItAndUndoBringsItBack) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image"), makeStep("rename")});
    showPanel();
    ui::StepBlock& middle = block(actions[1].id);
    // Hovering is set in the shared focus state, so the result does not depend on where the real
    // pointer is.
    state->stepFocusState().hoverStep(actions[1].id);
    EXPECT_TRUE(middle.isHovered());
    ASSERT_TRUE(middle.removeButton()->isVisible());
    EXPECT_FALSE(block(actions[0].id).removeButton()->isVisible());
    QTest::mouseClick(middle.removeButton(), Qt::LeftButton);
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[0].id, actions[2].id}));
    EXPECT_EQ(undoStack.undoText(), QStringLiteral("Remove Step"));
    QCoreApplication::processEvents(); // the removed block goes once its click is over
    undoStack.undo();
    // Undo brings the step back with its old id and in its old place. The block is another matter:
    // the one behind middle went with the removal, so from here on blocks are looked up by id
    // again.
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[0].id, actions[1].id, actions[2].id}));
    EXPECT_EQ(list().blocks().size(), 3u);

    menuAction(block(actions[0].id), "stepRemove")->trigger();
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[1].id, actions[2].id}));
    // Numbers follow the current order: this step was number 2 and becomes 1, so it can no longer
    // move up.
    EXPECT_EQ(block(actions[1].id).number(), 1);
    EXPECT_FALSE(menuAction(block(actions[1].id), "stepMoveUp")->isEnabled());
}

TEST_F(StepBlockTest, AStepOfAnUnknownKindCanStillBeTurnedOffMovedAndRemoved) {
    // No definition is registered under this id, so the block has no name or description to show
    // and falls back to general texts.
    ActionInstance unknown{QUuid::createUuid(), QStringLiteral("com.harvik.quorvelle.action.teleport"), true,
                           1, "{}"};
    const auto actions = setSteps({makeStep("resize-image"), unknown});
    showPanel();
    ui::StepBlock& shown = block(unknown.id);
    EXPECT_EQ(shown.menuButton()->text(), QStringLiteral("Unknown Step"));
    EXPECT_EQ(shown.menuButton()->toolTip(),
              QStringLiteral("This step isn't available in this version of Quorvelle."));
    // A known step is named here, as in "Remove " and its display name. Without a definition the
    // general wording is used.
    EXPECT_EQ(shown.removeButton()->accessibleName(), QStringLiteral("Remove step"));
    menuAction(shown, "stepMoveUp")->trigger();
    EXPECT_EQ(order(), (std::vector<QUuid>{unknown.id, actions[0].id}));
    menuAction(shown, "stepToggle")->trigger();
    // Index 0 is now the unknown step, since the move above put it in front of resize.
    EXPECT_FALSE(steps().pipeline().actions[0].isEnabled);
    menuAction(shown, "stepRemove")->trigger();
    EXPECT_EQ(order(), (std::vector<QUuid>{actions[0].id}));
}

TEST_F(StepBlockTest, TheSettingsShowTheBadgeAndTheCommands) {
    // The last argument makes the rename step start out turned off.
    const auto actions = setSteps({makeStep("resize-image"), makeStep("rename", std::nullopt, false)});
    showPanel();
    ui::StepBlock& on = block(actions[0].id);
    ui::StepBlock& off = block(actions[1].id);
    // The area keeps 12 pixels below the settings only while no disclosure ends it. With commands
    // shown, the margin is 0.
    EXPECT_EQ(on.settingsArea()->layout()->contentsMargins().bottom(), 12);
    state->settings().setShowsStepsColumn(true);
    EXPECT_TRUE(on.badge()->isVisible());
    EXPECT_EQ(on.badge()->number(), 1);
    // A step that is off still counts, so the numbers match the positions in the list.
    EXPECT_EQ(off.badge()->number(), 2);
    EXPECT_EQ(on.badge()->style(), ui::StepNumberBadge::Style::headerUnused) << "no file uses it";
    EXPECT_EQ(off.badge()->style(), ui::StepNumberBadge::Style::headerUnused);

    state->settings().setShowCommands(true);
    // The disclosure exists only while the setting is on, so the pointer is checked before it is
    // used.
    ASSERT_NE(on.commandDisclosure(), nullptr);
    EXPECT_TRUE(on.commandDisclosure()->isVisible());
    EXPECT_FALSE(on.commandDisclosure()->isExpanded());
    EXPECT_EQ(on.settingsArea()->layout()->contentsMargins().bottom(), 0);
    EXPECT_FALSE(off.settingsArea()->isVisible()) << "a step that is off shows no settings and no command";
    // Opened so that the collapsed state checked after switching the setting off and on proves
    // that the disclosure starts afresh. As it goes away in between, it is fetched from the block
    // each time and not kept.
    on.commandDisclosure()->setExpanded(true);
    state->settings().setShowCommands(false);
    EXPECT_EQ(on.commandDisclosure(), nullptr);
    state->settings().setShowCommands(true);
    EXPECT_FALSE(on.commandDisclosure()->isExpanded()) << "shown again, it starts collapsed";
    state->settings().setShowsStepsColumn(false);
    EXPECT_FALSE(on.badge()->isVisible());
}

TEST_F(StepBlockTest, TheSkipWarningCountsTheFilesAStepPassesBy) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("rotate-pages"), makeStep("rename")});
    showPanel();
    state->settings().setShowsStepsColumn(true);
    // Resize works on all three images, while rotating pages needs a PDF and so passes all three
    // by.
    queue({image("a.png"), image("b.jpg"), image("c.webp")});
    ui::StepBlock& resize = block(actions[0].id);
    ui::StepBlock& rotate = block(actions[1].id);
    EXPECT_FALSE(resize.showsSkipWarning());
    ASSERT_TRUE(rotate.showsSkipWarning()) << "rotating pages applies to none of three images";
    EXPECT_EQ(rotate.skipWarning()->toolTip(), QStringLiteral("Skipped for 3 files"));
    EXPECT_EQ(rotate.skipWarning()->accessibleName(), QStringLiteral("Skipped for 3 files"));
    EXPECT_EQ(resize.badge()->style(), ui::StepNumberBadge::Style::headerUsed);
    EXPECT_EQ(rotate.badge()->style(), ui::StepNumberBadge::Style::headerUnused);

    // Passed by for one file of three (the PDF is not an image): no warning.
    queue({test::writeTextPDF(folder / "d.pdf", {QStringLiteral("page")})});
    // The PDF joins the images, which makes four files. Resize runs on three and passes one by,
    // rotate runs on one and passes three by. Each has a file to work on, so neither warns.
    EXPECT_FALSE(resize.showsSkipWarning());
    EXPECT_FALSE(rotate.showsSkipWarning()) << "rotate runs on the PDF now";

    // Settings it cannot work with: a problem on every image, which warns.
    ResizeParameters invalid;
    // The mode makes the width the value that counts, and a width of 0 cannot be used.
    invalid.mode = ResizeMode::width;
    invalid.width = 0;
    steps().updateParameterData(actions[0].id, *invalid.encodedData());
    // The warning comes from the preview's plan, which has to be made again after the edit.
    waitForPreview();
    ASSERT_TRUE(resize.showsSkipWarning());
    // The three images with the problem and the PDF that resize passes by anyway add up to 4.
    EXPECT_EQ(resize.skipWarning()->toolTip(), QStringLiteral("Skipped for 4 files"));
}

TEST_F(StepBlockTest, HoverDimsAndHighlightsWhatBelongsTogether) {
    const auto actions = setSteps(
        {makeStep("resize-image"), makeStep("rotate-pages"), makeStep("rename", std::nullopt, false)});
    showPanel();
    ui::StepBlock& resize = block(actions[0].id);
    ui::StepBlock& rotate = block(actions[1].id);
    ui::StepBlock& off = block(actions[2].id);

    // No files yet: the hovered step shows its remove button but no highlight.
    state->stepFocusState().hoverStep(actions[0].id);
    EXPECT_TRUE(resize.removeButton()->isVisible());
    EXPECT_FALSE(resize.isHighlighted());

    // The hover set above is still in place, so the highlight appears as soon as there is a file
    // for the step to run on.
    queue({image("a.png")});
    EXPECT_TRUE(resize.isHighlighted());
    EXPECT_DOUBLE_EQ(resize.highlightOpacity(), 1.0);
    state->stepFocusState().hoverStep(actions[2].id);
    EXPECT_FALSE(resize.isHighlighted());
    EXPECT_DOUBLE_EQ(resize.highlightOpacity(), 0.0);
    EXPECT_TRUE(off.removeButton()->isVisible());
    EXPECT_FALSE(off.isHighlighted()) << "a step that is off is never highlighted";
    // Clears the hovered step, so that the file alone decides the dimming below.
    state->stepFocusState().hoverStep(std::nullopt);

    // A hovered file dims the steps that do not run on it: skipped and off.
    const QUuid file = state->fileQueue().files()[0].id;
    // The second argument says whether the pointer is over the file: true on entering, false on
    // leaving.
    state->stepFocusState().setHover(StepFocus::file(file), true);
    EXPECT_DOUBLE_EQ(resize.dimOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(rotate.dimOpacity(), 0.3);
    // This value is separate from contentOpacity, which is 0.6 for a step that is off.
    EXPECT_DOUBLE_EQ(off.dimOpacity(), 0.3);
    // With nothing hovered, the one selected file is the focus.
    state->stepFocusState().setHover(StepFocus::file(file), false);
    // Leaving does not clear the hover at once, so the test waits until it is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->stepFocusState().hovered(); }, 5000));
    // With neither a hovered nor a selected file there is no focus, and every step goes back to
    // full opacity. This also shows that the dimming after the selection comes from the selection.
    EXPECT_DOUBLE_EQ(rotate.dimOpacity(), 1.0);
    state->fileQueue().setSelection({file});
    EXPECT_DOUBLE_EQ(rotate.dimOpacity(), 0.3);
    EXPECT_DOUBLE_EQ(resize.dimOpacity(), 1.0);
}

} // namespace
} // namespace quorvelle
