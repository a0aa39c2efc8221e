#include "ui/mainwindow/MainWindowView.h"

#include "core/services/UserDefaults.h"
#include "execution/process/ToolCatalog.h"
#include "state/AppState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "state/update/UpdaterService.h"
#include "ui/kit/Alerts.h"
#include "ui/kit/PresentationQueue.h"
#include "ui/kit/WindowFitting.h"
#include "ui/mainwindow/ConfirmationDialogs.h"
#include "ui/mainwindow/KeptWindowGeometry.h"
#include "ui/mainwindow/MainWindowAlerts.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/RecipeSwitchTexts.h"
#include "ui/mainwindow/RunConfirmationMessage.h"
#include "ui/mainwindow/UpdateTitlebarButton.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/menus/AppCommands.h"
#include "ui/recipes/ImportReviewView.h"
#include "ui/recipes/RecentRecipesMenu.h"
#include "ui/recipes/RecipeManagerView.h"
#include "ui/recipes/RecipePickerMenu.h"
#include "ui/recipes/RecipeSaveSheet.h"
#include "ui/steps/StepPanel.h"
#include "ui/tools/InstallAndRunSheet.h"
#include "ui/tools/ToolSetupView.h"
#include "ui/windows/OnboardingView.h"
#include "ui/workbench/WorkbenchView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace quorvelle::ui {

namespace {

// What Homebrew is doing, as the waiting question names it: "installing gifski".
QString homebrewActivityText(const ToolState& tools) {
    const auto& running = tools.runningOperation();
    if (!running)
        return QStringLiteral("its work");
    const QString name = definition(running->tool).displayName;
    switch (running->operation) {
    case ToolOperation::install:
        return QStringLiteral("installing ") + name;
    case ToolOperation::update:
        return QStringLiteral("updating ") + name;
    case ToolOperation::remove:
        break;
    }
    return QStringLiteral("removing ") + name;
}

} // namespace

MainWindowView::MainWindowView(AppState& appState, UiServices services, WindowRegistry& windows,
                               MainWindowRegistry& mainWindows, QWidget* parent)
    : QMainWindow(parent)
    , m_appState(appState)
    , m_services(services)
    , m_windows(windows)
    , m_mainWindows(mainWindows)
    , m_presentations(new PresentationQueue(*this))
    , m_updateButton(new UpdateTitlebarButton(*this))
    , m_commands(new AppCommands(appState, services, windows, m_undoStack, *this, this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorvelle"));
    setMinimumSize(minimumSize);
    resize(defaultSize);
    // The menu commands and, at the bar's end, the update button.
    menuBar()->setNativeMenuBar(false);
    m_commands->install(*menuBar());
    // F10 opens the first menu, as in the desktops' own programs; arrows go on from there.
    auto* firstMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(firstMenu, &QShortcut::activated, this, [this] {
        if (const QList<QAction*> menus = menuBar()->actions(); !menus.isEmpty())
            menuBar()->setActiveAction(menus.first());
    });
    auto* stepPanel = new StepPanel(appState, services);
    // The recent Recipes the Services entry asks for come up in the active main window, or the only one.
    stepPanel->recipeMenu()->recentRecipesAnchor().setMainWindows(&mainWindows);
    setCentralWidget(new WorkbenchView(appState, services, windows, stepPanel, this));
    mainWindows.add(this);
    addPresentations();

    // In the bar exactly while an update is known; pressing it asks the update framework, which does
    // nothing here when no update feed is configured.
    UpdaterService& updater = appState.updater();
    auto followUpdater = [this, &updater] { m_updateButton->setVersion(updater.availableVersion()); };
    connect(&updater, &UpdaterService::availableVersionChanged, this, followUpdater);
    followUpdater();
    m_updateButton->setAction([&updater] {
        if (UpdateController* controller = updater.controller())
            controller->checkForUpdates();
    });
}

MainWindowView::~MainWindowView() = default;

void MainWindowView::setVisible(bool visible) {
    // Placed before it maps, so the window system keeps the place and the sheets centred on the window
    // from its first showing find it there.
    if (visible && !m_placed) {
        m_placed = true;
        // The launch's first main window comes back as the last one was left; a further one opens
        // centred rather than over it.
        const bool first = m_mainWindows.visibleMainWindows().isEmpty();
        if (!first || !restoreWindowGeometry(*this, m_appState.defaults()))
            fitWindowIntoScreen(*this, nullptr);
    }
    QMainWindow::setVisible(visible);
}

void MainWindowView::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    keepWindowGeometry(*this, m_appState.defaults());
}

void MainWindowView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    keepWindowGeometry(*this, m_appState.defaults());
}

void MainWindowView::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        keepWindowGeometry(*this, m_appState.defaults());
}

void MainWindowView::hideEvent(QHideEvent* event) {
    // Closed or quitting: what was kept goes to the file now.
    keepWindowGeometry(*this, m_appState.defaults());
    m_appState.defaults().writeUnwritten();
    QMainWindow::hideEvent(event);
}

void MainWindowView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window shown last is the one whose undo stack the step edits use.
    m_appState.pipelineState().setUndoStack(&m_undoStack);
    // After the window has mapped, so its sheets come up above it rather than behind it.
    QTimer::singleShot(0, m_presentations, &PresentationQueue::sync);
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    const QList<QWidget*> shown = m_mainWindows.visibleMainWindows();
    const bool last =
        std::all_of(shown.begin(), shown.end(), [this](QWidget* window) { return window == this; });
    if (last && !m_appState.requestQuit()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (last && event->isAccepted())
        closeOtherWindows();
}

void MainWindowView::closeOtherWindows() {
    // The last main window takes the program with it, as Quit does: the Library, Help or any other
    // window left open would keep it running with no way back to the queue. Its own sheets go with it
    // without answering, so what they were asked for waits for the next window.
    const auto isOwn = [this](const QWidget* window) {
        for (const QWidget* owner = window; owner; owner = owner->parentWidget())
            if (owner == this)
                return true;
        return false;
    };
    QList<QPointer<QWidget>> others;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!isOwn(window) && window->isVisible())
            others.append(window);
    for (const QPointer<QWidget>& window : others)
        if (window)
            window->close();
}

void MainWindowView::addPresentations() {
    AppState& state = m_appState;
    PresentationQueue& queue = *m_presentations;
    auto watch = [this](auto* object, auto signal) {
        connect(object, signal, m_presentations, &PresentationQueue::sync);
    };

    queue.add({QStringLiteral("toolSetup"),
               [&state] { return state.isToolSetupPresented(); },
               [this, &state](QWidget* parent) {
                   return new ToolSetupView(ToolSetupSources::of(state), m_services, parent);
               },
               [&state] { state.setToolSetupPresented(false); },
               {}});
    watch(&state, &AppState::isToolSetupPresentedChanged);

    ToolInstallFlow& installFlow = state.installFlow();
    queue.add({QStringLiteral("installAndRun"), [&installFlow] { return installFlow.request().has_value(); },
               [&state, &installFlow](QWidget* parent) {
                   return new InstallAndRunSheet(*installFlow.request(), state, parent);
               },
               [&installFlow] { installFlow.setRequest(std::nullopt); },
               [&installFlow] {
                   // A different request makes the sheet again.
                   const auto& request = installFlow.request();
                   if (!request)
                       return QVariant();
                   return QVariant(request->toolListText() + QLatin1Char('|') +
                                   request->stepNames.join(QLatin1Char('|')) + QLatin1Char('|') +
                                   QString::number(request->warningCount));
               }});
    watch(&installFlow, &ToolInstallFlow::requestChanged);

    queue.add({QStringLiteral("recipeSaveSheet"),
               [&state] { return state.isRecipeSaveSheetPresented(); },
               [&state](QWidget* parent) { return new RecipeSaveSheet(state, parent); },
               [&state] { state.setRecipeSaveSheetPresented(false); },
               {}});
    watch(&state, &AppState::isRecipeSaveSheetPresentedChanged);

    queue.add({QStringLiteral("recipeManager"),
               [&state] { return state.isRecipeManagerPresented(); },
               [this, &state](QWidget* parent) { return new RecipeManagerView(state, m_services, parent); },
               [&state] { state.setRecipeManagerPresented(false); },
               {}});
    watch(&state, &AppState::isRecipeManagerPresentedChanged);

    // The import review: closing it, whichever way, clears the pending import and lets the next
    // waiting Recipe file be evaluated.
    queue.add(
        {QStringLiteral("importReview"), [&state] { return state.pendingImport().has_value(); },
         [&state](QWidget* parent) { return new ImportReviewView(*state.pendingImport(), state, parent); },
         [&state] {
             state.setPendingImport(std::nullopt);
             state.drainExternalOpenQueue();
         },
         [&state] {
             return state.pendingImport() ? QVariant(static_cast<qulonglong>(qHash(*state.pendingImport())))
                                          : QVariant();
         }});
    watch(&state, &AppState::pendingImportChanged);

    // Before the welcome sheet, which a reset brings back: the user learns why first.
    queue.add({QStringLiteral("settingsResetNotice"),
               [&state] { return state.settingsResetNotice().has_value(); },
               [&state](QWidget* parent) {
                   return makeSettingsResetNotice(state.settingsResetNotice().value_or(QString()), parent);
               },
               [&state] { state.setSettingsResetNotice(std::nullopt); },
               {}});
    watch(&state, &AppState::settingsResetNoticeChanged);

    queue.add({QStringLiteral("settingsUnsavedNotice"),
               [&state] { return state.settingsUnsavedNotice().has_value(); },
               [&state](QWidget* parent) {
                   return makeSettingsUnsavedNotice(
                       state.settingsUnsavedNotice().value_or(UserDefaults::Unsaved{}), parent);
               },
               [&state] { state.setSettingsUnsavedNotice(std::nullopt); },
               {}});
    watch(&state, &AppState::settingsUnsavedNoticeChanged);

    OnboardingState& onboarding = state.onboarding();
    queue.add({QStringLiteral("onboarding"),
               [&onboarding] { return onboarding.isPresented(); },
               [&state](QWidget* parent) { return new OnboardingView(state, parent); },
               [&onboarding] { onboarding.setPresented(false); },
               {}});
    watch(&onboarding, &OnboardingState::isPresentedChanged);

    // The Recipe manager shows the last error itself; the alert waits until it closes.
    RecipeState& recipes = state.recipeState();
    queue.add(
        {QStringLiteral("recipeErrorAlert"),
         [&state, &recipes] { return recipes.lastError().has_value() && !state.isRecipeManagerPresented(); },
         [&recipes](QWidget* parent) {
             return makeRecipeErrorAlert(recipes.lastError().value_or(QString()), parent);
         },
         [&recipes] { recipes.setLastError(std::nullopt); },
         {}});
    watch(&recipes, &RecipeState::lastErrorChanged);

    // The files rejected so far go into one alert; closing it drops those it named, and any that came
    // while it was shown make the next one.
    auto rejectionsShown = std::make_shared<std::size_t>(0);
    queue.add({QStringLiteral("recipeRejectionAlert"),
               [&recipes] { return !recipes.rejectedFiles().empty(); },
               [&recipes, rejectionsShown](QWidget* parent) {
                   *rejectionsShown = recipes.rejectedFiles().size();
                   return makeRecipeRejectionAlert(recipes.rejectedFiles(), parent);
               },
               [&recipes, rejectionsShown] { recipes.dismissRejectedFiles(*rejectionsShown); },
               {}});
    watch(&recipes, &RecipeState::rejectedFilesChanged);

    // Asked when a quit would cut a run or an install short; Stop and Quit lets the state stop the work
    // and quit once it has ended.
    queue.add({QStringLiteral("quitConfirmation"),
               [&state] { return state.isQuitConfirmationPresented(); },
               [&state](QWidget* parent) {
                   const bool running = state.runState().phase().is(RunState::Phase::Kind::running);
                   const bool installing = state.isRunOrInstallUnderWay();
                   return makeQuitConfirmation(
                       running      ? QuitInterrupts::run
                       : installing ? QuitInterrupts::install
                                    : QuitInterrupts::toolOperation,
                       [&state] { state.stopWorkAndQuit(); }, parent);
               },
               [&state] { state.setQuitConfirmationPresented(false); },
               {}});
    watch(&state, &AppState::isQuitConfirmationPresentedChanged);

    // While a confirmed quit waits for Homebrew: made again when Homebrew falls silent, so that it then
    // offers to end it.
    ToolState& tools = state.toolState();
    queue.add({QStringLiteral("quitWaitQuestion"), [&state] { return state.isQuitWaitPresented(); },
               [&state, &tools](QWidget* parent) {
                   return makeQuitWaitQuestion(
                       homebrewActivityText(tools), tools.isHomebrewSilent(),
                       [&state] { state.endHomebrewAndQuit(); }, parent);
               },
               [&state] { state.setQuitWaitPresented(false); },
               [&tools] { return QVariant(tools.isHomebrewSilent()); }});
    watch(&state, &AppState::isQuitWaitPresentedChanged);
    watch(&tools, &ToolState::isHomebrewSilentChanged);

    queue.add({QStringLiteral("interruptedRunNotice"),
               [&state] { return state.showInterruptedRunNotice(); },
               [](QWidget* parent) { return makeInterruptedRunNotice(parent); },
               [&state] { state.setShowInterruptedRunNotice(false); },
               {}});
    watch(&state, &AppState::showInterruptedRunNoticeChanged);

    queue.add({QStringLiteral("recipeSwitchDialog"),
               [&state] { return state.pendingSwitchDestination().has_value(); },
               [this](QWidget* parent) { return makeSwitchDialog(parent); },
               [&state] { state.setPendingSwitchDestination(std::nullopt); },
               {}});
    watch(&state, &AppState::pendingSwitchDestinationChanged);

    // "Run" asks the state, which checks again that nothing blocks the run; the message follows the
    // plan while the question is open.
    queue.add({QStringLiteral("runConfirmation"),
               [&state] { return state.isRunConfirmationPresented(); },
               [&state](QWidget* parent) {
                   PreviewState& preview = state.previewState();
                   QMessageBox* box = makeRunConfirmation(
                       runConfirmationMessage(preview.plan()), [&state] { state.startRun(); }, parent);
                   connect(&preview, &PreviewState::planChanged, box, [box, &preview] {
                       setAlertMessage(*box, runConfirmationMessage(preview.plan()));
                   });
                   return box;
               },
               [&state] { state.setRunConfirmationPresented(false); },
               {}});
    watch(&state, &AppState::isRunConfirmationPresentedChanged);
}

QDialog* MainWindowView::makeSwitchDialog(QWidget* parent) {
    AppState& state = m_appState;
    const RecipeSwitchTexts texts = recipeSwitchTexts(state.recipeState().loadedRecipe());
    // The answers are the state's: a save switches only once it has succeeded.
    RecipeSwitchAnswers answers;
    answers.first = [&state, saves = texts.firstButtonSavesLoadedRecipe] {
        state.answerPendingSwitch(saves ? AppState::SwitchAnswer::saveAndContinue
                                        : AppState::SwitchAnswer::saveAsRecipe);
    };
    answers.discard = [&state] { state.answerPendingSwitch(AppState::SwitchAnswer::discardChanges); };
    answers.cancel = [&state] { state.answerPendingSwitch(AppState::SwitchAnswer::cancel); };
    return makeRecipeSwitchDialog(texts, std::move(answers), parent);
}

} // namespace quorvelle::ui
