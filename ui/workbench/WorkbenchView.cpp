/*
 * Builds the work area's layout once, then keeps the right-hand content area in step with the file
 * queue and with drags over it. Queue signals choose which of two stacked pages is current. Drags,
 * drops and resizes of the content area arrive through an event filter, and a taken drop goes to
 * AppState as a list of paths. The drop highlight and the refusal notice are children of the stack
 * but not pages of it, so they float over either page and have to be sized, placed and raised by
 * hand. Widgets belong to their Qt parents, while AppState is held by reference and must outlive
 * the view.
 */
#include "ui/workbench/WorkbenchView.h"

#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "ui/kit/FileManager.h"
#include "ui/workbench/DropZone.h"
#include "ui/workbench/FileListTable.h"
#include "ui/workbench/WorkbenchBottomBar.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quorvelle::ui {
namespace {

QFrame* divider(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedSize(shape == QFrame::HLine ? QSize(QWIDGETSIZE_MAX, 1) : QSize(1, QWIDGETSIZE_MAX));
    // Undoes half of setFixedSize, which set the minimum as well as the maximum. The line stays 1
    // pixel thick but can shrink to 0 along its length; without this its minimum length would be
    // QWIDGETSIZE_MAX and force the layout open.
    line->setMinimumSize(shape == QFrame::HLine ? QSize(0, 1) : QSize(1, 0));
    return line;
}

// The accent-coloured frame over the content area while a drop hovers; the pointer goes through it.
class DropHighlight final : public QWidget {
public:
    explicit DropHighlight(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("dropHighlight"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor accent = palette().color(QPalette::Highlight);
        // The 2-pixel pen straddles the path by 1 pixel on each side, so an inset of 7 puts the
        // stroke's outer edge 6 pixels inside the widget.
        const QRectF frame = QRectF(rect()).adjusted(6 + 1, 6 + 1, -6 - 1, -6 - 1); // stroked inside its edge
        QColor fill = accent;
        fill.setAlphaF(0.05);
        painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 8, 8);
    }
};

// Web links and other non-local URLs are left out, so a drag carrying nothing but those gives an
// empty list, as does null mime data. The drag-enter check relies on that to turn such drags away.
QStringList droppedPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        // The path's bytes, kept exactly even when they are not UTF-8.
        if (url.isLocalFile())
            paths << keyOfFileUrl(url);
    return paths;
}

} // namespace

WorkbenchView::WorkbenchView(AppState& appState, UiServices services, WindowRegistry& windows,
                             QWidget* stepPanel, QWidget* parent)
    : QWidget(parent), m_appState(appState) {
    setObjectName(QStringLiteral("workbench"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(divider(QFrame::HLine, this));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    outer->addLayout(columns, 1);

    // Reparented before its font is read, because a widget can inherit its font from its parent
    // and the width depends on that font.
    stepPanel->setParent(this);
    stepPanel->setFixedWidth(stepPanelWidthFor(stepPanel->font()));
    columns->addWidget(stepPanel);
    columns->addWidget(divider(QFrame::VLine, this));

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    columns->addLayout(right, 1);
    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("contentArea"));
    m_content->setAcceptDrops(true);
    // The filter's handlers use the table, the highlight and the notice, which are created further
    // down. Qt holds back a hidden widget's resize events until it is shown, so keep anything that
    // shows the content area or processes events out of this constructor.
    m_content->installEventFilter(this);
    m_dropZone = new DropZone(appState, services, m_content);
    m_content->addWidget(m_dropZone);
    // The two lambdas ask AppState anew at each call, so the table gets the state of that moment,
    // not a copy taken here.
    FileListTable::Sources sources{{appState.fileQueue(), appState.previewState(), appState.runState(),
                                    appState.pipelineState(), appState.stepFocusState(), services.clock},
                                   appState.settings(),
                                   [&appState] { return appState.isRunOrInstallUnderWay(); },
                                   [&appState] { return appState.isPreviewOpen(); }};
    m_table = new FileListTable(std::move(sources), services, windows, m_content);
    m_content->addWidget(m_table);
    right->addWidget(m_content, 1);
    right->addWidget(divider(QFrame::HLine, this));
    m_bottomBar = new WorkbenchBottomBar(appState, services, this);
    right->addWidget(m_bottomBar);

    m_highlight = new DropHighlight(m_content);
    m_refusedFilesNotice = new QLabel(AppState::refusedFilesMessage(), m_content);
    m_refusedFilesNotice->setObjectName(QStringLiteral("refusedFilesNotice"));
    m_refusedFilesNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_refusedFilesNotice->setAutoFillBackground(true);
    m_refusedFilesNotice->setBackgroundRole(QPalette::ToolTipBase);
    m_refusedFilesNotice->setForegroundRole(QPalette::ToolTipText);
    m_refusedFilesNotice->setFrameShape(QFrame::Box);
    m_refusedFilesNotice->setMargin(8);
    m_refusedFilesNotice->setAlignment(Qt::AlignCenter);
    m_refusedFilesNotice->hide();
    connect(&appState, &AppState::showsRefusedFilesNoticeChanged, this, [this] {
        // Placed before it is shown, and raised because the pages are its siblings and could cover
        // it.
        placeRefusedFilesNotice();
        m_refusedFilesNotice->setVisible(m_appState.showsRefusedFilesNotice());
        m_refusedFilesNotice->raise();
        if (m_appState.showsRefusedFilesNotice()) {
            // The notice never takes the focus here, so an alert event is sent for screen readers
            // to announce it.
            QAccessibleEvent shown(m_refusedFilesNotice, QAccessible::Alert);
            QAccessible::updateAccessibility(&shown);
        }
    });

    FileQueueState& queue = appState.fileQueue();
    connect(&queue, &FileQueueState::filesChanged, this, &WorkbenchView::showContent);
    connect(&queue, &FileQueueState::activeIngestCountChanged, this, &WorkbenchView::showContent);
    // The signals report changes only, so the first page is chosen directly.
    showContent();
}

WorkbenchView::~WorkbenchView() = default;

int WorkbenchView::stepPanelWidthFor(const QFont& font) {
    // 10 points at 96 dots per inch are 13 pixels.
    constexpr double referencePixels = 13.0;
    // Smaller fonts keep the base width and large ones stop at half as much again: 12 pixels gives
    // 280, 16 gives 280 × 16 / 13, rounded to 345, and 20 is capped at 420.
    const double scale = std::clamp(QFontInfo(font).pixelSize() / referencePixels, 1.0, 1.5);
    return static_cast<int>(std::lround(stepPanelWidth * scale));
}

QWidget& WorkbenchView::contentArea() const {
    return *m_content;
}

bool WorkbenchView::showsFileList() const {
    return m_content->currentWidget() == m_table;
}

void WorkbenchView::showContent() {
    // The list as soon as anything is queued or being added; the drop zone for an empty, idle queue.
    const FileQueueState& queue = m_appState.fileQueue();
    // A folder still being read may have queued no file yet; the ingest count keeps the list on
    // screen meanwhile.
    const bool empty = queue.files().empty() && queue.activeIngestCount() <= 0;
    m_content->setCurrentWidget(empty ? static_cast<QWidget*>(m_dropZone) : m_table);
}

void WorkbenchView::placeRefusedFilesNotice() {
    // Centred near the content's foot, over the list or the drop zone, whatever is shown.
    const QSize size = m_refusedFilesNotice->sizeHint().boundedTo(m_content->size() - QSize(24, 24));
    m_refusedFilesNotice->setGeometry(QRect(
        QPoint((m_content->width() - size.width()) / 2, m_content->height() - size.height() - 16), size));
}

void WorkbenchView::setDropTargeted(bool targeted) {
    m_isDropTargeted = targeted;
    m_highlight->setGeometry(m_content->rect());
    m_highlight->setVisible(targeted);
    if (targeted)
        m_highlight->raise();
}

// Returning true ends an event here, so the stack never sees the drag events; events of other
// objects go to the base class.
bool WorkbenchView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_content)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // A result dragged out of the list is for other applications, never back into the queue.
        const bool fromTheList =
            drag->source() &&
            (drag->source() == m_table || m_table->isAncestorOf(qobject_cast<QWidget*>(drag->source())));
        if (fromTheList || droppedPaths(drag->mimeData()).isEmpty()) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        setDropTargeted(true);
        return true;
    }
    case QEvent::DragMove:
        // No checks are repeated, since a widget that ignored the enter event gets no moves for
        // that drag.
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        setDropTargeted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop is not followed by a leave event, so the highlight has to be cleared here, before
        // either outcome.
        setDropTargeted(false);
        // Refused while a run or an install is under way: nothing is taken, the window says why.
        if (m_appState.isRunOrInstallUnderWay()) {
            m_appState.refuseFiles();
            drop->ignore();
            return true;
        }
        m_appState.openURLs(droppedPaths(drop->mimeData()));
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::Resize:
        m_highlight->setGeometry(m_content->rect());
        placeRefusedFilesNotice();
        // Not consumed, so the stack still handles its own resize.
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace quorvelle::ui
