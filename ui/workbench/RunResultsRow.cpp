/*
 * Shows what a run did beside the buttons that retry, reveal or clear its results. A new summary
 * and each resize both end in chooseWording, since the text that fits depends on the buttons shown
 * as well as on the width. While the row is shown it filters its window's key events and turns a
 * plain Return into a click on the clear button. The queue and the run's file states are read from
 * and changed through the shared AppState.
 */
#include "ui/workbench/RunResultsRow.h"

#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/run/RunState.h"
#include "ui/kit/OpeningFailures.h"
#include "ui/workbench/StyledTextLabel.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>

namespace quorvelle::ui {
namespace {

constexpr int spacing = 10;
constexpr int spacerWidth = 8;

StyledText styled(const SummaryPieces& pieces) {
    StyledText text;
    if (!pieces.lead.isEmpty())
        text.push_back({pieces.lead, Tone::secondary});
    if (!pieces.emphasis.isEmpty())
        text.push_back({pieces.emphasis, Tone::primary, QFont::DemiBold});
    if (!pieces.trail.isEmpty())
        text.push_back({pieces.trail, Tone::secondary});
    return text;
}

} // namespace

RunResultsRow::RunResultsRow(AppState& appState, UiServices services, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_services(services) {
    setObjectName(QStringLiteral("runResultsRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    m_text = new StyledTextLabel(this);
    m_text->setObjectName(QStringLiteral("runResultsSummary"));
    layout->addWidget(m_text, 1);
    // The spacer is 8 - 10 = -2 wide: together with the layout's own spacing of 10 it leaves a gap
    // of 8 between the text and the first button.
    layout->addSpacing(spacerWidth - spacing);
    m_retry = new QPushButton(QStringLiteral("Try Failed Again"), this);
    m_retry->setObjectName(QStringLiteral("tryFailedAgain"));
    connect(m_retry, &QPushButton::clicked, this, [this] { m_appState.retryFailedFiles(); });
    m_reveal = new QPushButton(QStringLiteral("Show in File Manager"), this);
    m_reveal->setObjectName(QStringLiteral("showResults"));
    connect(m_reveal, &QPushButton::clicked, this, &RunResultsRow::revealResults);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("clearResults"));
    m_clear->setToolTip(QStringLiteral("Clear the list for the next batch"));
    connect(m_clear, &QPushButton::clicked, this, &RunResultsRow::clear);
    for (QPushButton* button : {m_retry, m_reveal, m_clear}) {
        // In a dialog, an auto-default button becomes the default one when it gets focus and would
        // take Return for itself.
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    // Comes last because setSummary writes to the label and the buttons, which must exist by then.
    setSummary({});
}

void RunResultsRow::setSummary(const RunSummary& summary) {
    m_summary = summary;
    m_text->setToolTip(summaryPieces(summary, SummaryWording::full).plainText());
    m_retry->setVisible(summary.failed >= 1);
    m_reveal->setEnabled(summary.completed > 0);
    // Must follow the change to the retry button's visibility: a button that appears leaves less
    // room for the text.
    chooseWording();
}

void RunResultsRow::chooseWording() {
    // isHidden is asked rather than isVisible because children of a row that is not on screen yet
    // are not visible, though their widths must already count.
    int buttons = 0;
    for (const QPushButton* button : {m_retry, m_reveal, m_clear})
        if (!button->isHidden())
            buttons += button->sizeHint().width() + spacing;
    // The first wording that fits beside the buttons; the shortest when none does.
    m_wording = SummaryWording::minimal;
    // With three buttons of 100 pixels, buttons is 330; in a row 600 wide a wording then fits up
    // to 600 - 330 - 8 = 262 pixels. The array runs from longest to shortest, so the first hit is
    // the fullest text possible.
    for (const SummaryWording wording : summaryWordings)
        if (styledTextWidth(styled(summaryPieces(m_summary, wording))) + spacerWidth + buttons <= width()) {
            m_wording = wording;
            break;
        }
    m_text->setText(styled(summaryPieces(m_summary, m_wording)));
}

void RunResultsRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseWording();
}

// Return, unless a control took it, clears the list: a key that no widget accepts travels up to the
// window, where it is caught while this row is shown.
void RunResultsRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The row can be shown again under another window. The filter is then taken off the old one
    // first, so that Return is caught in one window only.
    if (QWidget* top = window(); top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
}

void RunResultsRow::hideEvent(QHideEvent* event) {
    // The QPointer turns null by itself when the window is destroyed, hence the test. Resetting it
    // below makes the next show install the filter again.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = nullptr;
    QWidget::hideEvent(event);
}

bool RunResultsRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports the keypad's Enter with KeypadModifier set, so that flag is masked out;
        // Return with Shift or Ctrl still passes through.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            returnClears(m_watchedWindow->focusWidget())) {
            m_clear->click();
            // Ends the key's handling here, so the window does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Judges by widget type alone, so a read-only text field keeps Return too. No focus widget at all
// means nothing else wants the key.
bool RunResultsRow::returnClears(const QWidget* focus) {
    if (!focus)
        return true;
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
        qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus))
        return false;
    // An editable combo box holds the focus on behalf of its line edit, so the QLineEdit test
    // above does not catch it.
    if (const auto* combo = qobject_cast<const QComboBox*>(focus))
        return !combo->isEditable();
    return true;
}

void RunResultsRow::clear() {
    // Holds for the button and for Return alike: during a run or an install the queue and the file
    // states stay as they are.
    if (m_appState.isRunOrInstallUnderWay())
        return;
    RunState& run = m_appState.runState();
    run.dismissResults();
    run.reset();
    m_appState.fileQueue().clear();
}

void RunResultsRow::revealResults() {
    // In the list's order, so the alert that no file manager opened names the first row's result first;
    // the results of files taken off the list since follow, by path.
    const QHash<QUuid, RunFileState>& states = m_appState.runState().fileStates();
    QStringList results;
    QSet<QUuid> listed;
    for (const InputFile& file : m_appState.fileQueue().files()) {
        // Recorded whether completed or not, so the second pass takes only files that left the
        // list and adds no result twice.
        listed.insert(file.id);
        const auto state = states.constFind(file.id);
        if (state != states.constEnd() && state->kind == RunFileState::Kind::completed)
            results << state->outputURL;
    }
    QStringList unlisted;
    for (auto state = states.cbegin(); state != states.cend(); ++state)
        if (!listed.contains(state.key()) && state->kind == RunFileState::Kind::completed)
            unlisted << state->outputURL;
    // QHash iterates in no fixed order; sorting gives the same sequence each time.
    unlisted.sort();
    results << unlisted;
    if (!results.isEmpty())
        revealInFileManager(m_services.fileManager, results, *this);
}

} // namespace quorvelle::ui
