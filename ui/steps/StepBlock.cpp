/*
 * Shows one step as a header line above its settings and keeps it in line with the application
 * state. The list calls setStep with the step and its place; that fills the header, builds the
 * settings view the first time and ends in refresh. State signals also lead to refresh, which
 * recomputes hover, usage, skip warning, dimming and highlight from m_instance and the current
 * plans, or to updateSettingsArea when commands are shown or hidden. Menu and button changes go to
 * the pipeline state, while moves and drags are reported to the list through m_actions.
 */
#include "ui/steps/StepBlock.h"

#include "core/plan/PlanExplanations.h"
#include "core/steps/AnyActionDefinition.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/focus/DisplayedPlan.h"
#include "state/focus/StepFocusState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "ui/inspectors/ActionSettingsView.h"
#include "ui/kit/FocusChain.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"
#include "ui/steps/CommandDisclosure.h"
#include "ui/steps/StepNumberBadge.h"
#include "ui/steps/StepUsage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {

namespace {

// Between the block's edges and its content, on both sides.
constexpr int sideMargin = 12;
// Between the content and what keeps the trailing side clear.
constexpr int clearanceGap = 4;

QPixmap symbolPixmap(const QString& name, const QColor& tint, int side) {
    return symbolIcon(name, tint).pixmap(QSize(side, side));
}

// The step menu's label: the step's name in semibold and a small chevron after it, the whole label
// clickable, with no indicator of the platform's own.
class StepMenuButton final : public QAbstractButton {
public:
    explicit StepMenuButton(QWidget* parent) : QAbstractButton(parent) {
        setFont(textFont(TextStyle::body, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
    }

    // Uses the same spacing and chevron size as paintEvent, so the two must change together: a
    // text 60 wide asks for 60 + 4 + 9 = 73. The minimum is the same size, which keeps a layout
    // from squeezing the name.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + spacing + chevronSide,
                std::max(metrics.height(), chevronSide)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(text());
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        const QColor tint = toneColour(Tone::secondary, palette());
        const QRect chevron(textWidth + spacing, (height() - chevronSide) / 2, chevronSide, chevronSide);
        symbolIcon(QStringLiteral("chevron.down"), tint)
            .paint(&painter, chevron, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        if (hasFocus())
            drawFocusRing(painter, *this, rect(), 4);
    }

private:
    static constexpr int spacing = 4;
    static constexpr int chevronSide = 9;
};

} // namespace

// The block's body, which carries the hover highlight behind the content: the accent colour at low
// opacity with a bar along the leading edge.
class StepBlock::Frame final : public QWidget {
public:
    explicit Frame(QWidget* parent) : QWidget(parent) {}

    void setHighlightOpacity(double opacity) {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_opacity <= 0.0)
            return;
        QPainter painter(this);
        // The painter's opacity applies to both fills, so the tint and the bar fade together while
        // the highlight animates.
        painter.setOpacity(m_opacity);
        const QColor accent = palette().color(QPalette::Highlight);
        painter.fillRect(rect(), withAlpha(accent, 0.08));
        painter.fillRect(QRect(0, 0, 3, height()), accent);
    }

private:
    double m_opacity = 0.0;
};

StepBlock::StepBlock(AppState& appState, UiServices services, QWidget& space, StepBlockActions actions,
                     QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(services)
    , m_space(space)
    , m_actions(std::move(actions))
    , m_frame(new Frame(this))
    , m_dimEffect(new QGraphicsOpacityEffect(m_frame))
    , m_frameLayout(new QVBoxLayout(m_frame))
    , m_content(new QWidget(m_frame))
    , m_offEffect(new QGraphicsOpacityEffect(m_content))
    , m_settingsArea(new QWidget(m_content))
    , m_settingsLayout(new QVBoxLayout(m_settingsArea)) {
    setObjectName(QStringLiteral("stepBlock"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    m_frameLayout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    m_frameLayout->addWidget(m_content);
    // A widget holds one graphics effect at a time, so dimming sits on the frame and the look of a
    // step that is off sits on the content inside it. The two multiply: a dimmed step that is off
    // shows its content at 0.3 × 0.6 = 0.18. The highlight is painted by the frame, so the off
    // effect leaves it alone. Both effects start disabled, which draws the widgets plainly.
    m_dimEffect->setOpacity(1.0);
    m_dimEffect->setEnabled(false);
    m_frame->setGraphicsEffect(m_dimEffect);
    m_offEffect->setOpacity(0.6);
    m_offEffect->setEnabled(false);
    m_content->setGraphicsEffect(m_offEffect);

    // This layout must be in place before buildHeader runs, because buildHeader adds the header to
    // it. The settings area is added afterwards and so lands below the header.
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    buildHeader(m_content);
    m_settingsArea->setObjectName(QStringLiteral("stepSettingsArea"));
    m_settingsLayout->setContentsMargins(0, 0, 0, 0);
    m_settingsLayout->setSpacing(0);
    content->addWidget(m_settingsArea);

    // The animations only produce numbers; the connections below pass each one to the setter that
    // applies it. Both therefore use the same path as an immediate change made under reduced
    // motion.
    for (QVariantAnimation* animation : {&m_dimAnimation, &m_highlightAnimation}) {
        animation->setDuration(Motion::hoverDurationMs);
        animation->setEasingCurve(Motion::hoverCurve());
    }
    connect(&m_dimAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setDimOpacity(value.toDouble()); });
    connect(&m_highlightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setHighlightOpacity(value.toDouble()); });

    // Each of these can change what refresh computes, so it recomputes everything rather than
    // tracking which part is affected. Showing commands changes only the settings area and has its
    // own slot.
    connect(&m_appState.previewState(), &PreviewState::planChanged, this, &StepBlock::refresh);
    connect(&m_appState.runState(), &RunState::frozenPlanChanged, this, &StepBlock::refresh);
    connect(&m_appState.stepFocusState(), &StepFocusState::hoveredChanged, this, &StepBlock::refresh);
    connect(&m_appState.fileQueue(), &FileQueueState::selectionChanged, this, &StepBlock::refresh);
    connect(&m_appState.settings(), &AppSettings::showsStepsColumnChanged, this, &StepBlock::refresh);
    connect(&m_appState.settings(), &AppSettings::showCommandsChanged, this, &StepBlock::updateSettingsArea);
}

StepBlock::~StepBlock() = default;

void StepBlock::buildHeader(QWidget* content) {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 10, 0, 8);
    header->setSpacing(6);

    const int captionSide = QFontMetrics(textFont(TextStyle::caption)).height();
    // The handle keeps its place whether shown or not; the content draws it and gives its tooltip.
    m_handlePixmap =
        symbolPixmap(QStringLiteral("line.3.horizontal"), toneColour(Tone::tertiary, palette()), captionSide);
    const QSize handleSize = m_handlePixmap.deviceIndependentSize().toSize();
    // The header layout owns the spacer; the pointer is kept to read its geometry later. A spacer
    // receives no events, so the block watches the content's paint and tooltip events in its
    // place.
    m_handleSpace =
        new QSpacerItem(handleSize.width(), handleSize.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addItem(m_handleSpace);
    content->installEventFilter(this);

    // Number and style are placeholders until setStep and refresh set the real ones.
    m_badge = new StepNumberBadge(1, StepNumberBadge::Style::headerUnused, content);
    header->addWidget(m_badge);

    auto* menuButton = new StepMenuButton(content);
    menuButton->setObjectName(QStringLiteral("stepMenuButton"));
    m_menuButton = menuButton;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("stepMenu"));
    m_toggleAction = m_menu->addAction(QString());
    m_toggleAction->setObjectName(QStringLiteral("stepToggle"));
    m_menu->addSeparator();
    m_moveUpAction = m_menu->addAction(tr("Move &Up"));
    m_moveUpAction->setObjectName(QStringLiteral("stepMoveUp"));
    m_moveDownAction = m_menu->addAction(tr("Move &Down"));
    m_moveDownAction->setObjectName(QStringLiteral("stepMoveDown"));
    m_menu->addSeparator();
    QAction* remove = m_menu->addAction(tr("&Remove Step"));
    remove->setObjectName(QStringLiteral("stepRemove"));
    // The handlers read m_instance when they are triggered, so they act on the step given by the
    // latest setStep, not on the one present when the menu was built.
    connect(m_toggleAction, &QAction::triggered, this,
            [this] { m_appState.pipelineState().toggleStep(m_instance.id); });
    connect(m_moveUpAction, &QAction::triggered, this, [this] { m_actions.move(-1); });
    connect(m_moveDownAction, &QAction::triggered, this, [this] { m_actions.move(+1); });
    connect(remove, &QAction::triggered, this,
            [this] { m_appState.pipelineState().removeStep(m_instance.id); });
    // popup returns at once instead of waiting for a choice, so no handler of the block stays on
    // the stack while the menu is open. The menu opens at the lower left corner of the label.
    connect(m_menuButton, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
    header->addWidget(m_menuButton);

    m_offLabel = new QLabel(tr("Off"), content);
    m_offLabel->setObjectName(QStringLiteral("stepOffLabel"));
    applyTextStyle(*m_offLabel, TextStyle::caption, Tone::secondary);
    header->addWidget(m_offLabel);

    header->addSpacing(4);
    // The stretch takes the spare width and pushes the warning and the remove button to the
    // trailing edge.
    header->addStretch(1);

    m_skipWarning = new QLabel(content);
    m_skipWarning->setObjectName(QStringLiteral("stepSkipWarning"));
    m_skipWarning->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                          toneColour(Tone::warning, palette()), captionSide));
    header->addWidget(m_skipWarning);

    m_removeButton = new QToolButton(content);
    m_removeButton->setObjectName(QStringLiteral("stepRemoveButton"));
    m_removeButton->setAutoRaise(true);
    m_removeButton->setIcon(symbolIcon(QStringLiteral("xmark"), toneColour(Tone::secondary, palette())));
    m_removeButton->setIconSize(QSize(captionSide, captionSide));
    m_removeButton->setToolTip(tr("Remove this step"));
    // The button comes and goes with the hover. Keeping its space while hidden stops the rest of
    // the header from shifting under the pointer.
    QSizePolicy removeKeepsPlace = m_removeButton->sizePolicy();
    removeKeepsPlace.setRetainSizeWhenHidden(true);
    m_removeButton->setSizePolicy(removeKeepsPlace);
    connect(m_removeButton, &QToolButton::clicked, this,
            [this] { m_appState.pipelineState().removeStep(m_instance.id); });
    header->addWidget(m_removeButton);

    // The cast relies on the constructor having given the content a QVBoxLayout.
    static_cast<QVBoxLayout*>(content->layout())->addLayout(header);
}

void StepBlock::setStep(const ActionInstance& instance, int number, bool canMoveUp, bool canMoveDown) {
    // Must be worked out before m_instance is overwritten. A missing settings view marks the first
    // call, when the settings area has to be set up even if the step's on/off state equals that of
    // the default instance.
    const bool enabledChanged = instance.isEnabled != m_instance.isEnabled || !m_settingsView;
    m_instance = instance;
    m_number = number;
    m_canMoveUp = canMoveUp;
    m_canMoveDown = canMoveDown;

    const AnyActionDefinition* definition = AnyActionDefinition::lookup(instance.definitionID);
    m_menuButton->setText(definition ? definition->displayName : tr("Unknown Step"));
    m_menuButton->setAccessibleName(m_menuButton->text());
    m_menuButton->setToolTip(definition ? definition->shortDescription
                                        : tr("This step isn't available in this version of Quorvelle."));
    m_menuButton->updateGeometry();
    m_removeButton->setAccessibleName(
        QStringLiteral("Remove %1").arg(definition ? definition->displayName : QStringLiteral("step")));
    m_toggleAction->setText(instance.isEnabled ? tr("&Turn Off") : tr("&Turn On"));
    m_moveUpAction->setEnabled(canMoveUp);
    m_moveDownAction->setEnabled(canMoveDown);
    // Whether the handle is drawn depends on the two move flags just stored, so its patch of the
    // content is repainted.
    m_content->update(m_handleSpace->geometry());
    m_offLabel->setVisible(!instance.isEnabled);
    m_offEffect->setEnabled(!instance.isEnabled);
    m_badge->setNumber(number);

    // The view needs a step to be built from, so it is created here rather than in the
    // constructor. Later calls hand it the new instance and keep the widget.
    if (!m_settingsView) {
        m_settingsView = new ActionSettingsView(m_appState, instance, m_services.webLinks, m_settingsArea);
        m_settingsLayout->addWidget(m_settingsView);
        m_settingsView->show();
    } else {
        m_settingsView->setInstance(instance);
    }
    if (m_disclosure)
        m_disclosure->setStepID(instance.id);
    if (enabledChanged)
        updateSettingsArea();
    refresh();
}

void StepBlock::updateSettingsArea() {
    const bool showCommands = m_appState.settings().showCommands();
    // Turning a step off hides the area but keeps the settings view and the disclosure inside it,
    // so turning it on again brings back the same widgets.
    m_settingsArea->setVisible(m_instance.isEnabled);
    // The 12 pixels below the last item belong to the layout while there is no disclosure, and to
    // the disclosure's own margins once it is there. Setting both would double the gap.
    m_settingsLayout->setContentsMargins(0, 0, 0, showCommands ? 0 : 12);
    if (showCommands && !m_disclosure) {
        m_disclosure = new CommandDisclosure(m_appState, m_services.clipboard, m_instance.id, m_settingsArea);
        m_disclosure->setContentsMargins(0, 6, 0, 12);
        m_settingsLayout->addWidget(m_disclosure);
        m_disclosure->show();
    } else if (!showCommands && m_disclosure) {
        // A disclosure shown again later starts collapsed.
        delete m_disclosure;
        // Cleared so that setStep doesn't reach the deleted widget and the next switch to showing
        // commands builds a new one.
        m_disclosure = nullptr;
    }
}

void StepBlock::refresh() {
    const StepFocusState& focusState = m_appState.stepFocusState();
    // Two plans are in use: the badge, dimming and highlight follow the displayed plan, which is
    // chosen from the run and preview states, while the skip warning always follows the preview.
    const ExecutionPlan& displayed = displayedPlan(m_appState.runState(), m_appState.previewState());
    const ExecutionPlan& preview = m_appState.previewState().plan();

    // Locked steps (during a run) show neither the hover bar nor the remove button.
    const bool locked = !isEnabled();
    m_hovered = !locked && focusState.hovered() == StepFocus::step(m_instance.id);
    m_removeButton->setVisible(m_hovered);

    m_badge->setVisible(m_appState.settings().showsStepsColumn());
    m_badge->setStyle(StepNumberBadge::headerStyle(StepUsage::isUsed(m_instance, displayed)));

    const std::vector<ActionSkip> skips = StepUsage::skipsForStep(m_instance.id, preview);
    const bool warns = StepUsage::showsSkipWarning(skips, preview);
    m_skipWarning->setVisible(warns);
    const QString warning =
        warns ? StepUsage::skipWarningText(static_cast<qsizetype>(skips.size())) : QString();
    m_skipWarning->setToolTip(warning);
    m_skipWarning->setAccessibleName(warning);

    const std::optional<StepFocus> focus = currentFocus(focusState, m_appState.fileQueue());
    const bool dimmed = dimsStep(m_instance, focus, displayed.files);
    const bool highlighted = !locked && highlightsStep(m_instance, focus, displayed.files);
    // A fade starts only when the target changes, so repeated refreshes don't restart it. It
    // starts from the opacity shown now: if dimming from 1.0 towards 0.3 is reversed at 0.7, the
    // block goes from 0.7 back to 1.0 without a jump.
    if (dimmed != m_dimmed) {
        m_dimmed = dimmed;
        animate(m_dimAnimation, dimOpacity(), dimmed ? 0.3 : 1.0,
                [this](double opacity) { setDimOpacity(opacity); });
    }
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        animate(m_highlightAnimation, m_highlightOpacity, highlighted ? 1.0 : 0.0,
                [this](double opacity) { setHighlightOpacity(opacity); });
    }
}

QRect StepBlock::handleRect() const {
    if (!isDraggable())
        return {};
    // The spacer's geometry is in the content's coordinates and has to be mapped to the block's.
    const QRect space = m_handleSpace->geometry();
    return QRect(m_content->mapTo(this, space.topLeft()), space.size());
}

bool StepBlock::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_content || !isDraggable())
        return QWidget::eventFilter(watched, event);
    const QRect space = m_handleSpace->geometry();
    if (event->type() == QEvent::Paint) {
        // The content paints nothing of its own: the handle is drawn before its children.
        QPainter painter(m_content);
        const QSize size = m_handlePixmap.deviceIndependentSize().toSize();
        // Moves the pixmap's rectangle so that its centre meets the centre of the space. A pixmap
        // 12 high in a space 20 high moves down by 9 - 5 = 4, leaving 4 above and 4 below.
        painter.drawPixmap(
            QRect(QPoint(0, 0), size).translated(space.center() - QRect(QPoint(), size).center()),
            m_handlePixmap);
    } else if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (space.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), tr("Drag to reorder"), m_content, space);
            // Handled here, so the content doesn't process the tooltip event again. Elsewhere on
            // the content, and for paint events, the normal handling goes on.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StepBlock::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt also sends this when a parent is enabled or disabled, so locking the list is enough to
    // drop the hover, highlight and remove button of its blocks.
    if (event->type() == QEvent::EnabledChange)
        refresh();
}

void StepBlock::animate(QVariantAnimation& animation, double from, double to,
                        const std::function<void(double)>& apply) {
    // A running animation would overwrite the new value at its next step, so it is stopped even
    // when the value is then applied directly.
    animation.stop();
    if (Motion::isReduced()) {
        apply(to);
        return;
    }
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.start();
}

void StepBlock::setDimOpacity(double opacity) {
    m_dimEffect->setOpacity(opacity);
    // An effect at full opacity would only cost an offscreen pass.
    m_dimEffect->setEnabled(opacity < 1.0);
}

void StepBlock::setHighlightOpacity(double opacity) {
    m_highlightOpacity = opacity;
    m_frame->setHighlightOpacity(opacity);
}

double StepBlock::dimOpacity() const {
    // A disabled effect draws nothing differently, so the opacity counts as full whatever value
    // the effect still holds.
    return m_dimEffect->isEnabled() ? m_dimEffect->opacity() : 1.0;
}

double StepBlock::contentOpacity() const {
    // The off effect keeps its 0.6 while the step is on; being disabled is what makes the content
    // fully opaque.
    return m_offEffect->isEnabled() ? m_offEffect->opacity() : 1.0;
}

bool StepBlock::showsSkipWarning() const {
    // isHidden reports the label's own flag. isVisible would also be false whenever the block or
    // its window isn't on screen.
    return !m_skipWarning->isHidden();
}

void StepBlock::setShowsSeparator(bool shows) {
    if (shows == m_showsSeparator)
        return;
    m_showsSeparator = shows;
    update();
}

void StepBlock::setTrailingClearance(int pixels) {
    // A field that takes the whole width still stops short of the scroll bar.
    const int trailing = std::max(clearanceGap, sideMargin - pixels);
    if (trailing != m_frameLayout->contentsMargins().right())
        m_frameLayout->setContentsMargins(sideMargin, 0, trailing, 0);
}

void StepBlock::setDragged(bool dragged) {
    if (dragged == m_dragged)
        return;
    m_dragged = dragged;
    // Raised above its siblings, so the lifted card is drawn over the blocks it passes.
    if (dragged)
        raise();
    update();
}

QPointF StepBlock::pointInSpace(const QMouseEvent& event) const {
    // Measured in the list rather than in the block: if the block moves along with the pointer,
    // its own coordinates move too and would hide the distance covered.
    return m_space.mapFromGlobal(event.globalPosition());
}

void StepBlock::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isDraggable()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = pointInSpace(*event);
    // Accepting the press makes this block the receiver of the moves and the release that follow,
    // even once the pointer has left it.
    event->accept();
}

void StepBlock::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF point = pointInSpace(*event);
    // A drag begins once the pointer has moved 4 points.
    if (!m_dragging && QLineF(m_pressPoint, point).length() < 4.0)
        return;
    m_dragging = true;
    m_actions.dragChanged(point.y(), point.y() - m_pressPoint.y());
}

void StepBlock::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The flags are cleared before the list is told, so its handler meets a block that is no
    // longer in a drag. A press that never became a drag ends without a call.
    const bool wasDragging = m_dragging;
    m_pressed = false;
    m_dragging = false;
    if (wasDragging)
        m_actions.dragEnded();
}

void StepBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dragged) {
        // A lifted card: window-coloured, a thin border and a soft shadow below.
        const QRectF card = QRectF(rect()).adjusted(4.5, 0.5, -4.5, -0.5);
        // Eight nested rounded shapes are drawn from the largest to the smallest. Their alpha
        // grows from 1 at ring 8 to 14 at ring 1, and since they overlap the shadow adds up
        // towards the card. The card is filled afterwards and covers the middle.
        for (int ring = 8; ring >= 1; --ring) {
            QPainterPath shadow;
            shadow.addRoundedRect(card.adjusted(-ring, -ring, ring, ring).translated(0, 3), 6 + ring,
                                  6 + ring);
            painter.fillPath(shadow, QColor(0, 0, 0, static_cast<int>(255 * 0.25 / 8 * (9 - ring) / 4.5)));
        }
        QPainterPath path;
        path.addRoundedRect(card, 6, 6);
        painter.fillPath(path, palette().color(QPalette::Window));
        painter.setPen(QPen(toneColour(Tone::quaternary, palette()), 1.0));
        painter.drawPath(path);
    }
    if (m_showsSeparator) {
        // Smoothing is turned off for the one-pixel line. It is inset by 12 on both sides, so a
        // block 300 wide gets a line of 276.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(12, 0, width() - 24, 1), toneColour(Tone::quaternary, palette()));
    }
}

} // namespace quorvelle::ui
