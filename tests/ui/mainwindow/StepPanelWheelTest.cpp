#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/focus/StepFocusState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "steps/PlanFixtures.h"
#include "ui/kit/Motion.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/steps/StepBlock.h"
#include "ui/steps/StepList.h"
#include "ui/steps/StepPanel.h"
#include "ui/steps/StepReorder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The step panel of a main window at its default size, holding more steps than it shows at once.
class StepPanelWheelTest : public ::testing::Test {
protected:
    StepPanelWheelTest() {
        ui::Motion::setReduced(true);
        state->onboarding().setPresented(false);
        state->pipelineState().setPipeline(Pipeline{{
            test::makeStep("convert-video"),
            test::makeStep("rotate-pages"),
            test::makeStep("convert-image"),
            test::makeStep("resize-image"),
            test::makeStep("strip-metadata"),
            test::makeStep("optimize-image"),
        }});
        window = std::make_unique<ui::MainWindowView>(*state, services.services(), windows, mainWindows);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        scrollArea = window->findChild<QScrollArea*>(QStringLiteral("stepListScrollArea"));
    }

    // The control of one kind in the settings of the step at `index`, scrolled into the middle of the
    // panel so the wheel can move the panel either way.
    template <typename W> W* control(std::size_t index, const char* name = nullptr) {
        const QUuid id = state->pipelineState().pipeline().actions.at(index).id;
        ui::StepBlock* block = window->findChild<ui::StepList*>()->block(id);
        if (!block)
            return nullptr;
        W* found = nullptr;
        for (W* candidate : block->findChildren<W*>(name ? QString::fromLatin1(name) : QString()))
            if (candidate->isVisible())
                found = candidate;
        if (found) {
            // Scrolled to put the control mid-panel, yet never to either end.
            const int top = found->mapTo(scrollArea->widget(), QPoint(0, 0)).y();
            const int middle = top + found->height() / 2 - scrollArea->viewport()->height() / 2;
            bar().setValue(std::clamp(middle, 1, bar().maximum() - 1));
        }
        return found;
    }

    QScrollBar& bar() const { return *scrollArea->verticalScrollBar(); }
    const Pipeline& stored() const { return state->pipelineState().pipeline(); }

    std::unique_ptr<AppState> state = test::makeAppState();
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<ui::MainWindowView> window;
    QScrollArea* scrollArea = nullptr;
};

// A click on a picker opens its list; Escape closes it and leaves the picker focused.
void clickInto(QComboBox& picker) {
    QTest::mouseClick(&picker, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.view()->isVisible(); }));
    QTest::keyClick(picker.view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.view()->isVisible(); }));
}

// A click on a slider's handle takes focus without moving it.
void clickInto(QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    const QRect handle =
        slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, handle.center());
}

TEST_F(StepPanelWheelTest, TheWheelScrollsPastPickersAndSlidersUntilOneIsClickedInto) {
    ASSERT_NE(scrollArea, nullptr);
    EXPECT_EQ(window->size(), QSize(1120, 680));
    ASSERT_GT(bar().maximum(), 0) << "the steps must overflow the panel";

    const struct {
        const char* name;
        std::function<QWidget*()> find;
        std::function<void(QWidget&)> clickInto;
        std::function<int(QWidget&)> value;
    } cases[] = {
        {"Rotate Pages' picker", [&] { return control<QComboBox>(1); },
         [](QWidget& w) { clickInto(static_cast<QComboBox&>(w)); },
         [](QWidget& w) { return static_cast<QComboBox&>(w).currentIndex(); }},
        {"Convert Video's Make", [&] { return control<QComboBox>(0); },
         [](QWidget& w) { clickInto(static_cast<QComboBox&>(w)); },
         [](QWidget& w) { return static_cast<QComboBox&>(w).currentIndex(); }},
        {"Convert Image's quality", [&] { return control<QSlider>(2, "qualitySlider"); },
         [](QWidget& w) { clickInto(static_cast<QSlider&>(w)); },
         [](QWidget& w) { return static_cast<QSlider&>(w).value(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->undoStack().clear();
        QWidget* found = c.find();
        ASSERT_NE(found, nullptr);
        const Pipeline before = stored();
        const int value = c.value(*found);
        const QPoint centre = found->rect().center();

        // Over an unfocused control, either way: the panel scrolls and the setting stays.
        for (const int notches : {-1, 1}) {
            SCOPED_TRACE(notches);
            const int scrolled = bar().value();
            test::turnWheel(*found, centre, notches);
            EXPECT_EQ(c.value(*found), value);
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(window->undoStack().count(), 0);
            EXPECT_FALSE(found->hasFocus()) << "the wheel alone does not focus it";
            if (notches < 0)
                EXPECT_GT(bar().value(), scrolled) << "the panel scrolls down";
            else
                EXPECT_LT(bar().value(), scrolled) << "the panel scrolls up";
        }

        // Clicked into, the control takes the wheel and the panel stays where it is.
        c.clickInto(*found);
        ASSERT_TRUE(found->hasFocus());
        EXPECT_EQ(c.value(*found), value) << "the click itself changes nothing";
        const int scrolled = bar().value();
        test::turnWheel(*found, centre, -1);
        EXPECT_NE(c.value(*found), value);
        EXPECT_NE(stored(), before);
        EXPECT_EQ(window->undoStack().count(), 1);
        EXPECT_EQ(bar().value(), scrolled);
        window->setFocus();
    }
}

// The wheel moves the steps under a pointer that stays: the hover highlight, and the file list's dimming
// with it, is for the step under the pointer after the scroll, not the one it was over before.
TEST_F(StepPanelWheelTest, TheHoverFollowsThePointerWhenTheWheelScrollsThePanel) {
    ASSERT_NE(scrollArea, nullptr);
    ASSERT_GT(bar().maximum(), 0) << "the steps must overflow the panel";
    auto* list = window->findChild<ui::StepList*>();
    ASSERT_NE(list, nullptr);
    StepFocusState& focus = state->stepFocusState();
    const auto stepUnder = [&](QPoint atViewport) {
        ui::StepReorder::Order order;
        for (const ActionInstance& action : stored().actions)
            order.push_back(action.id);
        return ui::StepReorder::stepAt(order, list->stepFrames(),
                                       QPointF(list->mapFrom(scrollArea->viewport(), atViewport)));
    };
    bar().setValue(0);
    QWidget* viewport = scrollArea->viewport();
    const QPoint at(viewport->width() - 40, 12);
    QTest::mouseMove(viewport, at);
    const QUuid first = stored().actions.front().id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus.hovered() == StepFocus::step(first); }));

    test::turnWheel(*viewport, at, -6);
    ASSERT_GT(bar().value(), 0) << "the panel scrolls down";
    const std::optional<QUuid> under = stepUnder(at);
    ASSERT_TRUE(under.has_value());
    ASSERT_NE(*under, first) << "the wheel must move another step under the pointer";
    EXPECT_TRUE(QTest::qWaitFor([&] { return focus.hovered() == StepFocus::step(*under); }))
        << "the hover stays on the step that was under the pointer before the scroll";
}

} // namespace
} // namespace quorvelle
