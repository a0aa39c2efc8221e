#pragma once

#include "LibraryFixtures.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/Motion.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/library/LibraryChip.h"
#include "ui/library/LibraryPopover.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibraryRow.h"
#include "ui/library/LibrarySearchField.h"
#include "ui/steps/StepPanel.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quorvelle::test {

// A real AppState over a fresh store and a Recipe folder of its own, so no Recipe another test saved
// is among its suggestions; its system tools are those the search finds (none by default).
inline std::unique_ptr<AppState> makeLibraryAppState(std::shared_ptr<UserDefaults> defaults = freshDefaults(),
                                                     SystemToolSearch systemSearch = {}) {
    AppStateEnvironment environment;
    environment.defaults = std::move(defaults);
    environment.systemToolSearch = std::move(systemSearch);
    environment.timings.previewPause = std::chrono::milliseconds(10);
    environment.recipeFolder = makeTempFolder() / "Recipes";
    return std::make_unique<AppState>(std::move(environment));
}

// A real AppState and a window holding the step panel, whose + button the Library opens under.
class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() {
        ui::Motion::setReduced(true);
        state->onboarding().setPresented(false);
        state->pipelineState().setUndoStack(&undoStack);
    }
    ~LibraryTest() override {
        host.reset();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    ui::StepPanel& showPanel() {
        host = std::make_unique<QWidget>();
        host->resize(420, 640);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new ui::StepPanel(*state, services.services(), host.get());
        layout->addWidget(panel);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        return *panel;
    }

    ui::LibraryPresenter& library() { return ui::LibraryPresenter::of(*state); }

    // The + button's popover, opened and shown.
    ui::LibraryPopover& openPopover() {
        QTest::mouseClick(panel->addButton(), Qt::LeftButton);
        ui::LibraryPopover* popover = library().popoverView();
        EXPECT_NE(popover, nullptr);
        EXPECT_TRUE(popover && popover->isVisible());
        return *popover;
    }

    // The keyboard back with the host, as a desktop gives it once a popup has closed.
    void refocusHost() {
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    static QStringList chipTitles(const ui::LibraryPopover& view) {
        QStringList titles;
        for (const ui::LibraryChip* chip : view.chips())
            titles << chip->text();
        return titles;
    }
    static ui::LibraryChip* chip(const ui::LibraryPopover& view, const QString& title) {
        for (ui::LibraryChip* chip : view.chips())
            if (chip->text() == title)
                return chip;
        return nullptr;
    }
    static QStringList selectedChips(const ui::LibraryPopover& view) {
        QStringList titles;
        for (const ui::LibraryChip* chip : view.chips())
            if (chip->isSelected())
                titles << chip->text();
        return titles;
    }
    static QString stepID(const char* suffix) { return QStringLiteral("step:") + kind(suffix); }

    // Before the state, so they outlive it.
    QUndoStack undoStack;
    ScriptedServices services;
    std::unique_ptr<AppState> state = makeLibraryAppState();
    std::unique_ptr<QWidget> host;
    ui::StepPanel* panel = nullptr;
};

} // namespace quorvelle::test
