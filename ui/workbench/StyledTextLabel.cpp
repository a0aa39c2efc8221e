#include "ui/workbench/StyledTextLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace quorvelle::ui {
namespace {

QFont fontFor(const TextRun& run) {
    QFont font = textFont(TextStyle::body, run.weight);
    font.setUnderline(!run.link.isEmpty());
    return font;
}

// Where each run is drawn, as drawStyledText draws them; `shownWhole` false for the run cut short, the
// last one laid out.
struct PlacedRun {
    const TextRun* run;
    int left;
    int width;
    bool shownWhole;
};

// The run cut to the width, ending in an ellipsis: the ellipsis alone where no character fits beside it.
QString elided(const TextRun& run, int width) {
    const QFontMetrics metrics(fontFor(run));
    QString cut = metrics.elidedText(run.text, Qt::ElideRight, width);
    // A run that fits but leaves no room for the ellipsis after it gives up its end to it.
    if (cut == run.text)
        cut = metrics.elidedText(run.text, Qt::ElideRight, metrics.horizontalAdvance(run.text) - 1);
    return cut.isEmpty() ? QString(QChar(0x2026)) : cut;
}

std::vector<PlacedRun> placedRuns(const StyledText& text, const QRect& rect, Qt::Alignment alignment) {
    std::vector<PlacedRun> placed;
    const int fullWidth = styledTextWidth(text);
    // A line cut short ends in an ellipsis wherever the cut falls, also between two runs.
    const bool cut = fullWidth > rect.width();
    int x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() + 1 - std::min(fullWidth, rect.width());
    // The widest ellipsis of the runs' fonts, and a point for shaping.
    int ellipsis = 0;
    for (const TextRun& run : text)
        ellipsis = std::max(ellipsis, QFontMetrics(fontFor(run)).horizontalAdvance(QChar(0x2026)) + 1);
    for (const TextRun& run : text) {
        const QFontMetrics metrics(fontFor(run));
        const int room = rect.right() + 1 - x;
        if (room <= 0)
            break;
        const int width = metrics.horizontalAdvance(run.text);
        // Shown whole only with room left for the ellipsis that may have to follow it.
        const bool shownWhole = !cut || width + ellipsis <= room;
        placed.push_back({&run, x, shownWhole ? width : room, shownWhole});
        if (!shownWhole)
            break;
        x += width;
    }
    return placed;
}

} // namespace

int styledTextWidth(const StyledText& text) {
    int width = 0;
    for (const TextRun& run : text)
        width += QFontMetrics(fontFor(run)).horizontalAdvance(run.text);
    return width;
}

void drawStyledText(QPainter& painter, const StyledText& text, const QRect& rect, const QPalette& palette,
                    Qt::Alignment alignment, Surface surface) {
    for (const PlacedRun& placed : placedRuns(text, rect, alignment)) {
        const TextRun& run = *placed.run;
        const QFont font = fontFor(run);
        const QString shown = placed.shownWhole ? run.text : elided(run, placed.width);
        painter.setFont(font);
        painter.setPen(run.link.isEmpty() ? toneColour(run.tone, palette, surface)
                                          : readableLinkColour(palette));
        painter.drawText(QRect(placed.left, rect.top(), rect.right() + 1 - placed.left, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

StyledText shownRuns(const StyledText& text, int width) {
    StyledText shown;
    for (const PlacedRun& placed : placedRuns(text, QRect(0, 0, width, 1), Qt::AlignLeft)) {
        TextRun run = *placed.run;
        if (!placed.shownWhole)
            run.text = elided(run, placed.width);
        shown.push_back(std::move(run));
    }
    return shown;
}

std::optional<QString> linkAt(const StyledText& text, const QRect& rect, QPoint point,
                              Qt::Alignment alignment) {
    if (!rect.contains(point))
        return std::nullopt;
    for (const PlacedRun& placed : placedRuns(text, rect, alignment))
        if (!placed.run->link.isEmpty() && point.x() >= placed.left && point.x() < placed.left + placed.width)
            return placed.run->link;
    return std::nullopt;
}

StyledTextLabel::StyledTextLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StyledTextLabel::setText(StyledText text, StyledText shorter) {
    if (text == m_text && shorter == m_shorter)
        return;
    // Only a label with links follows the pointer, to show that they can be clicked.
    const auto linked = [](const StyledText& runs) {
        return std::ranges::any_of(runs, [](const TextRun& run) { return !run.link.isEmpty(); });
    };
    setMouseTracking(linked(text) || linked(shorter));
    m_text = std::move(text);
    m_shorter = std::move(shorter);
    setAccessibleName(plainText());
    updateGeometry();
    update();
}

QSize StyledTextLabel::sizeHint() const {
    return {styledTextWidth(m_text), QFontMetrics(textFont(TextStyle::body)).height()};
}

QSize StyledTextLabel::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

const StyledText& StyledTextLabel::shownText() const {
    return m_shorter.empty() || styledTextWidth(m_text) <= width() ? m_text : m_shorter;
}

void StyledTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawStyledText(painter, shownText(), rect(), palette());
}

void StyledTextLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_opener &&
        linkAt(shownText(), rect(), event->position().toPoint())) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void StyledTextLabel::mouseMoveEvent(QMouseEvent* event) {
    if (linkAt(shownText(), rect(), event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void StyledTextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_opener)
        if (const auto link = linkAt(shownText(), rect(), event->position().toPoint())) {
            m_opener(*link);
            event->accept();
            return;
        }
    QWidget::mouseReleaseEvent(event);
}

void StyledTextLabel::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

} // namespace quorvelle::ui
