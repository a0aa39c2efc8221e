/*
 * Keeps an add button beside a stack of five rows and shows the row that fits what the app is
 * doing: running, installing, adding, results or idle. State flows one way: watched signals reach
 * a tracker, whose callback reads the app state afresh, picks the row and fills in that row alone.
 * A hidden row therefore keeps old contents, and its refresh function must set everything that can
 * change. Button clicks mostly just call the app state, and the bar follows once that state
 * signals a change. The installing row also depends on width, so a resize fits it again.
 */
#include "ui/workbench/WorkbenchBottomBar.h"

#include "core/services/AppLog.h"
#include "execution/process/ToolCatalog.h"
#include "state/AppState.h"
#include "state/ChangeTracker.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "ui/kit/Icons.h"
#include "ui/kit/OpenPanels.h"
#include "ui/kit/OpeningFailures.h"
#include "ui/kit/Style.h"
#include "ui/workbench/RunResultsRow.h"
#include "ui/workbench/StyledTextLabel.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>

namespace quorvelle::ui {
namespace {

constexpr int rowSpacing = 10;
constexpr int minimumSpacer = 8;
constexpr int symbolSide = 16;
constexpr int progressMaximumWidth = 220;
// Also the width fitInstallingRow counts for the progress bar, which can grow from there up to the
// maximum.
constexpr int progressMinimumWidth = 60;
constexpr int progressSteps = 1000; // the run's bar counts thousandths of a file

QHBoxLayout* rowLayout(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    // The bar's own layout already leaves 12 at the sides and 8 above and below; a row's default
    // margins would add to them.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    return layout;
}

// A one-line text that a narrow bar may cut instead of growing the window.
QLabel* shrinkableLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Keeps text that happens to look like markup from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    // A minimum of 0 counts as unset, and the layout would then hold the label to its full text
    // width. 1 is the smallest value that overrides that.
    label->setMinimumWidth(1);
    return label;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    QLabel* label = shrinkableLabel(text, parent);
    applyTone(*label, Tone::secondary);
    return label;
}

void addFlexibleSpacer(QHBoxLayout* layout) {
    // The layout puts its spacing between the widgets on either side of a spacer anyway, so only
    // the difference is added: 8 - 10 = -2, which leaves a gap of 8 at the narrowest. The stretch
    // then takes spare width.
    layout->addSpacing(minimumSpacer - layout->spacing());
    layout->addStretch(1);
}

} // namespace

WorkbenchBottomBar::WorkbenchBottomBar(AppState& appState, UiServices services, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_services(services) {
    setObjectName(QStringLiteral("workbenchBottomBar"));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(rowSpacing);

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addFilesButton"));
    m_add->setIcon(symbolIcon(QStringLiteral("plus")));
    m_add->setAutoRaise(true);
    // Shows the platform's own Open shortcut, such as Ctrl+O, as a hint; the button doesn't
    // register it.
    m_add->setToolTip(QStringLiteral("Add files (%1)")
                          .arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)));
    m_add->setAccessibleName(QStringLiteral("Add files"));
    connect(m_add, &QToolButton::clicked, this,
            [this] { m_appState.addFiles(chooseFilesToAdd(m_services.fileDialogs, this)); });
    layout->addWidget(m_add);

    // One page per row, in the order of BottomBarRow.
    m_rows = new QStackedWidget(this);
    // The make functions parent their page to m_rows, so the stack has to exist before the first
    // of them runs.
    m_rows->addWidget(makeRunningRow());
    m_rows->addWidget(makeInstallingRow());
    m_rows->addWidget(makeAddingRow());
    m_results = new RunResultsRow(appState, services, m_rows);
    m_rows->addWidget(m_results);
    m_rows->addWidget(makeIdleRow());
    layout->addWidget(m_rows, 1);

    // Made after all the rows, because refresh touches their widgets. When refresh or a function
    // it calls comes to read another piece of state, that state's signal has to be watched here
    // too, or the bar keeps its old contents until some other watched signal arrives.
    m_tracker = new ChangeTracker([this] { refresh(); }, this);
    RunState& run = appState.runState();
    m_tracker->watch(&run, &RunState::phaseChanged);
    m_tracker->watch(&run, &RunState::fileStatesChanged);
    m_tracker->watch(&run, &RunState::fileProgressChanged);
    m_tracker->watch(&run, &RunState::isCancellingChanged);
    ToolInstallFlow& install = appState.installFlow();
    m_tracker->watch(&install, &ToolInstallFlow::phaseChanged);
    m_tracker->watch(&install, &ToolInstallFlow::isStoppingChanged);
    ToolState& tools = appState.toolState();
    m_tracker->watch(&tools, &ToolState::latestActivityChanged);
    m_tracker->watch(&tools, &ToolState::statusesChanged);
    m_tracker->watch(&tools, &ToolState::homebrewChanged);
    m_tracker->watch(&tools, &ToolState::homebrewCheckedChanged);
    m_tracker->watch(&tools, &ToolState::toolsCheckedChanged);
    m_tracker->watch(&tools, &ToolState::isOperationActiveChanged);
    m_tracker->watch(&tools, &ToolState::magickCapabilitiesChanged);
    FileQueueState& queue = appState.fileQueue();
    m_tracker->watch(&queue, &FileQueueState::filesChanged);
    m_tracker->watch(&queue, &FileQueueState::activeIngestCountChanged);
    PreviewState& preview = appState.previewState();
    m_tracker->watch(&preview, &PreviewState::planChanged);
    m_tracker->watch(&preview, &PreviewState::isComputingChanged);
    m_tracker->watch(&preview, &PreviewState::published);
    m_tracker->watch(&appState.pipelineState(), &PipelineState::pipelineChanged);
    m_tracker->watch(&appState.recipeState(), &RecipeState::isImportingChanged);
    // The first fill can't wait for a signal: until then the stack shows the first page added, the
    // running row.
    refresh();
}

WorkbenchBottomBar::~WorkbenchBottomBar() = default;

QWidget* WorkbenchBottomBar::makeIdleRow() {
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("idleRow"));
    QHBoxLayout* layout = rowLayout(row);
    m_idleSymbol = new QLabel(row);
    m_idleSymbol->setFixedSize(symbolSide, symbolSide);
    layout->addWidget(m_idleSymbol);
    m_idleText = new StyledTextLabel(row);
    m_idleText->setObjectName(QStringLiteral("idleStatus"));
    // refreshIdle builds the text with withLinks, which stores each address as its run's link; the
    // label hands that address back here when the run is clicked.
    m_idleText->setLinkOpener(
        [this](const QString& address) { openWebAddress(m_services.webLinks, QUrl(address), *this); });
    // The stretch gives the text all spare width, which keeps the buttons at the far end. The
    // label itself changes to the shorter text when the full one is wider than it.
    layout->addWidget(m_idleText, 1);
    m_idleAction = new QPushButton(row);
    m_idleAction->setObjectName(QStringLiteral("setUpTools"));
    // Both titles refreshIdle gives this button, "Set Up Tools…" and "Details…", lead to the same
    // tool setup.
    connect(m_idleAction, &QPushButton::clicked, this, [this] { m_appState.setToolSetupPresented(true); });
    layout->addWidget(m_idleAction);
    // Narrows the gap before the run button from 10 to 8, as addFlexibleSpacer does but without a
    // stretch.
    layout->addSpacing(minimumSpacer - rowSpacing);
    m_run = new QPushButton(symbolIcon(QStringLiteral("play.fill")), QStringLiteral("Run"), row);
    m_run->setObjectName(QStringLiteral("runButton"));
    m_run->setAutoDefault(false);
    // No shortcut of its own: Ctrl+R belongs to the Run menu command.
    connect(m_run, &QPushButton::clicked, this, [this] { m_appState.requestRun(); });
    layout->addWidget(m_run);
    return row;
}

QWidget* WorkbenchBottomBar::makeAddingRow() {
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("addingRow"));
    QHBoxLayout* layout = rowLayout(row);
    auto* spinner = new QProgressBar(row);
    // An equal minimum and maximum make a Qt progress bar a busy indicator, with no amount shown.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(progressMinimumWidth);
    spinner->setAccessibleName(QStringLiteral("Adding files"));
    layout->addWidget(spinner);
    layout->addWidget(secondaryLabel(QStringLiteral("Adding files…"), row));
    addFlexibleSpacer(layout);
    auto* stop = new QPushButton(QStringLiteral("Stop Adding"), row);
    stop->setObjectName(QStringLiteral("stopAdding"));
    // The row stays until the queue's count of active ingests changes and refresh picks another
    // one.
    connect(stop, &QPushButton::clicked, this, [this] { m_appState.fileQueue().cancelIngest(); });
    layout->addWidget(stop);
    return row;
}

QWidget* WorkbenchBottomBar::makeRunningRow() {
    auto* row = new QWidget(m_rows);
    row->setObjectName(QStringLiteral("runningRow"));
    QHBoxLayout* layout = rowLayout(row);
    // The range and value are left to refreshRunning, since they depend on the number of files in
    // the run.
    m_runProgress = new QProgressBar(row);
    m_runProgress->setObjectName(QStringLiteral("runProgress"));
    m_runProgress->setTextVisible(false);
    m_runProgress->setAccessibleName(QStringLiteral("Run progress"));
    m_runProgress->setMaximumWidth(progressMaximumWidth);
    layout->addWidget(m_runProgress, 1);
    m_runCount = secondaryLabel({}, row);
    m_runCount->setObjectName(QStringLiteral("runCount"));
    layout->addWidget(m_runCount);
    addFlexibleSpacer(layout);
    // Takes the place of the Stop button once a cancel is under way; refreshRunning shows one or
    // the other.
    m_stopping = secondaryLabel(QStringLiteral("Stopping…"), row);
    m_stopping->setObjectName(QStringLiteral("stopping"));
    layout->addWidget(m_stopping);
    m_stopRun = new QPushButton(QStringLiteral("Stop"), row);
    m_stopRun->setObjectName(QStringLiteral("stopRun"));
    connect(m_stopRun, &QPushButton::clicked, this, [this] { m_appState.runState().cancel(); });
    layout->addWidget(m_stopRun);
    return row;
}

QWidget* WorkbenchBottomBar::makeInstallingRow() {
    m_installingRow = new QWidget(m_rows);
    m_installingRow->setObjectName(QStringLiteral("installingRow"));
    QHBoxLayout* layout = rowLayout(m_installingRow);
    m_installProgress = new QProgressBar(m_installingRow);
    m_installProgress->setRange(0, 0);
    m_installProgress->setTextVisible(false);
    m_installProgress->setMinimumWidth(progressMinimumWidth);
    m_installProgress->setMaximumWidth(progressMaximumWidth);
    layout->addWidget(m_installProgress, 1);
    const QString startsWhenReady = QStringLiteral("The run starts when it's ready");
    m_installTitle = shrinkableLabel({}, m_installingRow);
    m_installTitle->setObjectName(QStringLiteral("installTitle"));
    // The compact row hides the note with this same sentence, so the title's tooltip keeps it
    // within reach.
    m_installTitle->setToolTip(startsWhenReady);
    layout->addWidget(m_installTitle);
    m_installActivity = new StyledTextLabel(m_installingRow);
    m_installActivity->setObjectName(QStringLiteral("installActivity"));
    // No link opener is set, as refreshInstalling gives this label runs without links.
    layout->addWidget(m_installActivity);
    addFlexibleSpacer(layout);
    // Stop lets brew finish the tool under way, so the sentence says so.
    m_installStopping =
        secondaryLabel(QStringLiteral("Finishing this install. The run won't start."), m_installingRow);
    m_installStopping->setObjectName(QStringLiteral("installStopping"));
    layout->addWidget(m_installStopping);
    m_installNote = secondaryLabel(startsWhenReady, m_installingRow);
    m_installNote->setObjectName(QStringLiteral("installNote"));
    layout->addWidget(m_installNote);
    m_installDetails = new QPushButton(QStringLiteral("Details"), m_installingRow);
    m_installDetails->setObjectName(QStringLiteral("installDetails"));
    m_installDetails->setToolTip(QStringLiteral("See what Homebrew is doing"));
    connect(m_installDetails, &QPushButton::clicked, this,
            [this] { m_appState.setToolSetupPresented(true); });
    layout->addWidget(m_installDetails);
    m_stopInstall = new QPushButton(QStringLiteral("Stop"), m_installingRow);
    m_stopInstall->setObjectName(QStringLiteral("stopInstall"));
    m_stopInstall->setToolTip(QStringLiteral("Don't run. Homebrew finishes the tool it is installing."));
    // Stopping doesn't leave the row at once: while the flow reports that it is stopping,
    // fitInstallingRow shows the sentence above in place of the note and both buttons.
    connect(m_stopInstall, &QPushButton::clicked, this, [this] { m_appState.installFlow().stop(); });
    layout->addWidget(m_stopInstall);
    return m_installingRow;
}

void WorkbenchBottomBar::refresh() {
    const RunState& run = m_appState.runState();
    const ToolInstallFlow& install = m_appState.installFlow();
    const BottomBarPhases phases{run.phase().is(RunState::Phase::Kind::running),
                                 install.phase().isInstalling(), m_appState.fileQueue().activeIngestCount(),
                                 run.phase().is(RunState::Phase::Kind::finished)};
    // Kept in a member because resizeEvent needs to know which row is showing.
    m_row = bottomBarRow(phases);
    // The enum value is used as the page index, so adding or moving a BottomBarRow value means
    // changing the addWidget order in the constructor to match.
    m_rows->setCurrentIndex(static_cast<int>(m_row));
    // Files can still be added while others are being added, but not during a run or an install.
    m_add->setEnabled(!phases.running && !phases.installing);
    switch (m_row) {
    case BottomBarRow::idle:
        return refreshIdle();
    case BottomBarRow::running:
        return refreshRunning();
    case BottomBarRow::installing:
        return refreshInstalling();
    case BottomBarRow::results:
        return m_results->setSummary(run.phase().summary);
    // The adding row's texts are fixed when it is made, so there is nothing to fill in.
    case BottomBarRow::adding:
        return;
    }
}

void WorkbenchBottomBar::refreshIdle() {
    // Read once, so that the log line, the run button and the status text all speak of the same
    // blocker.
    const std::optional<RunBlocker> blocker = m_appState.runBlocker();
    // The technical log says why a run can't start, once for each new reason.
    const QString reason = blocker ? blocker->message : QString();
    // An empty reason is stored as well, so a blocker that clears while this row is refreshed and
    // later comes back is logged again. Without the comparison every watched signal would write
    // another line.
    if (reason != m_loggedBlocker) {
        m_loggedBlocker = reason;
        if (!reason.isEmpty())
            qCInfo(AppLog::app()).noquote() << QStringLiteral("Run blocked: ") + reason;
    }
    const RunButton button = runButton(blocker);
    m_run->setText(button.title);
    m_run->setEnabled(button.enabled);
    m_run->setToolTip(button.toolTip);
    const IdleStatus status =
        idleStatus(blocker, m_appState.previewState().plan(), m_appState.fileQueue().files().empty(),
                   m_appState.installFlow().phase(), m_appState.fileQueue().leftOutFileCount());
    // A hidden label takes no room in the layout, so the text moves to the row's start when there
    // is no symbol.
    m_idleSymbol->setVisible(status.symbol != IdleStatus::Symbol::none);
    if (status.symbol != IdleStatus::Symbol::none) {
        const QString name = status.symbol == IdleStatus::Symbol::shippingBox
                                 ? QStringLiteral("shippingbox")
                                 : QStringLiteral("exclamationmark.triangle.fill");
        // Drawn at the screen's pixel ratio to stay sharp when scaled: at a ratio of 2 the
        // 16-point symbol has 32 pixels a side.
        m_idleSymbol->setPixmap(symbolIcon(name, toneColour(Tone::warning, palette()))
                                    .pixmap(QSize(symbolSide, symbolSide), devicePixelRatioF()));
    }
    // A missing tool's address is a link here as under its step.
    m_idleText->setText(withLinks(status.text, Tone::secondary),
                        status.shorterText.isEmpty() ? StyledText{}
                                                     : withLinks(status.shorterText, Tone::secondary));
    m_idleText->setToolTip(status.toolTip);
    m_idleAction->setVisible(status.action != IdleStatus::Action::none);
    // With no action this also sets "Details…", which is never seen because the button is hidden.
    m_idleAction->setText(status.action == IdleStatus::Action::setUpTools ? QStringLiteral("Set Up Tools…")
                                                                          : QStringLiteral("Details…"));
}

void WorkbenchBottomBar::refreshRunning() {
    const RunState& run = m_appState.runState();
    const int count = static_cast<int>(run.fileStates().size());
    // At least 1, because a range of 0 to 0 would turn the bar into a busy indicator when the run
    // has no files. The count text below still uses the real number.
    const int total = std::max(count, 1);
    m_runProgress->setRange(0, total * progressSteps);
    // With 3 files and 1.25 units done, the range is 0 to 3000 and the value 1250. Units above the
    // total are held to it, since QProgressBar ignores a value outside its range and would stay
    // where it was.
    m_runProgress->setValue(static_cast<int>(
        std::lround(std::min(run.progressUnits().first, static_cast<double>(total)) * progressSteps)));
    m_runCount->setText(runProgressText(run.finishedFileCount(), count));
    m_stopping->setVisible(run.isCancelling());
    m_stopRun->setVisible(!run.isCancelling());
}

void WorkbenchBottomBar::refreshInstalling() {
    const ToolInstallFlow::Phase& phase = m_appState.installFlow().phase();
    const QString name = definition(phase.tool).displayName;
    m_installProgress->setAccessibleName(QStringLiteral("Installing %1").arg(name));
    m_installTitle->setText(installingTitle(phase.tool, phase.position, phase.count));
    // May give nothing, in which case the label gets no runs and fitInstallingRow hides it.
    const auto activity =
        ToolInstallFlow::activityDetail(m_appState.toolState().latestActivity(), phase.tool);
    m_installActivity->setText(activity ? StyledText{{*activity, Tone::secondary}} : StyledText{});
    // Comes last because it measures the title and activity just set.
    fitInstallingRow();
}

// The full row when it fits beside the add button, else the compact one.
void WorkbenchBottomBar::fitInstallingRow() {
    const bool stopping = m_appState.installFlow().isStopping();
    const bool hasActivity = !m_installActivity->text().empty();
    // Adds up size hints rather than current widths, so the answer doesn't depend on what is
    // hidden or squeezed right now. With a title of 200, no activity, and a note, Details and Stop
    // of 180, 70 and 50, the widths give 60 + 200 + 8 + 180 + 70 + 50 = 568. Five items add four
    // spacings of 10, so the full row needs 608.
    int full = m_installProgress->minimumWidth() + m_installTitle->sizeHint().width() + minimumSpacer;
    // The progress bar and the title, which are there in every case.
    int items = 2;
    if (hasActivity) {
        full += m_installActivity->sizeHint().width();
        ++items;
    }
    if (stopping) {
        full += m_installStopping->sizeHint().width();
        ++items;
    } else {
        full += m_installNote->sizeHint().width() + m_installDetails->sizeHint().width() +
                m_stopInstall->sizeHint().width();
        items += 3;
    }
    full += rowSpacing * (items - 1);
    // An exact fit still counts as full: at 608 the row above shows everything, at 607 it turns
    // compact.
    m_installCompact = full > m_rows->width();
    m_installStopping->setVisible(stopping);
    // The note is the first thing to go, as its words remain in the title's tooltip.
    m_installNote->setVisible(!stopping && !m_installCompact);
    m_installDetails->setVisible(!stopping);
    m_stopInstall->setVisible(!stopping);
    // While stopping, the compact row gives up the activity to leave room for the sentence about
    // finishing. Otherwise the activity stays, and its label cuts it with an ellipsis if needed.
    m_installActivity->setVisible(hasActivity && !(m_installCompact && stopping));
}

void WorkbenchBottomBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Other rows need no fitting here, and a later switch to installing goes through
    // refreshInstalling, which fits the row to the width of that moment.
    if (m_row == BottomBarRow::installing)
        fitInstallingRow();
}

} // namespace quorvelle::ui
