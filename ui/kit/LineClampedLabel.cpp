/*
 * Draws wrapped plain text in a limited number of lines, eliding the last when text is left over.
 * linesAt does all the line breaking: paintEvent draws its result, shownLines returns it and
 * heightForWidth counts it, so the height asked for matches what is drawn at that width. Lines are
 * worked out anew from the current text and font on each call.
 */
#include "ui/kit/LineClampedLabel.h"

#include "ui/kit/ElidedText.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

namespace quorvelle::ui {

LineClampedLabel::LineClampedLabel(int maximumLines, QWidget* parent)
    : QLabel(parent), m_maximumLines(std::max(1, maximumLines)) {
    setTextFormat(Qt::PlainText);
    // Wrapping, as far as layouts and readers of the label can tell; the lines are drawn here.
    setWordWrap(true);
}

int LineClampedLabel::lineStep() const {
    // A font whose leading is negative would otherwise cut the bottom of each line's letters.
    const QFontMetrics metrics = fontMetrics();
    return std::max(metrics.height(), metrics.lineSpacing());
}

int LineClampedLabel::textWidth(int width) const {
    const QMargins margins = contentsMargins();
    // A width of 200 with contents margins of 4 and a margin() of 2 leaves 188. The floor of 1
    // keeps the layout's line width positive.
    return std::max(1, width - margins.left() - margins.right() - 2 * margin());
}

QStringList LineClampedLabel::linesAt(int width) const {
    QString source = text();
    // QTextLayout breaks at a line separator, not at a newline; swapping one character for one
    // keeps positions unchanged.
    source.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(source, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    int end = 0;
    while (lines.size() < m_maximumLines) {
        // An invalid line means the text is used up before the limit.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        QString shown = source.mid(line.textStart(), line.textLength());
        shown.remove(QChar::LineSeparator);
        lines << shown.trimmed();
    }
    layout.endLayout();
    // Text remains, so the limit ended the loop. With two lines and "one two", "three", "four" as
    // the breaks, the last line is remade from "three four". Forced breaks become spaces here, so
    // a rest that was split only by them may fit uncut.
    if (end < source.size() && !lines.isEmpty()) {
        // The last line takes the rest of the text, shortened to fit.
        QString rest = source.mid(lastStart);
        rest.replace(QChar::LineSeparator, u' ');
        lines.back() = elidedToFit(fontMetrics(), rest.simplified(), Qt::ElideRight, width);
    }
    return lines;
}

QStringList LineClampedLabel::shownLines() const {
    return linesAt(textWidth(width()));
}

int LineClampedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // A layout makes one blank line even for empty text, so that case is counted as 0 here.
    const qsizetype lines = text().isEmpty() ? 0 : linesAt(textWidth(width)).size();
    return static_cast<int>(lines) * lineStep() + margins.top() + margins.bottom() + 2 * margin();
}

QSize LineClampedLabel::sizeHint() const {
    // Only the width comes from QLabel, whose own height would ignore the line limit.
    const int width = QLabel::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize LineClampedLabel::minimumSizeHint() const {
    // At this width practically only forced breaks split the text, giving the fewest lines it can
    // take.
    return {0, heightForWidth(QWIDGETSIZE_MAX)};
}

void LineClampedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const int step = lineStep();
    // Each line has its own rectangle, so the label's vertical alignment is dropped, and
    // TextSingleLine prevents a second round of breaking.
    const int flags = int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine;
    int top = room.top();
    for (const QString& line : linesAt(room.width())) {
        style()->drawItemText(&painter, QRect(room.left(), top, room.width(), step), flags, palette(),
                              isEnabled(), line, foregroundRole());
        top += step;
    }
}

} // namespace quorvelle::ui
