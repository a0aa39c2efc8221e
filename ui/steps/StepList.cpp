#include "ui/steps/StepList.h"

#include "state/AppState.h"
#include "state/focus/StepFocusState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/FocusChain.h"
#include "ui/kit/Motion.h"
#include "ui/steps/StepBlock.h"

#include <QEvent>
#include <QHoverEvent>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace quorvelle::ui {

namespace {

const char* const placementName = "stepPlacement";

QPropertyAnimation* placementOf(StepBlock& block) {
    auto* animation =
        block.findChild<QPropertyAnimation*>(QLatin1String(placementName), Qt::FindDirectChildrenOnly);
    if (!animation) {
        animation = new QPropertyAnimation(&block, "pos", &block);
        animation->setObjectName(QLatin1String(placementName));
        animation->setDuration(Motion::springDurationMs);
        animation->setEasingCurve(Motion::springCurve());
    }
    return animation;
}

} // namespace

StepList::StepList(AppState& appState, UiServices services, QScrollArea& scrollArea, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_services(services), m_scrollArea(scrollArea) {
    setObjectName(QStringLiteral("stepListContent"));
    // Hover events, unlike mouse tracking, reach the list while the pointer is over a block's
    // controls: the blocks cover the list, and their children would swallow plain mouse moves.
    setAttribute(Qt::WA_Hover);
    m_autoscroll.setInterval(autoscrollIntervalMs);
    connect(&m_autoscroll, &QTimer::timeout, this, &StepList::autoscrollTick);
    connect(&m_appState.pipelineState(), &PipelineState::pipelineChanged, this, &StepList::rebuild);
    rebuild();
}

StepList::~StepList() = default;

StepReorder::Order StepList::order() const {
    StepReorder::Order ids;
    for (const ActionInstance& action : m_appState.pipelineState().pipeline().actions)
        ids.push_back(action.id);
    return ids;
}

bool StepList::isLocked() const {
    return m_appState.isRunOrInstallUnderWay();
}

StepBlock* StepList::block(const QUuid& id) const {
    const auto found = m_blocks.find(id);
    return found == m_blocks.end() ? nullptr : found->second;
}

std::vector<StepBlock*> StepList::blocks() const {
    std::vector<StepBlock*> shown;
    for (const QUuid& id : order())
        if (StepBlock* found = block(id))
            shown.push_back(found);
    return shown;
}

void StepList::rebuild() {
    const std::vector<ActionInstance>& actions = m_appState.pipelineState().pipeline().actions;
    std::set<QUuid> listed;
    for (const ActionInstance& action : actions)
        listed.insert(action.id);
    for (auto entry = m_blocks.begin(); entry != m_blocks.end();) {
        if (listed.contains(entry->first)) {
            ++entry;
            continue;
        }
        // Later: the change may come from the block's own menu or button.
        entry->second->hide();
        entry->second->deleteLater();
        entry = m_blocks.erase(entry);
    }
    const int count = static_cast<int>(actions.size());
    for (int index = 0; index < count; ++index) {
        const ActionInstance& action = actions[static_cast<std::size_t>(index)];
        StepBlock*& shown = m_blocks[action.id];
        if (!shown) {
            const QUuid id = action.id;
            StepBlockActions blockActions{
                [this, id](int offset) { moveByOffset(id, offset); },
                [this, id](double pointerY, double translation) { dragChanged(id, pointerY, translation); },
                [this] { dragEnded(); }};
            shown = new StepBlock(m_appState, m_services, *this, std::move(blockActions), this);
            shown->show();
        }
        shown->setStep(action, index + 1, index > 0, index < count - 1);
    }
    layOut();
}

void StepList::layOut() {
    const int width = this->width();
    // The scroll area's width the list does not get is its shown scroll bar's. The bar stands in
    // for the blocks' trailing margin, so a long list's settings have the room a short one's have.
    const int scrollBarWidth = std::max(0, m_scrollArea.contentsRect().width() - width);
    int top = 0;
    for (const QUuid& id : order()) {
        StepBlock* shown = block(id);
        if (!shown)
            continue;
        shown->setTrailingClearance(scrollBarWidth);
        // A block made or changed just now may not have laid out its content yet.
        if (QLayout* content = shown->layout())
            content->activate();
        const int height =
            shown->hasHeightForWidth() ? shown->heightForWidth(width) : shown->sizeHint().height();
        m_frames.insert(id, QRectF(0, top, width, height));
        shown->resize(width, height);
        top += height;
    }
    if (top != m_contentHeight) {
        m_contentHeight = top;
        setMinimumHeight(top);
        updateGeometry();
    }
    place(m_animateNextLayout);
    m_animateNextLayout = false;
    orderFocusChainLater();
}

void StepList::orderFocusChainLater() {
    if (m_focusChainPending)
        return;
    m_focusChainPending = true;
    // Blocks, settings and notes made after launch join the end of the window's Tab order; they take
    // their places once the blocks' content has settled, not in the middle of laying it out.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_focusChainPending = false;
            const std::vector<StepBlock*> shown = blocks();
            placeInFocusChain(*this, std::vector<QWidget*>(shown.begin(), shown.end()));
        },
        Qt::QueuedConnection);
}

void StepList::place(bool animated) {
    const StepReorder::Order ids = order();
    const bool animates = animated && !Motion::isReduced();
    for (const QUuid& id : ids) {
        StepBlock* shown = block(id);
        if (!shown)
            continue;
        const bool dragged = m_drag && m_drag->id == id;
        shown->setShowsSeparator(StepReorder::showsSeparator(ids, m_drag, id));
        shown->setDragged(dragged);
        const QRectF frame = m_frames.value(id);
        const QPoint target(0, static_cast<int>(std::lround(
                                   frame.top() + StepReorder::rowOffset(ids, m_frames, m_drag, id))));
        QPropertyAnimation* placement = placementOf(*shown);
        // The dragged block follows the pointer; the others slide to make room.
        if (animates && !dragged && shown->pos() != target) {
            if (placement->state() == QAbstractAnimation::Running && placement->endValue() == target)
                continue;
            placement->stop();
            placement->setStartValue(shown->pos());
            placement->setEndValue(target);
            placement->start();
        } else if (placement->state() != QAbstractAnimation::Running || placement->endValue() != target) {
            placement->stop();
            shown->move(target);
        }
    }
}

void StepList::setDrag(std::optional<StepDrag> drag, bool animated) {
    const bool starting = drag && !m_drag;
    m_drag = std::move(drag);
    if (starting) {
        m_scrollPosition = m_scrollArea.verticalScrollBar()->value();
        m_autoscroll.start();
    } else if (!m_drag) {
        m_autoscroll.stop();
    }
    place(animated);
}

void StepList::dragChanged(const QUuid& id, double pointerY, double translation) {
    if (isLocked())
        return;
    const StepReorder::Order ids = order();
    const StepDrag next{id, StepReorder::insertion(ids, m_frames, pointerY), translation, pointerY};
    setDrag(next, StepReorder::changesLanding(ids, m_drag, next));
}

void StepList::dragEnded() {
    const std::optional<StepDrag> dropped = m_drag;
    const std::optional<StepReorder::Move> move = StepReorder::dropMove(order(), dropped);
    m_animateNextLayout = true;
    m_drag.reset();
    m_autoscroll.stop();
    // The blocks glide from where they were shown into the new order.
    if (move)
        m_appState.pipelineState().moveSteps({move->source}, move->destination);
    if (m_animateNextLayout) {
        m_animateNextLayout = false;
        place(true);
    }
}

void StepList::moveByOffset(const QUuid& id, int offset) {
    m_animateNextLayout = true;
    m_appState.pipelineState().moveStep(id, offset);
    m_animateNextLayout = false;
}

void StepList::autoscrollTick() {
    if (!m_drag || !StepReorder::indexOf(order(), m_drag->id))
        return;
    QScrollBar& bar = *m_scrollArea.verticalScrollBar();
    // The user scrolled meanwhile: start from where the list is now.
    if (std::lround(m_scrollPosition) != bar.value())
        m_scrollPosition = bar.value();
    const StepReorder::ScrollStep step = StepReorder::autoscrollStep(
        m_drag->pointerY, m_scrollPosition, m_scrollArea.viewport()->height(), height());
    if (step.applied == 0.0)
        return;
    const int before = bar.value();
    m_scrollPosition = step.target;
    bar.setValue(static_cast<int>(std::lround(step.target)));
    const int applied = bar.value() - before;
    // The content moved under a pointer that stayed: the block keeps following it.
    if (applied != 0)
        dragChanged(m_drag->id, m_drag->pointerY + applied, m_drag->translation + applied);
}

void StepList::hoverChanged(std::optional<QPointF> point) {
    StepFocusState& focus = m_appState.stepFocusState();
    // Locked steps take no hover: nothing in the panel or the file list answers to them.
    if (!isEnabled())
        point.reset();
    focus.hoverStep(point ? StepReorder::stepAt(order(), m_frames, *point) : std::nullopt);
}

QSize StepList::sizeHint() const {
    return {0, m_contentHeight};
}

QSize StepList::minimumSizeHint() const {
    return {0, m_contentHeight};
}

void StepList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void StepList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Blocks that changed while the list was hidden could not ask for a new layout.
    layOut();
}

bool StepList::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QPointF position = static_cast<QHoverEvent*>(event)->position();
        m_pointer = mapToGlobal(position);
        hoverChanged(position);
        break;
    }
    case QEvent::HoverLeave:
        m_pointer.reset();
        hoverChanged(std::nullopt);
        break;
    case QEvent::Move:
        // Scrolled (by the wheel, the keys or the bar) under a pointer that did not move.
        if (m_pointer)
            hoverChanged(mapFromGlobal(*m_pointer));
        break;
    case QEvent::EnabledChange:
        // Locked under the pointer: the hover it had goes.
        if (!isEnabled())
            hoverChanged(std::nullopt);
        break;
    default:
        break;
    }
    // A block's content changed its size (a disclosure opened, commands shown): lay out again.
    if (event->type() == QEvent::LayoutRequest)
        layOut();
    return QWidget::event(event);
}

} // namespace quorvelle::ui
