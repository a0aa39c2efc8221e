#include "ui/workbench/StyledTextLabel.h"

#include "ui/kit/ElidedText.h"

#include <QFontMetrics>
#include <QPainter>

namespace quorvelle::ui {
namespace {

QFont fontFor(const TextRun& run) {
    return textFont(TextStyle::body, run.weight);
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
    int x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() + 1 - std::min(styledTextWidth(text), rect.width());
    for (const TextRun& run : text) {
        const QFont font = fontFor(run);
        const QFontMetrics metrics(font);
        const int room = rect.right() + 1 - x;
        if (room <= 0)
            break;
        const QString shown = elidedToFit(metrics, run.text, Qt::ElideRight, room);
        painter.setFont(font);
        painter.setPen(toneColour(run.tone, palette, surface));
        painter.drawText(QRect(x, rect.top(), room, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += metrics.horizontalAdvance(shown);
    }
}

StyledTextLabel::StyledTextLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StyledTextLabel::setText(StyledText text, StyledText shorter) {
    if (text == m_text && shorter == m_shorter)
        return;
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

} // namespace quorvelle::ui
