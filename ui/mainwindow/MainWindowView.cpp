#include "ui/mainwindow/MainWindowView.h"

#include "state/AppState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/PresentationQueue.h"
#include "ui/mainwindow/MainWindowAlerts.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/Placeholders.h"
#include "ui/mainwindow/UpdateTitlebarButton.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

namespace quorvelle::ui {

MainWindowView::MainWindowView(AppState& appState, UiServices services, WindowRegistry& windows,
                               MainWindowRegistry& mainWindows, QWidget* parent)
    : QMainWindow(parent)
    , m_appState(appState)
    , m_services(services)
    , m_windows(windows)
    , m_presentations(new PresentationQueue(*this))
    , m_updateButton(new UpdateTitlebarButton(*this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorvelle"));
    setMinimumSize(minimumSize);
    resize(defaultSize);
    // The menu commands fill this bar; until then it carries only the update button.
    menuBar()->setNativeMenuBar(false);
    setCentralWidget(makeWorkbenchPlaceholder(this));
    mainWindows.add(this);
    addPresentations();
}

MainWindowView::~MainWindowView() = default;

void MainWindowView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window shown last is the one whose undo stack the step edits use.
    m_appState.pipelineState().setUndoStack(&m_undoStack);
    // After the window has mapped, so its sheets come up above it rather than behind it.
    QTimer::singleShot(0, m_presentations, &PresentationQueue::sync);
}

void MainWindowView::addPresentations() {
    AppState& state = m_appState;
    PresentationQueue& queue = *m_presentations;
    auto watch = [this](auto* object, auto signal) {
        connect(object, signal, m_presentations, &PresentationQueue::sync);
    };

    queue.add({QStringLiteral("toolSetup"),
               [&state] { return state.isToolSetupPresented(); },
               [](QWidget* parent) {
                   return makePlaceholderSheet(QStringLiteral("toolSetup"),
                                               QCoreApplication::translate("MainWindowView", "Tool Setup"),
                                               parent);
               },
               [&state] { state.setToolSetupPresented(false); },
               {}});
    watch(&state, &AppState::isToolSetupPresentedChanged);

    queue.add({QStringLiteral("recipeSaveSheet"),
               [&state] { return state.isRecipeSaveSheetPresented(); },
               [&state](QWidget* parent) {
                   QDialog* sheet = makePlaceholderSheet(
                       QStringLiteral("recipeSaveSheet"),
                       QCoreApplication::translate("MainWindowView", "Save Recipe"), parent);
                   // Nothing is saved here, so the switch waiting on the save is dropped as a cancel drops
                   // it.
                   connect(sheet, &QDialog::rejected, &state,
                           [&state] { state.setSaveSheetFollowUp(std::nullopt); });
                   return sheet;
               },
               [&state] { state.setRecipeSaveSheetPresented(false); },
               {}});
    watch(&state, &AppState::isRecipeSaveSheetPresentedChanged);

    queue.add({QStringLiteral("recipeManager"),
               [&state] { return state.isRecipeManagerPresented(); },
               [](QWidget* parent) {
                   return makePlaceholderSheet(QStringLiteral("recipeManager"),
                                               QCoreApplication::translate("MainWindowView", "Recipes"),
                                               parent);
               },
               [&state] { state.setRecipeManagerPresented(false); },
               {}});
    watch(&state, &AppState::isRecipeManagerPresentedChanged);

    OnboardingState& onboarding = state.onboarding();
    queue.add({QStringLiteral("onboarding"),
               [&onboarding] { return onboarding.isPresented(); },
               [](QWidget* parent) {
                   return makePlaceholderSheet(
                       QStringLiteral("onboarding"),
                       QCoreApplication::translate("MainWindowView", "Welcome to Quorvelle"), parent);
               },
               [&onboarding] { onboarding.setPresented(false); },
               {}});
    watch(&onboarding, &OnboardingState::isPresentedChanged);

    queue.add({QStringLiteral("interruptedRunNotice"),
               [&state] { return state.showInterruptedRunNotice(); },
               [](QWidget* parent) { return makeInterruptedRunNotice(parent); },
               [&state] { state.setShowInterruptedRunNotice(false); },
               {}});
    watch(&state, &AppState::showInterruptedRunNoticeChanged);
}

} // namespace quorvelle::ui
