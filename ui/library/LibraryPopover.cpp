/*
 * Draws a browser of steps and Recipes and turns the entry the user picks into an added step or a
 * Recipe switch. Input either changes the filter, search text or selection held here, or is
 * written to the application state, whose signals then come back to this view. Both paths end in
 * rebuild, which makes new chips and rows from the state, or in showSelection, which only re-marks
 * the rows there are. Selection and keyboard movement work on the rows last drawn, so m_rows must
 * match what the list shows. A hidden view draws nothing and catches up in showEvent.
 */
#include "ui/library/LibraryPopover.h"

#include "core/steps/AnyActionDefinition.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "ui/kit/AccessibleControls.h"
#include "ui/kit/FocusChain.h"
#include "ui/kit/Icons.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/Style.h"
#include "ui/library/LibraryChip.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibraryRow.h"
#include "ui/library/LibrarySearchField.h"
#include "ui/library/LibrarySymbol.h"
#include "ui/library/LibraryToolStatus.h"
#include "ui/recipes/RecipeFilePanels.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace quorvelle::ui {
namespace {

// The parent passed here owns the line; adding it to a layout only places it.
QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QString windowShortcut() {
    return LibraryPresenter::windowShortcut().toString(QKeySequence::NativeText);
}

// A scroll area whose content is replaced as a whole; the old content goes once the events in hand
// are done, since a row or chip being clicked may be what asked for the new one.
void replaceContent(QScrollArea& area, QWidget* content) {
    // takeWidget gives the old content back to the caller; without it setWidget would delete that
    // content at once, perhaps in the middle of a signal sent by one of its own children. It is
    // hidden first because it lives on, with no parent, until the deferred delete.
    if (QWidget* old = area.takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    area.setWidget(content);
}

} // namespace

// Members are initialised in the order the header declares them, so m_stepBarContent must stay
// declared ahead of the symbol, the labels and the Add Step button that take it as their parent.
// The body lays out the widgets, then connects to the state, and only then sets the starting
// filter.
LibraryPopover::LibraryPopover(AppState& appState, Placement placement, QWidget* parent,
                               Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_appState(appState)
    , m_placement(placement)
    , m_stateConnections(new QObject(this))
    , m_shownTab(LibraryTab::steps)
    , m_stepsTab(new QPushButton(tr("Steps"), this))
    , m_recipesTab(new QPushButton(tr("Recipes"), this))
    , m_searchField(new LibrarySearchField(this))
    , m_placementButton(new QToolButton(this))
    , m_chipColumn(new QScrollArea(this))
    , m_list(new QScrollArea(this))
    , m_bottomBar(new QStackedWidget(this))
    , m_bottomBarDivider(divider(Qt::Horizontal, this))
    , m_stepBarContent(new QWidget(this))
    , m_stepSymbol(new LibrarySymbol(34, m_stepBarContent))
    , m_stepName(new QLabel(m_stepBarContent))
    , m_stepDetails(new QLabel(m_stepBarContent))
    , m_stepExplanation(new QLabel(m_stepBarContent))
    , m_addStepButton(new QPushButton(m_stepBarContent))
    , m_importButton(new LinkButton(tr("Import…"), this))
    , m_manageButton(new LinkButton(tr("Manage Recipes…"), this))
    , m_recipeStepNames(new OneLineLabel(this))
    , m_useRecipeButton(new QPushButton(tr("Use Recipe"), this)) {
    setObjectName(placement == Placement::popover ? QStringLiteral("libraryPopover")
                                                  : QStringLiteral("libraryView"));
    // The popup has one size; the window may grow from its minimum, and the stretch factors below
    // give the extra room to the search field and the list.
    if (placement == Placement::popover)
        setFixedSize(680, 560);
    else
        setMinimumSize(560, 420);
    setAutoFillBackground(true);
    // The popup is a top level: read as a window named as the window placement's title.
    installAccessibleInterfaces();
    if (placement == Placement::popover) {
        setAccessibleName(tr("Library"));
        listPopupAmongWindows(*this);
    }

    // Header: the tabs, the search field, the placement button.
    auto* tabs = new QWidget(this);
    tabs->setObjectName(QStringLiteral("libraryTabs"));
    tabs->setAccessibleName(tr("Show"));
    // A QButtonGroup is exclusive by default, so checking one tab unchecks the other.
    auto* tabGroup = new QButtonGroup(tabs);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    for (QPushButton* tab : {m_stepsTab, m_recipesTab}) {
        tab->setCheckable(true);
        tab->setAutoDefault(false);
        // Tab reaches it; a click leaves the keys with the search field.
        tab->setFocusPolicy(Qt::TabFocus);
        applyControlSize(*tab, ControlSize::small);
        tabGroup->addButton(tab);
        tabRow->addWidget(tab);
    }
    m_stepsTab->setObjectName(QStringLiteral("libraryStepsTab"));
    m_recipesTab->setObjectName(QStringLiteral("libraryRecipesTab"));
    tabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_stepsTab, &QPushButton::clicked, this, [this] { setCurrentTab(LibraryTab::steps); });
    connect(m_recipesTab, &QPushButton::clicked, this, [this] { setCurrentTab(LibraryTab::recipes); });

    // The field passes moves, submit and cancel on through these callbacks, so the list can be
    // worked while the keyboard focus stays in the field. They capture this, which holds because
    // the field is a child of the view.
    m_searchField->onMove = [this](int offset) { moveSelection(offset); };
    m_searchField->onSubmit = [this] { activateSelection(); };
    m_searchField->onCancel = [this] { escape(); };
    // textChanged also fires when the text is set from code, so setSearch has to cope with hearing
    // back its own change.
    connect(m_searchField, &QLineEdit::textChanged, this, &LibraryPopover::setSearch);

    m_placementButton->setObjectName(QStringLiteral("libraryPlacementButton"));
    m_placementButton->setAutoRaise(true);
    m_placementButton->setFocusPolicy(Qt::TabFocus);
    m_placementButton->setIconSize(QSize(16, 16));
    // The button offers the opposite placement: the popup can be opened as a window, the window
    // can be put back. The placement is fixed for the life of the view, so icon, texts and handler
    // are chosen once here.
    if (placement == Placement::popover) {
        m_placementButton->setIcon(symbolIcon(QStringLiteral("arrow.up.forward.square")));
        m_placementButton->setToolTip(tr("Open in a Window (%1)").arg(windowShortcut()));
        m_placementButton->setAccessibleName(tr("Open in a Window"));
        connect(m_placementButton, &QToolButton::clicked, this,
                [this] { LibraryPresenter::of(m_appState).openInWindow(); });
    } else {
        m_placementButton->setIcon(symbolIcon(QStringLiteral("arrow.down.backward.square")));
        m_placementButton->setToolTip(tr("Put Back Under + (%1)").arg(windowShortcut()));
        m_placementButton->setAccessibleName(tr("Put Back Under +"));
        connect(m_placementButton, &QToolButton::clicked, this,
                [this] { LibraryPresenter::of(m_appState).putBackUnderPlus(); });
    }

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    header->setSpacing(10);
    header->addWidget(tabs);
    header->addWidget(m_searchField, 1);
    header->addWidget(m_placementButton);

    // The chip column and the list.
    for (QScrollArea* area : {m_chipColumn, m_list}) {
        area->setFrameShape(QFrame::NoFrame);
        // The content is kept as wide as the viewport, which is what lets the horizontal bar stay
        // off: rows and wrapped labels fit the width instead of running past it.
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // A scroll area accepts focus by default; refusing it keeps an extra Tab stop out of the
        // way and leaves the keys with the search field when the list is clicked.
        area->setFocusPolicy(Qt::NoFocus);
    }
    m_chipColumn->setObjectName(QStringLiteral("libraryChips"));
    m_chipColumn->setFixedWidth(164);
    // Every chip fits in the smallest window; a bar would only take the chips' width.
    m_chipColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setObjectName(QStringLiteral("libraryList"));

    // The Steps bar: the selected step, what it does and needs, and Add Step.
    auto* stepBar = new QWidget(m_bottomBar);
    stepBar->setObjectName(QStringLiteral("libraryStepsBar"));
    auto* stepBarLayout = new QVBoxLayout(stepBar);
    stepBarLayout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to this layout also makes stepBar its parent, in place of the view it was
    // created under. The import, manage and use controls move to recipeBar in the same way.
    stepBarLayout->addWidget(m_stepBarContent);
    auto* stepRow = new QHBoxLayout(m_stepBarContent);
    stepRow->setContentsMargins(14, 12, 14, 12);
    stepRow->setSpacing(12);
    m_stepName->setObjectName(QStringLiteral("libraryStepBarName"));
    // By default QLabel guesses whether a text is rich text; a name holding angle brackets must
    // show as it is written.
    m_stepName->setTextFormat(Qt::PlainText);
    m_stepName->setFont(textFont(TextStyle::body, QFont::DemiBold));
    for (QLabel* caption : {m_stepDetails, m_stepExplanation}) {
        caption->setTextFormat(Qt::PlainText);
        caption->setWordWrap(true);
        applyTextStyle(*caption, TextStyle::caption, Tone::secondary);
    }
    m_stepDetails->setObjectName(QStringLiteral("libraryStepBarDetails"));
    m_stepExplanation->setObjectName(QStringLiteral("libraryStepBarExplanation"));
    auto* stepTexts = new QVBoxLayout;
    stepTexts->setSpacing(4);
    stepTexts->addWidget(m_stepName);
    stepTexts->addWidget(m_stepDetails);
    stepTexts->addWidget(m_stepExplanation);
    stepTexts->addStretch(1);
    m_addStepButton->setObjectName(QStringLiteral("libraryAddStepButton"));
    m_addStepButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_addStepButton->setAutoDefault(false);
    m_addStepButton->setFocusPolicy(Qt::TabFocus);
    applyControlSize(*m_addStepButton, ControlSize::small);
    // The entry is looked up at the click, not when the button was filled, so a selection that is
    // no longer in the list does nothing.
    connect(m_addStepButton, &QPushButton::clicked, this, [this] {
        if (const auto entry = selectedEntry())
            activate(*entry);
    });
    stepRow->addWidget(m_stepSymbol, 0, Qt::AlignTop);
    stepRow->addLayout(stepTexts, 1);
    stepRow->addSpacing(8);
    stepRow->addWidget(m_addStepButton, 0, Qt::AlignTop);

    // The Recipes bar: import, manage, the selected Recipe's steps and Use Recipe.
    auto* recipeBar = new QWidget(m_bottomBar);
    recipeBar->setObjectName(QStringLiteral("libraryRecipesBar"));
    auto* recipeRow = new QHBoxLayout(recipeBar);
    recipeRow->setContentsMargins(14, 0, 14, 0);
    recipeRow->setSpacing(14);
    m_importButton->setObjectName(QStringLiteral("libraryImportButton"));
    m_manageButton->setObjectName(QStringLiteral("libraryManageButton"));
    m_recipeStepNames->setObjectName(QStringLiteral("libraryRecipeStepNames"));
    applyTextStyle(*m_recipeStepNames, TextStyle::caption, Tone::secondary);
    m_useRecipeButton->setObjectName(QStringLiteral("libraryUseRecipeButton"));
    m_useRecipeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_useRecipeButton->setAutoDefault(false);
    // The braced list needs a single element type, hence the casts of the two LinkButton pointers
    // to their base class.
    for (QPushButton* button : {static_cast<QPushButton*>(m_importButton),
                                static_cast<QPushButton*>(m_manageButton), m_useRecipeButton}) {
        applyControlSize(*button, ControlSize::small);
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(m_importButton, &QPushButton::clicked, this, &LibraryPopover::importRecipe);
    connect(m_manageButton, &QPushButton::clicked, this, &LibraryPopover::manageRecipes);
    connect(m_useRecipeButton, &QPushButton::clicked, this, &LibraryPopover::activateSelection);
    recipeRow->addWidget(m_importButton);
    recipeRow->addWidget(m_manageButton);
    recipeRow->addSpacing(8);
    recipeRow->addWidget(m_recipeStepNames, 1);
    recipeRow->addWidget(m_useRecipeButton);

    // The bar is as tall as the tab's own (updateBars); the Recipes bar leaves no strip of the Steps bar.
    m_bottomBar->addWidget(stepBar);
    m_bottomBar->addWidget(recipeBar);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    // The list has the only stretch in this column, so it takes the bar's height whenever
    // updateBars hides the bar, and gives it back when the bar shows.
    right->addWidget(m_list, 1);
    right->addWidget(m_bottomBarDivider);
    right->addWidget(m_bottomBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_chipColumn);
    body->addWidget(divider(Qt::Vertical, this));
    body->addLayout(right, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider(Qt::Horizontal, this));
    layout->addLayout(body, 1);

    const auto redraw = [this] { rebuild(); };
    // The lambdas below capture this but have this object as their context. Qt drops a connection
    // when its context is destroyed, so one delete in the destructor cuts them all; a new
    // connection to the state must use the same context.
    QObject* context = m_stateConnections;
    // The lists read the files only by kind: a batch that changes no kind's count or first file
    // redraws nothing.
    connect(&m_appState.fileQueue(), &FileQueueState::filesChanged, context, [this] {
        std::vector<std::pair<InputFile, qsizetype>> read;
        for (const QueuedKinds::Kind& kind : m_appState.fileQueue().queuedKinds().kinds)
            read.emplace_back(*kind.first, kind.count);
        // The pairs are compared by value. If a kind has three files and the second is swapped for
        // another of that kind, the pair is still the same first file with count 3 and nothing is
        // redrawn; a fourth file makes the count 4 and the lists are drawn again.
        if (read == m_filesRead)
            return;
        m_filesRead = std::move(read);
        rebuild();
    });
    connect(&m_appState.recipeState(), &RecipeState::listingChanged, context, redraw);
    connect(&m_appState.recipeState(), &RecipeState::recentIDsChanged, context, redraw);
    connect(&m_appState.pipelineState(), &PipelineState::pipelineChanged, context, redraw);
    connect(&m_appState.toolState(), &ToolState::statusesChanged, context, redraw);
    connect(&m_appState.toolState(), &ToolState::homebrewChanged, context, redraw);
    connect(&m_appState.toolState(), &ToolState::homebrewCheckedChanged, context, redraw);
    connect(&m_appState.toolState(), &ToolState::toolsCheckedChanged, context, redraw);
    // The popup and the window keep separate tabs in the state, so each view listens only for its
    // own.
    connect(&m_appState,
            placement == Placement::popover ? &AppState::libraryTabChanged
                                            : &AppState::libraryWindowTabChanged,
            context, [this] { followTab(); });
    connect(&m_appState.runState(), &RunState::phaseChanged, context, [this] { updateBusy(); });
    connect(&m_appState.installFlow(), &ToolInstallFlow::phaseChanged, context, [this] { updateBusy(); });

    // The view is not visible inside its constructor, so this sets the filter and leaves the view
    // marked stale; the first chips and rows are made in showEvent. Until then both scroll areas
    // have no content widget.
    resetToInitialState();
    updateBusy();
}

// The connection object is a child of the view, but deleting it by hand is sound: a QObject leaves
// its parent's list as it is destroyed, so it is not deleted a second time.
LibraryPopover::~LibraryPopover() {
    // The state may be going too: nothing of it is read from here on. Hidden now, while the view is
    // whole, so whoever watches it closing sees all of it.
    delete m_stateConnections;
    hide();
}

// --- State

LibraryTab LibraryPopover::currentTab() const {
    if (m_placement == Placement::window)
        return m_appState.libraryWindowTab();
    // The popup's tab is optional in the state, and cancel empties it. From then on this reads as
    // Steps, even if Recipes was showing.
    return m_appState.libraryTab().value_or(LibraryTab::steps);
}

// Only the state is written here. The view redraws when the state's tab signal reaches followTab,
// so a tab set from elsewhere takes the same path as a click.
void LibraryPopover::setCurrentTab(LibraryTab tab) {
    if (m_placement == Placement::window)
        m_appState.setLibraryWindowTab(tab);
    else
        m_appState.setLibraryTab(tab);
}

// The tab is noted in m_shownTab first, since followTab compares against it to tell a real change
// of tab from a repeated signal.
void LibraryPopover::resetToInitialState() {
    m_shownTab = currentTab();
    m_filter = m_appState.fileQueue().files().empty() ? LibraryFilter::all() : LibraryFilter::forTheseFiles();
    // Cleared before the field is: if showText makes the field emit textChanged, setSearch finds
    // the text equal and returns, rather than starting a search change of its own.
    m_search.clear();
    m_selectionID.reset();
    m_searchField->showText(QString());
    m_listReplaced = true;
    rebuild();
}

// Copies only what the view itself holds; the tab and the entries come from the state. A hidden
// view gets the filter, search and selection but not the scroll position, because the list has no
// new rows to scroll yet.
void LibraryPopover::takePlaceOf(const LibraryPopover& other) {
    m_shownTab = currentTab();
    m_filter = other.m_filter;
    m_search = other.m_search;
    m_searchField->showText(m_search);
    m_selectionID = other.m_selectionID;
    // This counts as a redraw of the same list, so rebuild does not send it to the top before the
    // other view's position is applied.
    m_listReplaced = false;
    rebuild(); // a hidden view only notes that it is to be drawn again
    if (!isVisible())
        return;
    // The same entry at the top of the list, then the selected one in view if this list is shorter.
    layout()->activate();
    // A scroll bar limits a value to its range, which is why the rebuild and the layout come
    // first. With the other list at 300 and a maximum of 240 here, this one lands at 240, and
    // showSelection then scrolls further only if the selected row is out of view.
    m_list->verticalScrollBar()->setValue(other.m_list->verticalScrollBar()->value());
    showSelection(true);
}

void LibraryPopover::followTab() {
    // Another tab, from the control or from anywhere else, starts over on it.
    if (currentTab() == m_shownTab)
        return rebuild();
    resetToInitialState();
}

// Choosing a chip ends a search, so a chip's filter and a search text are not set together from
// here. The selection goes too, since its entry may not be in the new list.
void LibraryPopover::chooseChip(const LibraryFilter& filter) {
    m_search.clear();
    m_searchField->showText(QString());
    m_filter = filter;
    m_selectionID.reset();
    m_listReplaced = true;
    rebuild();
}

void LibraryPopover::setSearch(const QString& text) {
    // Ends the loop between the field and this method: m_search is assigned before showText below,
    // so a textChanged sent in answer arrives with equal text and stops here.
    if (text == m_search)
        return;
    // Only the step from empty to non-empty text changes the filter. Going from "a" to "ab" leaves
    // it alone, and clearing the text does not bring the earlier chip back.
    if (m_search.isEmpty() && !text.isEmpty())
        m_filter = LibraryFilter::all(); // a search looks through the whole tab, and stays there
    m_search = text;
    m_searchField->showText(text);
    m_selectionID.reset();
    m_listReplaced = true;
    rebuild();
}

// Re-marks the existing rows and does not rebuild, so a row outlives its own click and can still
// receive the double-click that activates its entry. An id that matches no row is kept, but
// selects nothing visible.
void LibraryPopover::select(const std::optional<QString>& entryID) {
    if (entryID == m_selectionID)
        return;
    m_selectionID = entryID;
    showSelection(true);
}

std::vector<LibrarySection> LibraryPopover::currentSections() const {
    return LibrarySection::sectionsForKinds(
        currentTab(), m_filter, m_search, m_appState.fileQueue().queuedKinds(),
        m_appState.recipeState().summaries(), m_appState.recipeState().recentIDs());
}

// Worked out from the state and not from m_rows, so it also answers while a hidden view has yet to
// draw. selectedEntry and moveSelection, by contrast, see only drawn rows.
std::vector<LibraryEntry> LibraryPopover::visible() const {
    return visibleEntries(currentSections());
}

std::optional<LibraryEntry> LibraryPopover::selectedEntry() const {
    // The id is kept even when no row carries it. If a redraw drops the entry the view has no
    // selection, and if a later one brings it back, with no chip, search or tab change between, it
    // is selected again.
    if (!m_selectionID)
        return std::nullopt;
    for (const LibraryRow* row : m_rows)
        if (row->entry().id() == *m_selectionID)
            return row->entry();
    return std::nullopt;
}

bool LibraryPopover::isAdded(const LibraryEntry& entry) const {
    const QString* kind = entry.definitionID();
    if (!kind)
        return false;
    const auto& actions = m_appState.pipelineState().pipeline().actions;
    // A step that is in the pipeline but switched off does not count, so its kind can still be
    // added. A Recipe has no definition id and is never reported as added.
    return std::ranges::any_of(actions, [&](const ActionInstance& action) {
        return action.definitionID == *kind && action.isEnabled;
    });
}

bool LibraryPopover::isBusy() const {
    return m_placement == Placement::window && m_appState.isRunOrInstallUnderWay();
}

// --- Actions

void LibraryPopover::moveSelection(int offset) {
    std::vector<LibraryEntry> entries;
    for (const LibraryRow* row : m_rows)
        entries.push_back(row->entry());
    // A selected id that is not among the rows is passed on as no selection, so the move is not
    // reckoned from an entry the user cannot see.
    const std::optional<QString> selected = selectedEntry() ? m_selectionID : std::nullopt;
    if (const auto moved = movedSelection(entries, selected, offset))
        select(moved);
}

void LibraryPopover::activateSelection() {
    if (const auto entry = selectedEntry())
        activate(*entry);
}

// The entry is taken by value because closing the popup and changing the state can replace the row
// it came from. A step already added and switched on is ignored before anything is closed, so a
// double-click on it leaves the popup open.
void LibraryPopover::activate(LibraryEntry entry) {
    if (const QString* kind = entry.definitionID()) {
        if (isAdded(entry))
            return;
        // Copied out before cancel, so that the call to addStep does not depend on the pointer
        // kind.
        const QString id = *kind;
        cancel();
        m_appState.pipelineState().addStep(id);
        return;
    }
    // An entry without a definition id is taken to be a Recipe, so recipeSummary must not be null
    // here.
    const QUuid id = entry.recipeSummary()->id;
    cancel();
    m_appState.requestRecipeSwitch(RecipeSwitchDestination::recipe(id));
}

void LibraryPopover::cancel() {
    // Emptying the tab in the state is how the popup is asked to close. The check skips the write
    // when it is already empty.
    if (m_placement == Placement::popover && m_appState.libraryTab())
        m_appState.setLibraryTab(std::nullopt);
}

void LibraryPopover::escape() {
    // The window closes on Escape as the program's other single windows do; the popup, as a popup.
    if (m_placement == Placement::window)
        window()->close();
    else
        cancel();
}

void LibraryPopover::importRecipe() {
    // Chosen before cancel closes the popup: the panel must hang from a widget that stays, which
    // is the popup's parent or, in the other placement, the window itself.
    QWidget* panelParent = m_placement == Placement::popover ? parentWidget() : window();
    cancel();
    presentRecipeImportPanel(m_appState, LibraryPresenter::of(m_appState).fileDialogs(), panelParent);
}

void LibraryPopover::manageRecipes() {
    cancel();
    m_appState.setRecipeManagerPresented(true);
}

// --- Drawing

void LibraryPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt already reports the view as visible inside showEvent, so this rebuild draws instead of
    // marking the view stale once more.
    if (m_stale)
        rebuild();
    // The keys go to the search field from the start, once the window has them.
    QTimer::singleShot(0, m_searchField, [field = m_searchField] { field->setFocus(Qt::PopupFocusReason); });
}

void LibraryPopover::updateBusy() {
    // Disabling the view disables its children with it, so no control needs a check of its own.
    // For the popup isBusy is false and the view stays enabled.
    setEnabled(!isBusy());
}

void LibraryPopover::rebuild() {
    // A hidden Library draws nothing; it catches up when it shows again.
    m_stale = !isVisible();
    // Returning before m_listReplaced is read keeps the request: a filter changed while hidden
    // still opens its list at the top when the view is shown.
    if (m_stale)
        return;
    const LibraryTab tab = currentTab();
    // The checked button of an exclusive group cannot be unchecked directly. Going from Steps to
    // Recipes, the false given to the first tab has no effect, and it is the true given to the
    // second that unchecks it.
    m_stepsTab->setChecked(tab == LibraryTab::steps);
    m_recipesTab->setChecked(tab == LibraryTab::recipes);
    m_searchField->setPlaceholderText(tab == LibraryTab::steps ? tr("Search steps") : tr("Search Recipes"));
    m_searchField->setAccessibleName(m_searchField->placeholderText());
    m_bottomBar->setCurrentIndex(tab == LibraryTab::steps ? 0 : 1);
    // Another tab, chip or search shows another list, from its top; a change of the steps, files,
    // Recipes or tools redraws the same list, which stays where the user scrolled it.
    const bool replaced = std::exchange(m_listReplaced, false);
    QScrollBar* scrollBar = m_list->verticalScrollBar();
    // Read before the content is swapped, because replacing the widget can change the bar's range
    // and value.
    const int place = replaced ? 0 : scrollBar->value();
    rebuildChips();
    rebuildList(currentSections());
    // The new content needs its height before the position is restored, or the value would be cut
    // to a range that does not fit it.
    m_list->widget()->layout()->activate();
    scrollBar->setValue(place);
    // The selected row is scrolled to only in a new list. In a redraw after, say, a tool status
    // change, doing so would pull the user away from where they had scrolled.
    showSelection(replaced);
}

void LibraryPopover::rebuildChips() {
    // A chip chosen from the keyboard keeps the keyboard on its new self.
    std::optional<LibraryFilter> focused;
    // Asked before the old chips are hidden, which would take the focus from them. The ancestor
    // test leaves out chips of the other placement's view, and there is no content yet at the
    // first drawing.
    if (const auto* chip = qobject_cast<const LibraryChip*>(QApplication::focusWidget());
        chip && m_chipColumn->widget() && m_chipColumn->widget()->isAncestorOf(chip))
        focused = chip->filter();
    LibraryChip* focusAgain = nullptr;
    const LibraryTab tab = currentTab();
    const QueuedKinds files = m_appState.fileQueue().queuedKinds();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(1);
    const std::vector<LibraryFilter> filters = LibraryFilter::chips(tab, files.fileCount > 0);
    const bool hasAll = std::ranges::find(filters, LibraryFilter::all()) != filters.end();
    for (const LibraryFilter& filter : filters) {
        // Each chip is counted with its own filter and an empty search, so the numbers stay the
        // same while the user types.
        const auto sections = LibrarySection::sectionsForKinds(tab, filter, QString(), files,
                                                               m_appState.recipeState().summaries(),
                                                               m_appState.recipeState().recentIDs());
        auto* chip =
            new LibraryChip(filter, static_cast<qsizetype>(visibleEntries(sections).size()), content);
        // During a search no chip is marked, although m_filter may equal one of them.
        chip->setSelected(filter == m_filter && m_search.isEmpty());
        connect(chip, &LibraryChip::clicked, this, [this, filter] { chooseChip(filter); });
        if (focused == filter)
            focusAgain = chip;
        column->addWidget(chip);
        // One line sets the general chip apart from the rest: it follows All where there is one,
        // otherwise For These Files.
        if (filter.kind == LibraryFilter::Kind::all ||
            (!hasAll && filter.kind == LibraryFilter::Kind::forTheseFiles)) {
            auto* line = divider(Qt::Horizontal, content);
            auto* inset = new QVBoxLayout;
            inset->setContentsMargins(6, 5, 6, 5);
            inset->addWidget(line);
            column->addLayout(inset);
        }
    }
    column->addStretch(1);
    replaceContent(*m_chipColumn, content);
    // The new chips are Tab stops after the header's, not after the bottom bar's.
    placeInFocusChain(*m_chipColumn, {content});
    // Only now are the chips in the window and in the focus chain, so the focus given here lasts.
    if (focusAgain)
        focusAgain->setFocus(Qt::OtherFocusReason);
}

void LibraryPopover::rebuildList(const std::vector<LibrarySection>& sections) {
    const LibraryTab tab = currentTab();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(0);
    // These pointers refer to the content about to be replaced. They are dropped before new rows
    // are made, so m_rows never mixes two drawings.
    m_rows.clear();
    m_sectionTitles.clear();
    m_emptyLabel.clear();
    if (sections.empty()) {
        m_emptyLabel = new QLabel(libraryEmptyMessage(tab, m_filter, m_search), content);
        m_emptyLabel->setObjectName(QStringLiteral("libraryEmptyMessage"));
        m_emptyLabel->setTextFormat(Qt::PlainText);
        m_emptyLabel->setAlignment(Qt::AlignHCenter);
        m_emptyLabel->setWordWrap(true);
        applyTone(*m_emptyLabel, Tone::secondary);
        column->addSpacing(60);
        column->addWidget(m_emptyLabel);
    }
    const ToolState& tools = m_appState.toolState();
    QSet<QString> shown;
    for (const LibrarySection& section : sections) {
        auto* header = new QLabel(section.title, content);
        header->setObjectName(QStringLiteral("librarySectionHeader"));
        header->setTextFormat(Qt::PlainText);
        header->setContentsMargins(10, 10, 10, 4);
        applyTextStyle(*header, TextStyle::caption, Tone::secondary, QFont::DemiBold);
        column->addWidget(header);
        m_sectionTitles << section.title;
        // Tool status and the added mark are worked out once, as the row is made. They stay
        // current because changes of the pipeline and the tools each lead to a rebuild.
        for (const LibraryEntry& entry : section.entries) {
            auto* row = new LibraryRow(entry, LibraryToolStatus::evaluate(entry.requiredTools(), tools),
                                       isAdded(entry), content);
            const QString id = entry.id();
            connect(row, &LibraryRow::clicked, this, [this, id] { select(id); });
            connect(row, &LibraryRow::doubleClicked, this, [this, entry] { activate(entry); });
            column->addWidget(row);
            // An entry standing in two sections is selected and moved through once, at its first place.
            if (!shown.contains(id)) {
                shown.insert(id);
                // An entry in two sections gets two rows on screen but one place here. A click on
                // its second row therefore selects the id, marks the first row and scrolls to that
                // one.
                m_rows.push_back(row);
            }
        }
    }
    column->addStretch(1);
    replaceContent(*m_list, content);
}

void LibraryPopover::showSelection(bool scrollIntoView) {
    const std::optional<LibraryEntry> selected = selectedEntry();
    LibraryRow* selectedRow = nullptr;
    for (LibraryRow* row : m_rows) {
        const bool isSelected = selected && row->entry().id() == selected->id();
        row->setSelected(isSelected);
        if (isSelected)
            selectedRow = row;
    }
    // Must come before scrolling: showing the Steps bar takes its 104 pixels and the divider from
    // the list, and a row near the bottom that was in view could end up below the edge.
    updateBars();
    if (selectedRow && scrollIntoView) {
        // Laid out first, so a row just made has its place and the list the height the bar leaves it.
        layout()->activate();
        m_list->widget()->layout()->activate();
        m_list->ensureWidgetVisible(selectedRow, 0, 0);
    }
}

void LibraryPopover::updateBars() {
    const std::optional<LibraryEntry> selected = selectedEntry();

    // The pointer is used only while the local copy in selected is alive.
    const QString* kind = selected ? selected->definitionID() : nullptr;
    // With no step selected the Steps bar would be an empty strip: the list takes its room.
    const bool stepsTab = currentTab() == LibraryTab::steps;
    const bool barShown = !stepsTab || kind != nullptr;
    // A stacked widget asks for the room of its largest page, so the height is set by hand: 104
    // for Steps, 42 for Recipes.
    m_bottomBar->setFixedHeight(stepsTab ? 104 : 42);
    m_bottomBar->setVisible(barShown);
    m_bottomBarDivider->setVisible(barShown);
    if (kind) {
        m_stepSymbol->setEntry(*selected);
        m_stepName->setText(selected->title());
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(*kind);
        // An id that lookup does not know still shows its name and tool help; only the details
        // line is left out.
        m_stepDetails->setVisible(definition != nullptr);
        if (definition)
            m_stepDetails->setText(definition->shortDescription + tr(" Works on ") +
                                   definition->supportedInputsDescription + u'.');
        m_stepExplanation->setText(
            LibraryToolStatus::evaluate(selected->requiredTools(), m_appState.toolState()).help());
        const bool added = isAdded(*selected);
        m_addStepButton->setText(added ? tr("Added") : tr("Add Step"));
        m_addStepButton->setEnabled(!added);
    }

    // On the Recipes tab the bar stays up with nothing selected, since importing and managing need
    // no selection. The names are then blank and Use Recipe is disabled.
    const RecipeSummary* recipe = selected ? selected->recipeSummary() : nullptr;
    const QString names = recipe ? selected->stepNames().join(QStringLiteral(" \u00b7 ")) : QString();
    m_recipeStepNames->setText(names);
    m_useRecipeButton->setEnabled(recipe != nullptr);
}

// --- Reading back

QPushButton* LibraryPopover::tabButton(LibraryTab tab) const {
    return tab == LibraryTab::steps ? m_stepsTab : m_recipesTab;
}

std::vector<LibraryChip*> LibraryPopover::chips() const {
    std::vector<LibraryChip*> found;
    // Replaced chips are not found, even before they are deleted, because replaceContent has
    // already taken their content out of the scroll area.
    if (QWidget* content = m_chipColumn->widget())
        for (LibraryChip* chip : content->findChildren<LibraryChip*>())
            found.push_back(chip);
    return found;
}

LibraryRow* LibraryPopover::row(const QString& entryID) const {
    for (LibraryRow* row : m_rows)
        if (row->entry().id() == entryID)
            return row;
    return nullptr;
}

QStringList LibraryPopover::sectionTitles() const {
    // Reports the last drawing, so on a hidden view it may lag behind the state.
    return m_sectionTitles;
}

QString LibraryPopover::emptyMessage() const {
    // The label exists only when the last drawing had no sections; before the first drawing the
    // result is empty as well.
    return m_emptyLabel ? m_emptyLabel->text() : QString();
}

} // namespace quorvelle::ui
