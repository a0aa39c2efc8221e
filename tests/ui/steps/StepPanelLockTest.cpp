/*
 * Checks that a run under way makes the whole step panel look and act locked. The fixture swaps in
 * an AppState built around a runner that can be told to wait, so the locked state lasts as long as
 * the checks need. The test pictures each text and control unlocked, starts a held run, and
 * requires every picture to change. The runner has to be released before teardown waits for the
 * run to end.
 */
#include "HoldingRunner.h"
#include "StepViewsTesting.h"
#include "core/steps/ConvertParameters.h"
#include "state/focus/StepFocusState.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QToolButton>
#include <QWindow>

namespace quorvelle {
namespace {

using test::makeStep;

// The step panel over an AppState whose tool runs wait while told to: a run stays under way, and the
// steps locked, for as long as the test looks.
class StepPanelLockTest : public test::StepViewsTest {
protected:
    // The runner member has its initialiser, so it exists before this body hands it to the
    // environment. The library pointer and the undo stack are tied to one state, so both are set
    // again for the new one.
    StepPanelLockTest() {
        AppStateEnvironment environment;
        environment.defaults = test::freshDefaults();
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.temporaryFolder = test::makeTempFolder();
        environment.runner = runner;
        state = std::make_unique<AppState>(std::move(environment));
        library = &ui::LibraryPresenter::of(*state);
        state->onboarding().setPresented(false);
        state->pipelineState().setUndoStack(&undoStack);
    }
    // A held run would not finish by itself, so the hold is lifted before the cancel and the wait.
    // This happens here because the base class's members, the state among them, are destroyed only
    // after this body.
    ~StepPanelLockTest() override {
        runner->hold = false;
        if (state->runState().phase().is(RunState::Phase::Kind::running)) {
            state->runState().cancel();
            waitForRunEnd();
        }
    }

    void startHeldRun() {
        // Set before the start, or the run could be over before the test looks.
        runner->hold = true;
        state->runState().start(state->previewState().plan(), {{ToolID::imageMagick, "/usr/bin/convert"}}, {},
                                1);
        ASSERT_TRUE(state->isRunOrInstallUnderWay());
    }
    // Sent to the window and not to the widget, so Qt works out which widget is under the pointer.
    // The panel must already be shown, as it has no window handle before.
    void hover(QWidget& widget) {
        QTest::mouseMove(panel->windowHandle(), widget.mapTo(panel.get(), widget.rect().center()));
    }
    // Every text, picture and control the panel shows, as drawn now.
    std::vector<std::pair<QWidget*, QImage>> drawnParts() {
        std::vector<std::pair<QWidget*, QImage>> parts;
        for (QWidget* widget : panel->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(widget);
            const bool shows = (label && !label->text().isEmpty()) ||
                               qobject_cast<QAbstractSlider*>(widget) ||
                               qobject_cast<QAbstractButton*>(widget);
            // A widget with an empty rectangle grabs to a null image, and two null images compare
            // equal, which would read as a part that failed to change.
            if (shows && widget->isVisible() && !widget->rect().isEmpty())
                parts.emplace_back(widget, widget->grab().toImage());
        }
        return parts;
    }
    // One pixel in from the left at half height, where a hovered step draws its bar.
    static QColor leadingEdge(ui::StepBlock& block) {
        return block.grab().toImage().pixelColor(1, block.height() / 2);
    }

    std::shared_ptr<test::HoldingRunner> runner = std::make_shared<test::HoldingRunner>();
};

TEST_F(StepPanelLockTest, DuringARunEveryPartOfThePanelDrawsDisabledAndHoverShowsNothing) {
    // Mode, Quality and Compression rows, the Preset row, the Remove and Keep headings.
    ConvertParameters webp;
    webp.format = OutputImageFormat::webp;
    const auto actions = setSteps({makeStep("convert-image", webp.encodedData()), makeStep("strip-metadata"),
                                   makeStep("optimize-image")});
    queue({image("a.png")});
    showPanel({280, 1400});
    ui::StepBlock& strip = block(actions[1].id);

    const QColor accent = panel->palette().color(QPalette::Highlight);
    hover(*strip.menuButton());
    ASSERT_TRUE(strip.removeButton()->isVisible()) << "unlocked, the hovered step shows its ×";
    ASSERT_EQ(leadingEdge(strip), accent) << "and its bar";
    // The pointer leaves the step before the first pictures are taken, so a later difference comes
    // from the lock and not from lost hover.
    QTest::mouseMove(panel->windowHandle(), QPoint(2, panel->height() - 2));

    const auto unlocked = drawnParts();
    // Keeps the loop below from passing because it found next to nothing.
    ASSERT_GT(unlocked.size(), 20u);
    startHeldRun();
    ASSERT_FALSE(panel->isEnabled());
    for (const auto& [widget, image] : unlocked) {
        const auto* label = qobject_cast<QLabel*>(widget);
        SCOPED_TRACE((widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName() +
                      QStringLiteral(" ") + (label ? label->text() : QString()))
                         .toStdString());
        EXPECT_FALSE(widget->grab().toImage() == image) << "looks as it does unlocked";
    }

    hover(*strip.menuButton());
    EXPECT_FALSE(strip.removeButton()->isVisible());
    // Compared with another locked step instead of a fixed colour, since disabling may change the
    // background too.
    EXPECT_EQ(leadingEdge(strip), leadingEdge(block(actions[0].id))) << "no bar, as on a step not hovered";
    EXPECT_EQ(state->stepFocusState().hovered(), std::nullopt) << "the files answer to no locked step";
}

} // namespace
} // namespace quorvelle
