#include "DrawnTexts.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "core/steps/AnyActionDefinition.h"
#include "state/files/FileQueueState.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "steps/PlanFixtures.h"
#include "ui/kit/Motion.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/recipes/RecipePickerMenu.h"
#include "ui/steps/StepPanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// Room left for a text in a label, a combo box's field or a button, as far as the widgets around it let
// it be seen across (a child wider than its parent is cut at the parent's edge).
int roomFor(const QWidget& widget, const QWidget& top) {
    QRect room = widget.contentsRect();
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    }
    int right = room.right();
    for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget()) {
        right = std::min(right, up->mapTo(&top, QPoint(up->width() - 1, 0)).x() -
                                    widget.mapTo(&top, QPoint(0, 0)).x());
        if (up == &top)
            break;
    }
    return right - room.left() + 1;
}

// What the step panel cuts wrongly: a text wider than its room that has no "…", or one cut with "…"
// but no tooltip. `measured` counts the texts looked at.
QStringList cutTexts(QWidget& panel, const QWidget& top, int& measured) {
    QStringList faults;
    measured = 0;
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (const auto* picker = qobject_cast<ui::RecipePickerMenu*>(widget)) {
            // It shortens its title itself, in the middle.
            ++measured;
            if (picker->displayedTitle() != picker->title() && !picker->toolTip().contains(picker->title()))
                faults << QStringLiteral("a Recipe's name cut with no tooltip: ") + picker->displayedTitle();
            continue;
        }
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->wordWrap() || label->textFormat() == Qt::RichText || !label->pixmap().isNull())
                continue;
            text = label->text();
        } else if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
            text = combo->currentText();
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!button->icon().isNull() || button->text().isEmpty())
                continue;
            text = button->text();
        } else {
            continue;
        }
        if (text.trimmed().isEmpty())
            continue;
        ++measured;
        const int room = roomFor(*widget, top);
        const int needed = widget->fontMetrics().horizontalAdvance(text);
        const QString where = QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                              widget->objectName() + QStringLiteral(" \"") + text + u'"';
        if (needed > room)
            faults << QStringLiteral("cut with no ellipsis (%1 of %2 px): ").arg(needed).arg(room) + where;
        else if (text.endsWith(u'…') && widget->toolTip().isEmpty())
            faults << QStringLiteral("cut with no tooltip: ") + where;
    }
    return faults;
}

// Every step kind in the window as it opens on the screen, at the font in use (CTest runs it again at
// 1.5× text on 1366 × 768): any text of the step panel too wide for its room is cut with "…" and whole
// in its tooltip.
TEST(StepPanelTexts, ATextTooWideForItsRoomEndsInAnEllipsisAndShowsWholeInItsTooltip) {
    ui::Motion::setReduced(true);
    std::unique_ptr<AppState> state = test::makeAppState();
    state->onboarding().setPresented(false);
    Pipeline pipeline;
    for (const AnyActionDefinition& definition : AnyActionDefinition::builtIns())
        pipeline.actions.push_back(
            {QUuid::createUuid(), definition.id, true, 1, definition.defaultParameterData()});
    state->pipelineState().setPipeline(pipeline);
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*state, services.services(), windows, mainWindows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ui::StepPanel* panel = window.findChild<ui::StepPanel*>();
    ASSERT_NE(panel, nullptr);

    const auto folder = test::makeTempFolder();
    const struct {
        const char* when;
        std::function<void()> make;
    } states[] = {
        {"as it opens", [] {}},
        {"with a file queued, the Steps column on and a step off",
         [&] {
             state->fileQueue().ingest({test::makeImage(folder / "a-photo-with-a-long-name.jpg", 40, 30)});
             ASSERT_TRUE(test::waitForSettledPreview(*state));
             state->settings().setShowsStepsColumn(true);
             state->pipelineState().toggleStep(state->pipelineState().pipeline().actions.front().id);
         }},
        {"with a Recipe of a long name loaded",
         [&] {
             bool saved = false;
             state->recipeState().saveAsNewRecipe(
                 QStringLiteral("Holiday photos from the long summer by the sea, made small for the family"),
                 std::nullopt, [&] { saved = true; });
             ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 20000));
         }},
        {"in the window at its narrowest",
         [&] { window.resize(window.minimumSizeHint().width(), window.height()); }},
    };
    for (const auto& shown : states) {
        SCOPED_TRACE(shown.when);
        shown.make();
        QCoreApplication::processEvents();
        int measured = 0;
        const QStringList faults = cutTexts(*panel, window, measured);
        EXPECT_GT(measured, 20);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace quorvelle
