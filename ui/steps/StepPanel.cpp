/*
 * Builds the steps column and keeps it matched to the application state through signals. The
 * constructor creates and arranges the widgets, connects them, then calls updateBody() and
 * updateLock() once, because the signals only report later changes. After that a pipeline change
 * picks the page of the stacked body, and a phase change of the run or of the install flow
 * recomputes whether the panel is enabled. The buttons open nothing themselves: openStepLibrary()
 * sets the tab in AppState, and the libraryTabChanged signal makes the presenter sync with it.
 */
#include "ui/steps/StepPanel.h"

#include "state/AppState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "ui/kit/FocusChain.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/RecipeSuggestionList.h"
#include "ui/recipes/RecipePickerMenu.h"
#include "ui/steps/StepList.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvelle::ui {

// Members are initialised in the order the header declares them, and some feed later ones: the
// scroll area takes m_body as its parent, the step list takes the scroll area by reference and the
// suggestions take the empty list's button. Reordering those declarations would pass on pointers
// that are not set yet.
StepPanel::StepPanel(AppState& appState, UiServices services, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_library(LibraryPresenter::of(appState))
    , m_recipeMenu(new RecipePickerMenu(appState, services, this))
    , m_addButton(new QToolButton(this))
    , m_emptyAddStepButton(new QPushButton(addStepTitle()))
    , m_body(new QStackedWidget(this))
    , m_scrollArea(new QScrollArea(m_body))
    , m_stepList(new StepList(appState, services, *m_scrollArea))
    , m_suggestions(new RecipeSuggestionList(appState, m_emptyAddStepButton, m_body)) {
    setObjectName(QStringLiteral("stepPanel"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_recipeMenu->setFont(textFont(TextStyle::body, QFont::DemiBold));

    m_addButton->setObjectName(QStringLiteral("addStepButton"));
    m_addButton->setAutoRaise(true);
    m_addButton->setIcon(symbolIcon(QStringLiteral("plus")));
    m_addButton->setIconSize(QSize(13, 13));
    m_addButton->setFixedSize(22, 18);
    m_addButton->setAccessibleName(QCoreApplication::translate("StepPanel", "Add Step"));
    m_addButton->setToolTip(
        QCoreApplication::translate("StepPanel", "Add a step or use a Recipe (%1)")
            .arg(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A).toString(QKeySequence::NativeText)));
    m_library.setAnchor(m_addButton);
    m_library.setFileDialogs(services.fileDialogs);
    connect(m_addButton, &QToolButton::clicked, this, &StepPanel::openStepLibrary);

    m_emptyAddStepButton->setObjectName(QStringLiteral("emptyAddStepButton"));
    m_emptyAddStepButton->setFont(textFont(TextStyle::callout));
    connect(m_emptyAddStepButton, &QPushButton::clicked, this, &StepPanel::openStepLibrary);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 9, 12, 9);
    header->setSpacing(8);
    header->addWidget(m_recipeMenu, 1);
    header->addWidget(m_addButton);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    m_scrollArea->setObjectName(QStringLiteral("stepListScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area now sizes the list to the viewport, but not below the minimum height
    // StepList sets from the sum of its blocks, so a long list scrolls instead of being squeezed.
    m_scrollArea->setWidgetResizable(true);
    // The steps' controls are the Tab stops; the area around them is none of its own.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    keepFocusInView(*m_scrollArea);
    // The list was created without a parent; the scroll area takes ownership of it here.
    m_scrollArea->setWidget(m_stepList);
    m_body->addWidget(m_suggestions);
    m_body->addWidget(m_scrollArea);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider);
    layout->addWidget(m_body, 1);

    // The step list connected to this signal in its own constructor, so its blocks are rebuilt
    // before the body switches to them.
    connect(&m_appState.pipelineState(), &PipelineState::pipelineChanged, this, &StepPanel::updateBody);
    connect(&m_appState.runState(), &RunState::phaseChanged, this, &StepPanel::updateLock);
    connect(&m_appState.installFlow(), &ToolInstallFlow::phaseChanged, this, &StepPanel::updateLock);
    connect(&m_appState, &AppState::libraryTabChanged, this, [this] { m_library.syncWithLibraryTab(); });
    updateBody();
    updateLock();
}

StepPanel::~StepPanel() = default;

QString StepPanel::addStepTitle() {
    return QCoreApplication::translate("StepPanel", "Add Step…");
}

void StepPanel::openStepLibrary() {
    m_appState.setLibraryTab(LibraryTab::steps);
}

bool StepPanel::showsSteps() const {
    return m_body->currentWidget() == m_scrollArea;
}

void StepPanel::updateBody() {
    // A step that is turned off still counts: the list shows it.
    const bool hasSteps = !m_appState.pipelineState().pipeline().actions.empty();
    m_body->setCurrentWidget(hasSteps ? static_cast<QWidget*>(m_scrollArea) : m_suggestions);
}

void StepPanel::updateLock() {
    // Asks for the combined state because two signals end here: one activity finishing must not
    // unlock the panel while the other goes on. Disabling the panel disables its children too,
    // which is how the step list learns to drop its hover.
    setEnabled(!m_appState.isRunOrInstallUnderWay());
}

} // namespace quorvelle::ui
