/*
 * Builds the program's menus and shortcuts from a table of commands and keeps titles, enabled
 * states and check marks in step with the application state. The constructor makes the table and
 * starts watching the state; install then turns the table into actions in a menu bar. From then
 * on, watched changes and the opening of a menu lead to refresh, which asks the table's functions
 * again. Each main window has its own table and actions, and one static pointer marks whose
 * shortcuts answer program-wide. Undo, Redo and the clipboard items sit outside the table and
 * follow the undo group and the focused widget.
 */
#include "ui/menus/AppCommands.h"

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/StepFamily.h"
#include "core/text/PathNames.h"
#include "state/AppState.h"
#include "state/ChangeTracker.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunReadiness.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "state/update/UpdaterService.h"
#include "ui/kit/Mnemonics.h"
#include "ui/kit/OpenPanels.h"
#include "ui/library/LibraryModel.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/menus/EditTargets.h"
#include "ui/recipes/RecipeFilePanels.h"
#include "ui/steps/StepPanel.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QUndoStack>
#include <QWindow>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace quorvelle::ui {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("AppCommands", text);
}

// For titles that don't depend on state: the text is translated once, when the table is made, and
// each refresh gets that same string back.
std::function<QString()> fixed(const char* text) {
    return [title = tr(text)] { return title; };
}

// Keeps the order and any duplicates; an empty choice gives an empty vector.
std::vector<std::filesystem::path> pathsOf(const QStringList& chosen) {
    std::vector<std::filesystem::path> paths;
    for (const QString& path : chosen)
        paths.push_back(pathFromKeyText(path));
    return paths;
}

// The commands of the main window activated last; their shortcuts answer in every window of the
// program, so the Library, the comparison and the other windows act on that main window's state.
QPointer<AppCommands>& frontmostCommands() {
    // The guarded pointer turns null when the commands it names are destroyed, so the next window
    // to install or be activated can take the shortcuts.
    static QPointer<AppCommands> commands;
    return commands;
}

// Hands an edit command to the focused text field, as the standard Edit items do.
} // namespace

// Nothing is shown yet: install makes the actions. The state, the window registry, the undo stack
// and the window must outlive this object, since the table's functions and the destructor go on
// using them.
AppCommands::AppCommands(AppState& appState, UiServices services, WindowRegistry& windows,
                         QUndoStack& undoStack, QWidget& window, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_services(services)
    , m_windows(windows)
    , m_undoStack(undoStack)
    , m_window(window)
    , m_exporter(new RecipeExporter(appState, services.fileDialogs, this))
    , m_tracker(new ChangeTracker([this] { refresh(); }, this)) {
    // The step list makes the stack inactive while its steps are locked; in a group that disables
    // Undo and Redo, so their shortcuts do nothing during a run or an install.
    m_undoGroup.addStack(&m_undoStack);
    m_undoStack.setActive(!m_appState.isRunOrInstallUnderWay());
    m_commands = makeTable();

    // A signal has to be listed here if a title, enabled state or check mark depends on it.
    // Otherwise the item stays stale until a menu opens or a command runs, and its shortcut
    // answers by the old enabled state.
    ChangeTracker& tracker = *m_tracker;
    tracker.watch(&m_appState.runState(), &RunState::phaseChanged);
    tracker.watch(&m_appState.installFlow(), &ToolInstallFlow::phaseChanged);
    tracker.watch(&m_appState.fileQueue(), &FileQueueState::activeIngestCountChanged);
    tracker.watch(&m_appState.fileQueue(), &FileQueueState::filesChanged);
    tracker.watch(&m_appState.fileQueue(), &FileQueueState::selectionChanged);
    tracker.watch(&m_appState.pipelineState(), &PipelineState::pipelineChanged);
    tracker.watch(&m_appState.recipeState(), &RecipeState::loadedRecipeChanged);
    tracker.watch(&m_appState.recipeState(), &RecipeState::isImportingChanged);
    tracker.watch(&m_appState.settings(), &AppSettings::showCommandsChanged);
    tracker.watch(&m_appState.settings(), &AppSettings::showsStepsColumnChanged);
    tracker.watch(&m_appState, &AppState::isLibraryWindowOpenChanged);
    // The Library item's title depends on which window is in front, so a change of focus window
    // counts as a change of state.
    tracker.watch(qApp, &QGuiApplication::focusWindowChanged);
    tracker.watch(&m_appState, &AppState::isPreviewOpenChanged);
    // What the run readiness reads.
    tracker.watch(&m_appState.previewState(), &PreviewState::planChanged);
    tracker.watch(&m_appState.previewState(), &PreviewState::isComputingChanged);
    tracker.watch(&m_appState.toolState(), &ToolState::homebrewChanged);
    tracker.watch(&m_appState.toolState(), &ToolState::homebrewCheckedChanged);
    tracker.watch(&m_appState.toolState(), &ToolState::toolsCheckedChanged);
    tracker.watch(&m_appState.toolState(), &ToolState::statusesChanged);
    tracker.watch(&m_appState.toolState(), &ToolState::isOperationActiveChanged);
    tracker.watch(&m_appState.toolState(), &ToolState::magickCapabilitiesChanged);
}

AppCommands::~AppCommands() {
    m_undoGroup.removeStack(&m_undoStack);
}

// Adding files does not count as busy, so commands held back only by this check stay available
// while files are still coming in.
bool AppCommands::isBusy() const {
    return m_appState.runState().phase().is(RunState::Phase::Kind::running) ||
           m_appState.installFlow().phase().isInstalling();
}

namespace {

// Starts a command with no condition, check mark or trigger; the chained calls in makeTable add
// those. A command left without a condition is always enabled, as refresh treats a missing one as
// true.
AppCommands::Command item(const char* name, AppCommands::Menu menu, std::function<QString()> title,
                          QKeySequence shortcut = {}) {
    AppCommands::Command command;
    command.name = QLatin1String(name);
    command.menu = menu;
    command.title = std::move(title);
    command.shortcut = std::move(shortcut);
    return command;
}

// The Steps menu's letter for a kind: the one chosen for it, else the first free one that starts a
// word of its name, else any free letter of it.
QChar kindMnemonic(const QString& id, const QString& title, const std::set<QChar>& taken) {
    // Looked up by the part of the id after its last dot, or by the whole id when it has none.
    static const std::map<QString, QChar> chosen = {
        {QStringLiteral("resize-image"), u'i'},   {QStringLiteral("convert-image"), u'c'},
        {QStringLiteral("strip-metadata"), u'm'}, {QStringLiteral("optimize-image"), u'o'},
        {QStringLiteral("rotate-pages"), u'p'},   {QStringLiteral("compress-pdf"), u'f'},
        {QStringLiteral("pdf-to-text"), u'x'},    {QStringLiteral("convert-video"), u'v'},
        {QStringLiteral("convert-audio"), u'u'},  {QStringLiteral("rename"), u'n'}};
    // The taken set holds lower-case letters, so the test lowers the letter first. Digits and
    // punctuation never pass.
    const auto free = [&taken](QChar letter) {
        return letter.isLetter() && !taken.contains(letter.toLower());
    };
    if (const auto found = chosen.find(id.section(u'.', -1)); found != chosen.end() && free(found->second))
        return found->second;
    // Drops the first word, "Add", so its letters don't count. With a, t, r and s taken, "Add Trim
    // Audio" leaves "Trim Audio": both word starts are refused, then the letters are tried in
    // order and i is the first free one.
    const QString name = title.section(u' ', 1);
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts))
        if (free(word[0]))
            return word[0].toLower();
    for (QChar letter : name)
        if (free(letter))
            return letter.toLower();
    // No letter is left. The caller puts this null character into the taken set too, where it
    // blocks nothing, because a non-letter is refused anyway.
    return {};
}

} // namespace

// The order of the entries is the order of the items within each menu. The functions capture this
// object and the state by reference and are called again on each refresh, so they should stay
// cheap and free of side effects, apart from the triggers.
std::vector<AppCommands::Command> AppCommands::makeTable() {
    using enum Menu;
    AppState& state = m_appState;
    const auto notBusy = [this] { return !isBusy(); };
    const auto hasSteps = [&state] { return !state.pipelineState().pipeline().actions.empty(); };
    const auto hasRecipe = [&state] { return state.recipeState().loadedRecipe().has_value(); };
    // The pointer itself is captured and read when the command runs, so the id has to be a string
    // literal.
    const auto open = [this](const char* id) {
        return [this, id] { m_windows.openWindow(QLatin1String(id)); };
    };
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };

    std::vector<Command> table;
    const auto add = [&table](Command&& command) { table.push_back(std::move(command)); };

    // The application menu.
    add(item("about", application, fixed("&About Quorvelle")).does(open("about")));
    add(item("checkForUpdates", application, fixed("Check for &Updates…"))
            .enabledWhen([&state] { return state.updater().isConfigured(); })
            .does([&state] {
                // The update framework shows its own dialogs.
                if (UpdateController* controller = state.updater().controller())
                    controller->checkForUpdates();
            }));
    add(item("diagnostics", application, fixed("&Diagnostics")).does(open("diagnostics")));
    add(item("settings", application, fixed("&Settings…"), key(Qt::CTRL | Qt::Key_Comma))
            .does(open("settings"))
            .afterSeparator());
    // During a run or an install the state asks first; a quit the user confirms follows once the work
    // has ended.
    add(item("quit", application, fixed("&Quit Quorvelle"), key(Qt::CTRL | Qt::Key_Q))
            .does([&state] {
                // Reached only when the state agrees to quit at once. Each window gets a close
                // event, and one that refuses it keeps the remaining windows open.
                if (state.requestQuit())
                    QApplication::closeAllWindows();
            })
            .afterSeparator());

    // File: a new Recipe and adding files. The menu's adds join a finished run's list instead of
    // starting a fresh one.
    add(item("newRecipe", file, fixed("&New Recipe"), key(Qt::CTRL | Qt::Key_N))
            .enabledWhen(notBusy)
            .does([&state] { state.requestRecipeSwitch(RecipeSwitchDestination::untitled(true)); }));
    add(item("addFiles", file, fixed("Add &Files…"), key(Qt::CTRL | Qt::Key_O))
            .enabledWhen(notBusy)
            .does([this] {
                m_appState.fileQueue().ingest(pathsOf(chooseFilesToAdd(m_services.fileDialogs, &m_window)));
            })
            .afterSeparator());
    add(item("addFolder", file, fixed("Add F&older…"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_O))
            .enabledWhen(notBusy)
            .does([this] {
                m_appState.fileQueue().ingest(pathsOf(chooseFolderToAdd(m_services.fileDialogs, &m_window)));
            }));
    // Not tied to the busy check, so adding can be stopped during a run as well.
    add(item("stopAdding", file, fixed("S&top Adding"))
            .enabledWhen([&state] { return state.fileQueue().activeIngestCount() >= 1; })
            .does([&state] { state.fileQueue().cancelIngest(); })
            .afterSeparator());

    // File: Recipes.
    add(item("saveRecipe", file, fixed("&Save Recipe"), key(Qt::CTRL | Qt::Key_S))
            .enabledWhen([hasSteps, hasRecipe] { return hasSteps() || hasRecipe(); })
            .does([&state] { state.saveRecipe(); })
            .afterSeparator());
    // Needs at least one step, while Save and Export also work on a loaded Recipe whose steps have
    // all been removed.
    add(item("saveRecipeAs", file, fixed("Save Recipe &As…"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_S))
            .enabledWhen(hasSteps)
            .does([&state] { state.setRecipeSaveSheetPresented(true); }));
    add(item("revertToSaved", file, fixed("&Revert to Saved"))
            .enabledWhen([this, &state] { return state.recipeState().hasUnsavedChanges() && !isBusy(); })
            .does([&state] { state.recipeState().revertToLoadedRecipe(); }));
    add(item("importRecipe", file, fixed("&Import Recipe…"), key(Qt::CTRL | Qt::ALT | Qt::Key_O))
            .enabledWhen(notBusy)
            .does([this] { presentRecipeImportPanel(m_appState, m_services.fileDialogs, &m_window); })
            .afterSeparator());
    add(item("exportRecipe", file, fixed("&Export Recipe…"))
            .enabledWhen([hasSteps, hasRecipe] { return hasSteps() || hasRecipe(); })
            .does([this] { m_exporter->exportRecipe(&m_window); }));
    add(item("manageRecipes", file, fixed("&Manage Recipes…")).enabledWhen(notBusy).does([&state] {
        state.setRecipeManagerPresented(true);
    }));

    // Edit, after the standard items: the file list.
    add(item("removeSelected", edit, fixed("Remove &Selected"), key(Qt::CTRL | Qt::Key_Backspace))
            .enabledWhen([this, &state] { return !state.fileQueue().selection().isEmpty() && !isBusy(); })
            .does([&state] {
                // A copy of the set, so a selection that changes while the files are being removed
                // doesn't alter which ones go.
                const QSet<QUuid> selected = state.fileQueue().selection();
                state.fileQueue().removeFiles(selected);
            })
            .afterSeparator());
    add(item("clearAll", edit, fixed("Clear &All"))
            .enabledWhen([this, &state] { return !state.fileQueue().files().empty() && !isBusy(); })
            .does([&state] { state.fileQueue().clear(); }));

    // View.
    add(item("showCommands", view, fixed("Show &Commands"))
            .checkedWhen([&state] { return state.settings().showCommands(); })
            .does([&state] { state.settings().setShowCommands(!state.settings().showCommands()); }));
    add(item("showStepsColumn", view, fixed("Show &Steps Column"))
            .checkedWhen([&state] { return state.settings().showsStepsColumn(); })
            .does([&state] { state.settings().setShowsStepsColumn(!state.settings().showsStepsColumn()); }));
    // Both titles are translated once and picked between on each refresh. They share the letter L,
    // so the key in the open menu stays the same whichever is shown.
    add(item(
            "libraryWindow", view,
            [hide = tr("Hide &Library Window"), show = tr("Show &Library Window"), this] {
                // A Library window behind the window with the keyboard is brought forward.
                return LibraryPresenter::of(m_appState).isWindowInFront() ? hide : show;
            },
            LibraryPresenter::windowShortcut())
            .does([this] { LibraryPresenter::of(m_appState).toggleWindow(); }));
    // Opening needs at least one file, but the item stays enabled while the comparison is open, so
    // it can still be closed after the list has been emptied.
    add(item(
            "beforeAndAfter", view,
            [hide = tr("Hide &Before and After"), show = tr("Show &Before and After"), &state] {
                return state.isPreviewOpen() ? hide : show;
            },
            key(Qt::CTRL | Qt::Key_Y))
            .enabledWhen([&state] { return state.isPreviewOpen() || !state.fileQueue().files().empty(); })
            .does([this, &state] {
                // The comparison window keeps the open flag itself.
                if (state.isPreviewOpen())
                    m_windows.dismissWindow(QStringLiteral("preview"));
                else
                    m_windows.openWindow(QStringLiteral("preview"));
            })
            .afterSeparator());

    // Steps.
    add(item(
            "addStep", steps, [] { return withMnemonic(StepPanel::addStepTitle(), u'a'); },
            key(Qt::CTRL | Qt::SHIFT | Qt::Key_A))
            .enabledWhen(notBusy)
            .does([&state] { state.setLibraryTab(LibraryTab::steps); }));
    // Each family's kinds under a section header, which also separates them from what comes before.
    // The menu's own items keep A (Add Step), T (Tool Setup), R (Run) and S (Stop).
    std::set<QChar> takenLetters = {u'a', u't', u'r', u's'};
    // Letters are handed out in this order and not reserved ahead: a kind whose chosen letter was
    // already given to an earlier one falls back to another letter of its name.
    for (const auto& [family, ids] : groupedDefinitionIDs()) {
        bool firstInFamily = true;
        for (const QString& id : ids) {
            // An id without a definition is skipped before the first-in-family flag is cleared, so
            // the header goes to the first kind that really gets an item, and a family with none
            // gets no header.
            const AnyActionDefinition* definition = AnyActionDefinition::lookup(id);
            if (!definition)
                continue;
            const QString title = QStringLiteral("Add %1").arg(definition->displayName);
            const QChar letter = kindMnemonic(id, title, takenLetters);
            takenLetters.insert(letter);
            Command command =
                item("", steps, [marked = withMnemonic(title, letter)] { return marked; })
                    .enabledWhen([this, &state, id] {
                        // A step of the kind that is turned off is turned back on instead.
                        return !isBusy() && std::ranges::none_of(state.pipelineState().pipeline().actions,
                                                                 [&](const ActionInstance& action) {
                                                                     return action.definitionID == id &&
                                                                            action.isEnabled;
                                                                 });
                    })
                    .does([&state, id] { state.pipelineState().addStep(id); });
            // Set afterwards because the id is known only at run time, while item takes a plain
            // character string. The prefix keeps these names apart from the fixed ones when action
            // looks them up.
            command.name = QStringLiteral("add:") + id;
            if (firstInFamily)
                command.section = stepFamilyTitle(family);
            firstInFamily = false;
            add(std::move(command));
        }
    }
    add(item("toolSetup", steps, fixed("&Tool Setup…"), key(Qt::CTRL | Qt::SHIFT | Qt::Key_T))
            .does([&state] { state.setToolSetupPresented(true); })
            .afterSeparator());
    add(item("run", steps, fixed("&Run"), key(Qt::CTRL | Qt::Key_R))
            .enabledWhen([&state] {
                // Missing tools leave Run available: it offers to install them first.
                const std::optional<RunBlocker> blocker = state.runBlocker();
                return !blocker || blocker->kind == RunBlocker::Kind::needsTools;
            })
            .does([&state] { state.requestRun(); })
            .afterSeparator());
    add(item("stop", steps, fixed("&Stop"), key(Qt::CTRL | Qt::Key_Period))
            .enabledWhen([&state] {
                // The three cases match the branches of stop, so the item is enabled just when a
                // press has something to end.
                return state.runState().phase().is(RunState::Phase::Kind::running) ||
                       state.installFlow().phase().isInstalling() ||
                       state.fileQueue().activeIngestCount() >= 1;
            })
            .does([this] { stop(); }));

    // Help.
    add(item("help", help, fixed("Quorvelle &Help"), key(Qt::Key_F1)).does(open("help")));
    add(item("showWelcome", help, fixed("Show &Welcome")).does([&state] {
        state.onboarding().setPresented(true);
    }));
    return table;
}

// One press ends one thing: the run first, then an install, then adding. With a run going while
// files are still being added, the first press cancels only the run and the adding goes on.
void AppCommands::stop() {
    if (m_appState.runState().phase().is(RunState::Phase::Kind::running))
        m_appState.runState().cancel();
    else if (!m_appState.installFlow().phase().isInstalling())
        m_appState.fileQueue().cancelIngest();
    else
        m_appState.installFlow().stop();
}

void AppCommands::install(QMenuBar& bar) {
    // Each title with its mnemonic: Alt and the letter open the menu.
    const std::pair<Menu, const char*> menus[] = {{Menu::application, "&Quorvelle"},
                                                  {Menu::file, "&File"},
                                                  {Menu::edit, "&Edit"},
                                                  {Menu::view, "&View"},
                                                  {Menu::steps, "&Steps"},
                                                  {Menu::help, "&Help"}};
    // Filling the Edit menu here creates Undo and Redo, which the code after the loops uses
    // without a null check. Call install once only: a second call would append to the action list
    // again and break its pairing by index with the table.
    for (const auto& [which, title] : menus) {
        QMenu* menu = bar.addMenu(tr(title));
        // "&File" gives the object name "menu.file".
        menu->setObjectName(QStringLiteral("menu.") + QLatin1String(title).toString().remove(u'&').toLower());
        // A last look before the menu opens, whatever the tracker has not caught up with yet.
        connect(menu, &QMenu::aboutToShow, this, &AppCommands::refresh);
        m_menus[which] = menu;
        if (which == Menu::edit)
            addEditItems(*menu);
    }
    for (const Command& command : m_commands) {
        // A menu used in the table has to be in the list above, since at() throws for a missing
        // one.
        QMenu& menu = *m_menus.at(command.menu);
        // A separator is left out at the top of an empty menu, so the first item of the
        // application menu, say, could ask for one without effect.
        if (command.separatorBefore && !menu.isEmpty())
            menu.addSeparator();
        if (!command.section.isEmpty())
            menu.addSection(command.section);
        QAction* action = menu.addAction(command.title());
        action->setObjectName(command.name);
        action->setShortcut(command.shortcut);
        // Only commands that report a check state become checkable.
        action->setCheckable(bool(command.isChecked));
        // The state decides a toggle's check mark; the trigger only asks for the change.
        if (command.trigger)
            connect(action, &QAction::triggered, this, [this, trigger = command.trigger] {
                // A checkable action flips its own mark before this runs. The refresh afterwards
                // sets it from the state again, so a change the state turned down doesn't leave a
                // wrong mark.
                trigger();
                refresh();
            });
        // Added in table order, one action for each command, because refresh matches the two lists
        // by index.
        m_actions.push_back(action);
    }
    // Shortcuts work whether or not the bar is shown.
    m_window.addActions(QList<QAction*>(m_actions.begin(), m_actions.end()));
    m_window.addActions({m_undo, m_redo});
    // Installed after Undo and Redo exist, because an activation reaches them through
    // takeShortcuts.
    m_window.installEventFilter(this);
    // The first window to install takes the shortcuts even when it isn't active yet. A later one
    // takes them only if it is active now, and otherwise waits for its activation.
    if (!frontmostCommands() || m_window.isActiveWindow())
        takeShortcuts();
    // The actions have only their titles so far; this sets the enabled states and check marks for
    // the first time.
    refresh();
}

void AppCommands::takeShortcuts() {
    QPointer<AppCommands>& frontmost = frontmostCommands();
    if (frontmost == this)
        return;
    // One main window's commands at a time, or the same key in two windows would fire neither.
    if (frontmost)
        frontmost->setShortcutContext(Qt::WindowShortcut);
    // The former holder has been narrowed to its own window by now, so two sets are never
    // program-wide together. If it was destroyed, the pointer was null and there was nothing to
    // narrow.
    frontmost = this;
    setShortcutContext(Qt::ApplicationShortcut);
}

// Undo and Redo are used without a null check, so addEditItems must have run. Both ways here keep
// to that: install fills the menus first, and the event filter is installed later still.
void AppCommands::setShortcutContext(Qt::ShortcutContext context) {
    for (QAction* action : m_actions)
        action->setShortcutContext(context);
    m_undo->setShortcutContext(context);
    m_redo->setShortcutContext(context);
}

bool AppCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::WindowActivate)
        takeShortcuts();
    // The event is only observed and passed on, so the window still handles its own activation.
    return QObject::eventFilter(watched, event);
}

void AppCommands::addEditItems(QMenu& menu) {
    // The group enables these two from its active stack and puts that stack's description after
    // the given word. They are not in the action list, so refresh leaves them alone.
    m_undo = m_undoGroup.createUndoAction(this, tr("&Undo"));
    m_undo->setObjectName(QStringLiteral("undo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = m_undoGroup.createRedoAction(this, tr("&Redo"));
    m_redo->setObjectName(QStringLiteral("redo"));
    m_redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    menu.addAction(m_undo);
    menu.addAction(m_redo);
    menu.addSeparator();
    // The order matters: positions 0, 1 and 2 are read as cut, copy and paste when the items are
    // enabled below.
    const std::tuple<const char*, const char*, QKeySequence::StandardKey, EditCommand> standard[] = {
        {"cut", "Cu&t", QKeySequence::Cut, EditCommand::cut},
        {"copy", "&Copy", QKeySequence::Copy, EditCommand::copy},
        {"paste", "&Paste", QKeySequence::Paste, EditCommand::paste}};
    std::array<QAction*, 3> edits{};
    for (std::size_t index = 0; index < edits.size(); ++index) {
        const auto& [name, title, key, command] = standard[index];
        QAction* action = menu.addAction(tr(title));
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        // The focused widget is looked up at the press, so one action serves whichever field has
        // the focus then.
        connect(action, &QAction::triggered, this,
                [command] { performEdit(QApplication::focusWidget(), command); });
        edits[index] = action;
    }
    // Enabled only where the focused widget can act on them: with the focus, the field's selection
    // and the clipboard they change. A disabled item leaves its key to the field itself.
    auto refreshEdits = [edits] {
        const EditAbilities abilities = editAbilities(QApplication::focusWidget());
        edits[0]->setEnabled(abilities.cut);
        edits[1]->setEnabled(abilities.copy);
        edits[2]->setEnabled(abilities.paste);
    };
    // Sets the items once now, before any of the signals below has arrived.
    refreshEdits();
    connect(&menu, &QMenu::aboutToShow, this, refreshEdits);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, refreshEdits);
    // Holds the connection to the focused field's selection. It is shared because it has to
    // outlast each call of the handler, so that the next focus change can end what the last one
    // made.
    auto selectionWatch = std::make_shared<QMetaObject::Connection>();
    connect(qApp, &QApplication::focusChanged, this,
            [this, refreshEdits, selectionWatch](QWidget*, QWidget* now) {
                // An open menu is not a place to edit, so the items keep the state they had for
                // the field used before it.
                if (qobject_cast<QMenu*>(now))
                    return;
                // Ends the watch on the field that lost the focus, so at most one is followed at a
                // time. On the first call the connection is empty and this does nothing.
                disconnect(*selectionWatch);
                if (auto* edit = qobject_cast<QLineEdit*>(now))
                    *selectionWatch = connect(edit, &QLineEdit::selectionChanged, this, refreshEdits);
                else if (auto* text = qobject_cast<QTextEdit*>(now))
                    *selectionWatch = connect(text, &QTextEdit::selectionChanged, this, refreshEdits);
                else if (auto* plain = qobject_cast<QPlainTextEdit*>(now))
                    *selectionWatch = connect(plain, &QPlainTextEdit::selectionChanged, this, refreshEdits);
                else if (auto* spin = qobject_cast<QAbstractSpinBox*>(now)) {
                    // A spin box keeps its text in a line edit directly inside it, and the
                    // selection signal comes from there.
                    if (auto* field = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
                        *selectionWatch = connect(field, &QLineEdit::selectionChanged, this, refreshEdits);
                }
                // Runs for widgets without a selection watch too, and for no widget at all, so the
                // items don't keep the abilities of the field just left.
                refreshEdits();
            });
}

// Finds table commands by name, then Undo and Redo. Cut, Copy and Paste have object names but are
// not in either place, so asking for them gives nullptr, as does any name before install.
QAction* AppCommands::action(const QString& name) const {
    for (QAction* action : m_actions)
        if (action->objectName() == name)
            return action;
    if (m_undo && name == m_undo->objectName())
        return m_undo;
    if (m_redo && name == m_redo->objectName())
        return m_redo;
    return nullptr;
}

// Gives nullptr until install has made the menu.
QMenu* AppCommands::menu(Menu which) const {
    const auto found = m_menus.find(which);
    return found == m_menus.end() ? nullptr : found->second;
}

void AppCommands::refresh() {
    // Bounded by the actions, not the commands: before install there are none, so an early call
    // from the tracker does nothing.
    for (std::size_t index = 0; index < m_actions.size(); ++index) {
        const Command& command = m_commands[index];
        QAction& action = *m_actions[index];
        action.setText(command.title());
        action.setEnabled(!command.isEnabled || command.isEnabled());
        // Setting the mark from code emits toggled but not triggered, so it doesn't run the
        // command again.
        if (command.isChecked)
            action.setChecked(command.isChecked());
    }
}

} // namespace quorvelle::ui
