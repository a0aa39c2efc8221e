/*
 * Turns the application state into requests for the comparison, and the comparison's published
 * phase into one of four stacked pages. State signals run through a change tracker into
 * sendRequest(), which drops a request equal to the last one sent, while the comparison's own
 * signals lead to showPhase() and showTitle(). Nothing is sent until the show event marks the
 * window open, and the hide event forgets the last request and stops the comparison. The arrow
 * keys and toolbar buttons change nothing here directly: they move the application's selection,
 * and the outcome comes back through the signals.
 */
#include "ui/compare/CompareWindow.h"

#include "core/text/LocaleNumbers.h"
#include "state/AppState.h"
#include "state/ChangeTracker.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "ui/compare/CompareCanvas.h"
#include "ui/compare/CompareFooter.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Style.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

// Shared by the two phases that have nothing to compare; a failure gets a warning triangle
// instead.
const QString photoSymbol = QStringLiteral("photo.on.rectangle");

// The button starts without a parent and gets one when the toolbar is added to the window's
// layout. Its text is not drawn in the icon-only style, so the tooltip and the accessible name
// carry the meaning.
QToolButton* makeStepButton(const QString& objectName, const QString& label, const QString& symbol,
                            const QString& toolTip) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(symbolIcon(symbol));
    button->setText(label);
    button->setAccessibleName(label);
    button->setToolTip(toolTip);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    // The arrow keys, Space and Escape stay with the window's content.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Signals report only later changes, so the end of the constructor fills in the selection and the
// phase once by hand. The title waits for the show event, because window() returns this widget
// itself until it has been placed inside another one.
CompareWindow::CompareWindow(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_preview(appState.comparePreview())
    , m_requestInputs(new ChangeTracker([this] { sendRequest(); }, this))
    , m_previous(makeStepButton(QStringLiteral("previousFile"), QStringLiteral("Previous File"),
                                QStringLiteral("chevron.left"), QStringLiteral("Previous file (Left Arrow)")))
    , m_next(makeStepButton(QStringLiteral("nextFile"), QStringLiteral("Next File"),
                            QStringLiteral("chevron.right"), QStringLiteral("Next file (Right Arrow)")))
    , m_subtitle(new QLabel)
    , m_content(new QStackedWidget)
    , m_emptyState(new EmptyStateView)
    , m_progress(new QWidget)
    , m_canvas(new CompareCanvas(appState.comparePreview()))
    , m_blank(new QWidget)
    , m_footerDivider(new QFrame)
    , m_footer(new CompareFooter(appState.comparePreview())) {
    setObjectName(QStringLiteral("compareWindow"));
    // It takes the keys for the files; read by what it shows.
    setAccessibleName(QStringLiteral("Before and After"));
    // This is the class's own constant, which hides QWidget::minimumSize().
    setMinimumSize(minimumSize);
    // Takes the keyboard when the window opens; draws no focus ring.
    setFocusPolicy(Qt::StrongFocus);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 6, 8, 6);
    toolbar->setSpacing(0);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    applyTextStyle(*m_subtitle, TextStyle::callout, Tone::secondary);
    // The stretch gives the subtitle all spare width and keeps the two buttons at the right edge.
    toolbar->addWidget(m_subtitle, 1);
    toolbar->addWidget(m_previous);
    toolbar->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, [this] { m_appState.moveSelection(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_appState.moveSelection(1); });

    m_emptyState->setObjectName(QStringLiteral("compareEmptyState"));
    m_progress->setObjectName(QStringLiteral("compareProgress"));
    auto* progressLayout = new QVBoxLayout(m_progress);
    auto* progressRow = new QHBoxLayout;
    progressRow->setSpacing(6);
    progressRow->addStretch(1);
    progressRow->addWidget(new Spinner(Spinner::Size::small));
    auto* progressText = new QLabel(QStringLiteral("Making the result…"));
    progressText->setObjectName(QStringLiteral("progressText"));
    progressText->setTextFormat(Qt::PlainText);
    applyTextStyle(*progressText, TextStyle::body, Tone::secondary);
    progressRow->addWidget(progressText);
    progressRow->addStretch(1);
    // Equal stretches above and below, like those on either side of the row, keep the spinner and
    // its text in the middle of the page.
    progressLayout->addStretch(1);
    progressLayout->addLayout(progressRow);
    progressLayout->addStretch(1);
    m_blank->setObjectName(QStringLiteral("compareBlank"));
    // The stack takes ownership of the pages and makes the first one added current, so the empty
    // state is in front until showPhase() chooses.
    for (QWidget* page : std::initializer_list<QWidget*>{m_emptyState, m_progress, m_canvas, m_blank})
        m_content->addWidget(page);

    m_footerDivider->setObjectName(QStringLiteral("footerDivider"));
    m_footerDivider->setFrameShape(QFrame::HLine);
    m_footerDivider->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    layout->addWidget(m_content, 1);
    layout->addWidget(m_footerDivider);
    layout->addWidget(m_footer);

    // What the request is made of.
    ChangeTracker& inputs = *m_requestInputs;
    // These may fire while the window is closed or without altering the request. Both cases end in
    // sendRequest(), which checks for them, so watching one signal too many costs little, while
    // missing one would leave an outdated comparison on screen.
    inputs.watch(&appState.fileQueue(), &FileQueueState::filesChanged);
    inputs.watch(&appState.fileQueue(), &FileQueueState::selectionChanged);
    inputs.watch(&appState.previewState(), &PreviewState::planChanged);
    inputs.watch(&appState.runState(), &RunState::phaseChanged);
    inputs.watch(&appState.runState(), &RunState::frozenPlanChanged);
    inputs.watch(&appState.toolState(), &ToolState::statusesChanged);
    inputs.watch(&appState.toolState(), &ToolState::isOperationActiveChanged);
    inputs.watch(&appState.installFlow(), &ToolInstallFlow::phaseChanged);

    // The file list matters here as well as the selection: with the third of 12 files selected,
    // removing a later one must turn "3 of 12" into "3 of 11" although the selected file is the
    // same.
    connect(&appState.fileQueue(), &FileQueueState::filesChanged, this, &CompareWindow::showSelection);
    connect(&appState.fileQueue(), &FileQueueState::selectionChanged, this, &CompareWindow::showSelection);
    connect(&m_preview, &ComparePreview::phaseChanged, this, &CompareWindow::showPhase);
    // The image signals lead to showPhase() too, because the page for the ready phase depends on
    // both images being there, and one can arrive without a change of phase.
    connect(&m_preview, &ComparePreview::originalChanged, this, &CompareWindow::showPhase);
    connect(&m_preview, &ComparePreview::resultChanged, this, &CompareWindow::showPhase);
    connect(&m_preview, &ComparePreview::titleChanged, this, &CompareWindow::showTitle);
    showSelection();
    showPhase();
}

// The values are given by position and must stay in the order of Request's fields. The last one is
// inverted: tools installed through the system mean that the run does not install them.
CompareWindow::Request CompareWindow::request() const {
    return {m_appState.selectedPlannedFile(), m_appState.readyTools(), m_appState.comparePreviewHold(),
            !m_appState.toolState().installsThroughSystem()};
}

// The index counts from zero, so index 2 in a list of 12 reads "3 of 12". Both numbers go into one
// arg() call, which fills the two places in a single pass.
QString CompareWindow::subtitle() const {
    const std::optional<int> index = m_appState.selectedFileIndex();
    if (!index)
        return {};
    return QCoreApplication::translate("CompareWindow", "%1 of %2")
        .arg(countText(*index + 1),
             countText(static_cast<std::int64_t>(m_appState.fileQueue().files().size())));
}

QWidget* CompareWindow::shownContent() const {
    return m_content->currentWidget();
}

// Sends only while open and only when something differs from m_sent. That copy is stored before
// show() is called, so a signal raised during the call that leads back here finds an equal request
// and stops.
void CompareWindow::sendRequest() {
    if (!m_isOpen)
        return;
    Request next = request();
    if (m_sent == next)
        return;
    m_sent = next;
    // The engine is not made here: the comparison gets a function that asks the application state
    // for one at the time it is called.
    m_preview.show(next.file, next.readyTools, next.hold, next.runInstallsTools,
                   [this](const PlannedFile& file) { return m_appState.makeTrialEngine(file); });
    Q_EMIT requestSent();
}

// Chooses the page for the phase, and shows the footer and its divider only when the phase is
// ready. It runs again for each image change, so repeating it must not disturb what is already on
// screen.
void CompareWindow::showPhase() {
    const ComparePreview::Phase& phase = m_preview.phase();
    using Kind = ComparePreview::Phase::Kind;
    const bool ready = phase.kind == Kind::ready;
    switch (phase.kind) {
    case Kind::noSelection:
        m_emptyState->setContent(QStringLiteral("No File Selected"), photoSymbol,
                                 QStringLiteral("Select a file in the list to see it before and after."));
        m_content->setCurrentWidget(m_emptyState);
        break;
    case Kind::working:
        m_content->setCurrentWidget(m_progress);
        break;
    case Kind::ready: {
        // With either image missing, the blank page stands in for the canvas while the footer
        // stays visible. If the canvas is already in front, nothing is done, so a new image does
        // not interrupt a pan drag.
        const bool bothImages = !m_preview.original().isNull() && !m_preview.result().isNull();
        if (!bothImages) {
            m_content->setCurrentWidget(m_blank);
        } else if (m_content->currentWidget() != m_canvas) {
            // A newly shown result starts with no pan drag under way.
            m_canvas->forgetDrag();
            m_content->setCurrentWidget(m_canvas);
        }
        break;
    }
    // Here the phase supplies both title and message; a failure has a fixed title and takes only
    // its message from the phase.
    case Kind::unavailable:
        m_emptyState->setContent(phase.title, photoSymbol, phase.message);
        m_content->setCurrentWidget(m_emptyState);
        break;
    case Kind::failed:
        m_emptyState->setContent(QStringLiteral("No Result"), QStringLiteral("exclamationmark.triangle"),
                                 phase.message);
        m_content->setCurrentWidget(m_emptyState);
        break;
    }
    m_footerDivider->setVisible(ready);
    m_footer->setVisible(ready);
}

// Each button follows whether a move in its direction is possible, so at the end of the list the
// matching button is disabled.
void CompareWindow::showSelection() {
    m_subtitle->setText(subtitle());
    m_previous->setEnabled(m_appState.canMoveSelection(-1));
    m_next->setEnabled(m_appState.canMoveSelection(1));
}

// Sets the title on the top-level window, which need not be this widget.
void CompareWindow::showTitle() {
    window()->setWindowTitle(m_preview.title());
}

// The open flag is set before sendRequest(), which would otherwise return without sending. The
// title is set here as well because titleChanged does not fire for a title that was already in
// place.
void CompareWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window coming back from being minimized was never away.
    if (event->spontaneous() || m_isOpen)
        return;
    m_isOpen = true;
    m_appState.setPreviewOpen(true);
    setFocus(Qt::OtherFocusReason);
    showTitle();
    // The first request at once; the tracker sends the later ones.
    sendRequest();
}

// A spontaneous event comes from the window system, as when minimizing, and leaves the comparison
// running. Otherwise the flag is cleared first, so that changes set off by the next calls send
// nothing. Clearing m_sent makes the next opening send its request even if it is the same one,
// which is needed because stop() has ended the comparison.
void CompareWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_isOpen)
        return;
    m_isOpen = false;
    m_sent.reset();
    m_appState.setPreviewOpen(false);
    m_preview.stop();
}

// Shift and the keypad modifier are left out of the mask on purpose of the check: Shift+Left still
// moves the selection, and on macOS the arrow keys carry the keypad modifier.
void CompareWindow::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // Handled also at the first file: the key goes nowhere else.
        m_appState.moveSelection(-1);
        break;
    case Qt::Key_Right:
        m_appState.moveSelection(1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        closeWindow();
        break;
    // Leaves before accept(), so a key not used here can travel on to the parent widget.
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Closing hides the window, and hideEvent() then does the cleaning up.
void CompareWindow::closeWindow() {
    window()->close();
}

} // namespace quorvelle::ui
