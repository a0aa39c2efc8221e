/*
 * Paints the two pictures on either side of the divider and turns pointer and key input into a new
 * split, pan or zoom on the ComparePreview. The input handlers do not repaint: the preview's
 * change signals do, and paintEvent then works out a fresh geometry from the stored values. A drag
 * runs from press through moves to release; the press freezes the geometry and position that later
 * moves are measured against. Pixmaps are refreshed only when the preview reports a new image.
 */
#include "ui/compare/CompareCanvas.h"

#include "state/compare/ComparePreview.h"
#include "ui/compare/CompareAccessibility.h"
#include "ui/kit/FocusChain.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>
#include <array>

namespace quorvelle::ui {
namespace {

const QColor background = QColor::fromRgbF(0.11, 0.11, 0.11);
// The secondary label colour of the light appearance: the handle is white in either appearance.
const QColor handleSymbolColour = QColor::fromRgbF(0, 0, 0, 0.5);
constexpr int handleSymbolSide = 12;
constexpr double dragThreshold = 1;

QString handleToolTip() {
    return QStringLiteral("Drag to compare");
}

// A soft shadow drawn as a few growing, fading copies of the shape.
void drawShadow(QPainter& painter, const QPainterPath& shape, double radius, double opacity) {
    constexpr int rings = 3;
    painter.save();
    painter.setPen(Qt::NoPen);
    // The widest copy goes first. A stroke of width 2 * grow reaches grow beyond the outline, so a
    // radius of 1.5 gives copies reaching 1.5, 1 and 0.5. Each has a third of the opacity and they
    // overlap near the shape: 0.35 builds up to about 0.31 there and fades to about 0.12 at the
    // rim.
    for (int ring = rings; ring >= 1; --ring) {
        const double grow = radius * ring / rings;
        QPainterPathStroker stroker;
        stroker.setWidth(2 * grow);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, opacity / rings));
        painter.drawPath(stroker.createStroke(shape).united(shape));
    }
    painter.restore();
}

// The zoom levels' segmented control, on a frosted rounded ground.
class ZoomControl final : public QWidget {
public:
    explicit ZoomControl(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor ground = palette().color(QPalette::Window);
        ground.setAlphaF(0.85);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

// One button of the zoom control. The zoom value doubles as the button's id in the group, which is
// how a click is turned back into a CompareZoom.
struct ZoomSegment {
    CompareZoom zoom;
    const char* objectName;
    const char* title;
};
constexpr std::array zoomSegments{ZoomSegment{CompareZoom::fit, "zoomFit", "Fit"},
                                  ZoomSegment{CompareZoom::actual, "zoomActual", "100%"},
                                  ZoomSegment{CompareZoom::doubled, "zoomDouble", "200%"}};

QLabel* makeCornerLabel(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textFont(TextStyle::caption, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 50%); "
                                        "border-radius: 5px; padding: 2px 7px; }"));
    // A press on a label goes through to the canvas, so a drag can start there too.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->adjustSize();
    return label;
}

} // namespace

CompareCanvas::CompareCanvas(ComparePreview& preview, QWidget* parent)
    : QWidget(parent)
    , m_preview(preview)
    , m_originalLabel(makeCornerLabel(QStringLiteral("Original"), QStringLiteral("originalLabel"), this))
    , m_resultLabel(makeCornerLabel(QStringLiteral("Result"), QStringLiteral("resultLabel"), this))
    , m_zoomControl(new ZoomControl(this))
    , m_zoomButtons(new QButtonGroup(this)) {
    // Has to come before anything can ask for this canvas's accessible interface.
    installCompareAccessibility();
    setObjectName(QStringLiteral("compareCanvas"));
    setAccessibleName(accessibleLabel);
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering over the handle.
    setMouseTracking(true);
    // The divider takes the keyboard by Tab; the window keeps the arrows for the files otherwise.
    setFocusPolicy(Qt::TabFocus);
    // Qt no longer clears the widget before painting, so paintEvent must fill the whole rectangle
    // or old pixels stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_zoomControl->setObjectName(QStringLiteral("zoomControl"));
    m_zoomControl->setAccessibleName(QStringLiteral("Zoom"));
    m_zoomControl->setToolTip(QStringLiteral("Zoom: Fit, or one result pixel per point, or two"));
    auto* segments = new QHBoxLayout(m_zoomControl);
    segments->setContentsMargins(5, 5, 5, 5);
    segments->setSpacing(0);
    m_zoomButtons->setExclusive(true);
    for (const ZoomSegment& segment : zoomSegments) {
        auto* button = new QToolButton(m_zoomControl);
        button->setObjectName(QLatin1String(segment.objectName));
        button->setText(QString::fromUtf8(segment.title));
        button->setCheckable(true);
        button->setAutoRaise(true);
        // Tab reaches the zoom choices; a click leaves the keys where they were.
        button->setFocusPolicy(Qt::TabFocus);
        applyControlSize(*button, ControlSize::small);
        m_zoomButtons->addButton(button, int(segment.zoom));
        segments->addWidget(button);
    }
    // idClicked comes from a user's click and not from setChecked, so showZoom can check a button
    // without setting the zoom again.
    connect(m_zoomButtons, &QButtonGroup::idClicked, this,
            [this](int id) { m_preview.setZoom(CompareZoom(id)); });

    // Converts on change rather than on each repaint. A null image becomes a null pixmap, which
    // paintEvent skips.
    auto refreshImage = [this](QPixmap& pixmap, const QImage& image) {
        pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
        update();
    };
    connect(&m_preview, &ComparePreview::originalChanged, this,
            [this, refreshImage] { refreshImage(m_original, m_preview.original()); });
    connect(&m_preview, &ComparePreview::resultChanged, this,
            [this, refreshImage] { refreshImage(m_result, m_preview.result()); });
    // The signals report later changes only, so images already present are fetched here.
    refreshImage(m_original, m_preview.original());
    refreshImage(m_result, m_preview.result());

    connect(&m_preview, &ComparePreview::zoomChanged, this, [this] {
        // Another zoom level starts centred.
        m_preview.setPan({0, 0});
        showZoom();
        update();
    });
    // A split set by drag, key or assistive technology comes back through this signal, which is
    // why the handlers neither repaint nor announce it themselves.
    connect(&m_preview, &ComparePreview::splitChanged, this, [this] {
        update();
        notifyCompareCanvasValue(*this);
    });
    connect(&m_preview, &ComparePreview::panChanged, this, qOverload<>(&QWidget::update));
    showZoom();
}

// Computed anew on each call, so callers see a split or pan that was set a moment ago. Sizes come
// from the preview's images, not from the pixmaps.
CompareCanvasGeometry CompareCanvas::geometry() const {
    return CompareCanvasGeometry::of(QSizeF(size()), m_preview.original().size(), m_preview.result().size(),
                                     m_preview.zoom(), m_preview.split(), m_preview.pan());
}

// The press position and drag geometry may stay stale: they are read only in states that a new
// press leads to. If the button is still held, further moves change nothing until the next press.
void CompareCanvas::forgetDrag() {
    m_panStart.reset();
    m_drag = Drag::none;
}

void CompareCanvas::showZoom() {
    // button() returns null for an id that no segment has. The group is exclusive, so checking one
    // button unchecks the previous one.
    if (QAbstractButton* button = m_zoomButtons->button(int(m_preview.zoom())))
        button->setChecked(true);
}

// Corner positions depend on the canvas size and the overlay's own size, not on zoom, split or
// pan, so a resize is the only occasion to run this.
void CompareCanvas::placeOverlays() {
    const CompareCanvasGeometry layout = geometry();
    m_originalLabel->setGeometry(
        layout.cornerRect(m_originalLabel->sizeHint(), Qt::TopLeftCorner, CompareCanvasGeometry::labelInset)
            .toRect());
    m_resultLabel->setGeometry(
        layout.cornerRect(m_resultLabel->sizeHint(), Qt::TopRightCorner, CompareCanvasGeometry::labelInset)
            .toRect());
    m_zoomControl->setGeometry(layout
                                   .cornerRect(m_zoomControl->sizeHint(), Qt::BottomRightCorner,
                                               CompareCanvasGeometry::zoomControlInset)
                                   .toRect());
}

void CompareCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

void CompareCanvas::paintEvent(QPaintEvent*) {
    const CompareCanvasGeometry layout = geometry();
    QPainter painter(this);
    painter.fillRect(rect(), background);

    // Fit shows the whole picture smoothly; at 100 % and 200 % each pixel keeps its hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_preview.zoom() == CompareZoom::fit);
    // Each half on the background alone: a result with transparent pixels must not show the original
    // through them.
    if (!m_original.isNull() && !layout.originalSize.isEmpty() && !layout.originalMask().isEmpty()) {
        painter.save();
        painter.setClipRect(layout.originalMask());
        // The whole pixmap is scaled to its full rectangle and the clip cuts it at the divider, so
        // moving the divider uncovers the picture without shifting it.
        painter.drawPixmap(layout.originalRect(), m_original, QRectF(m_original.rect()));
        painter.restore();
    }
    if (!m_result.isNull() && !layout.resultSize.isEmpty() && !layout.resultMask().isEmpty()) {
        painter.save();
        painter.setClipRect(layout.resultMask());
        painter.drawPixmap(layout.resultRect(), m_result, QRectF(m_result.rect()));
        painter.restore();
    }

    // The divider and handle come after the pictures and outside their clips, so they lie over
    // both halves.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath line;
    line.addRect(layout.dividerRect());
    drawShadow(painter, line, 1.5, 0.35);
    painter.fillPath(line, Qt::white);

    const QRectF handle = layout.handleRect();
    QPainterPath circle;
    circle.addEllipse(handle);
    drawShadow(painter, circle.translated(0, 1), 2, 0.35);
    painter.fillPath(circle, Qt::white);
    const QPixmap symbol = symbolIcon(QStringLiteral("chevron.left.chevron.right"), handleSymbolColour)
                               .pixmap(handleSymbolSide, handleSymbolSide);
    // The pixmap's size is in device pixels, while centring needs points: 24 pixels at a ratio of
    // 2 are 12 points.
    const QSizeF symbolSize = QSizeF(symbol.size()) / symbol.devicePixelRatio();
    painter.drawPixmap(
        QRectF(handle.center() - QPointF(symbolSize.width() / 2, symbolSize.height() / 2), symbolSize)
            .topLeft(),
        symbol);
    // With the keyboard, the divider's handle shows a ring.
    if (hasFocus())
        drawFocusRing(painter, *this, handle.adjusted(-3, -3, 3, 3), handle.width() / 2 + 3);
}

void CompareCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Kept for the whole drag, so whether the picture pans, where it starts and how far it may go
    // are judged by what was on screen at the press.
    m_dragGeometry = geometry();
    m_pressPosition = event->position();
    if (m_dragGeometry.isOnHandle(m_pressPosition)) {
        // The handle moves the divider from the first touch.
        m_drag = Drag::handle;
        // The divider centres on the pointer: in a canvas 400 wide with the handle at 200, a press
        // at 206 sets the split to 0.515.
        m_preview.setSplit(splitAt(m_pressPosition.x(), width()));
    } else {
        // Nothing moves yet. The first real movement decides between panning and moving the
        // divider.
        m_drag = Drag::pressed;
    }
    updateCursor(m_pressPosition);
    event->accept();
}

void CompareCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF position = event->position();
    if (m_drag == Drag::pressed) {
        const QPointF moved = position - m_pressPosition;
        // The larger axis counts: a move of (0.6, 0.7) still waits, while (0, 1) starts the drag.
        if (std::max(std::abs(moved.x()), std::abs(moved.y())) < dragThreshold)
            return;
        if (m_dragGeometry.pannable) {
            // From where the picture is drawn, so a stale stored offset does not make it jump.
            m_drag = Drag::pan;
            m_panStart = m_dragGeometry.offset;
        } else {
            m_drag = Drag::divider;
        }
    }
    // The move that ends the waiting state is applied at once, including the distance covered
    // while waiting.
    switch (m_drag) {
    case Drag::handle:
    case Drag::divider:
        // The split follows the pointer's place, not the distance moved, so a drag begun on the
        // picture brings the divider to the pointer.
        m_preview.setSplit(splitAt(position.x(), width()));
        break;
    case Drag::pan:
        // m_panStart is set together with Drag::pan and cleared with it, so it holds a value here.
        // The whole distance since the press is added each time, so overshoot does not pile up:
        // from 0 with a limit of 30, a drag of 50 gives 30, and coming back to 20 gives 20.
        m_preview.setPan(pannedBy(*m_panStart, position - m_pressPosition, m_dragGeometry.panLimit));
        break;
    case Drag::none:
    case Drag::pressed:
        break;
    }
    updateCursor(position);
}

void CompareCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_drag = Drag::none;
    m_panStart.reset();
    updateCursor(event->position());
}

// A drag under way decides the cursor before the hover position does, so it holds even when the
// pointer leaves the handle. The geometry is the current one, since the split may just have
// changed.
void CompareCanvas::updateCursor(QPointF position) {
    // The handle's tooltip goes once the pointer leaves the handle.
    if (!geometry().isOnHandle(position) && QToolTip::isVisible() && QToolTip::text() == handleToolTip())
        QToolTip::hideText();
    if (m_drag == Drag::handle || m_drag == Drag::divider)
        setCursor(Qt::SplitHCursor);
    else if (m_drag == Drag::pan)
        setCursor(Qt::ClosedHandCursor);
    else if (geometry().isOnHandle(position))
        setCursor(Qt::SplitHCursor);
    else if (geometry().pannable)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

bool CompareCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Only the handle has a tooltip.
        if (geometry().isOnHandle(help->pos()))
            QToolTip::showText(help->globalPos(), handleToolTip(), this);
        else
            QToolTip::hideText();
        // Handled off the handle as well, so QWidget's own tooltip handling does not run.
        return true;
    }
    return QWidget::event(event);
}

void CompareCanvas::keyPressEvent(QKeyEvent* event) {
    // The base class ignores the key, so shortcuts go on to the parent. Shift is not in the list
    // and the arrows work with it.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const double split = m_preview.split();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // Rounding lands on whole tenths and keeps repeated steps from drifting: from 0.34, Left
        // gives round(2.4) / 10 = 0.2 and Right gives round(4.4) / 10 = 0.4. At 0, Left computes
        // -0.1 and the clamp holds it at 0.
        m_preview.setSplit(std::clamp(std::round(split * 10 - 1) / 10, 0.0, 1.0));
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        m_preview.setSplit(std::clamp(std::round(split * 10 + 1) / 10, 0.0, 1.0));
        break;
    case Qt::Key_Home:
        m_preview.setSplit(0.0);
        break;
    case Qt::Key_End:
        m_preview.setSplit(1.0);
        break;
    default:
        QWidget::keyPressEvent(event);
        // Leaves before accept(), so keys not used here stay available to the window.
        return;
    }
    event->accept();
}

} // namespace quorvelle::ui
