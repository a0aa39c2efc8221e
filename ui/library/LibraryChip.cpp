/*
 * Draws one selectable chip by hand on top of QAbstractButton, which supplies the clicks, the
 * focus and the checked state. The filter and count are fixed at construction; setSelected()
 * changes m_selected, which paintEvent() reads for the fill and the title's weight. sizeHint() and
 * paintEvent() use the same insets, 8 at each side and 4 between title and count, so they must
 * change together.
 */
#include "ui/library/LibraryChip.h"

#include "core/text/LocaleNumbers.h"
#include "ui/kit/ElidedText.h"
#include "ui/kit/FocusChain.h"
#include "ui/kit/Style.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvelle::ui {

LibraryChip::LibraryChip(LibraryFilter filter, qsizetype count, QWidget* parent)
    : QAbstractButton(parent), m_filter(filter), m_count(count) {
    setObjectName(QStringLiteral("libraryChip"));
    setText(m_filter.title());
    setFocusPolicy(Qt::TabFocus); // Tab reaches it; a click leaves the keys with the search field
    setCheckable(true);          // checked is the selected state that assistive tools read
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The painted count is not part of the button's text, so the spoken name adds it: "Images,
    // 12".
    setAccessibleName(QStringLiteral("%1, %2").arg(m_filter.title()).arg(m_count));
}

void LibraryChip::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    setChecked(selected);
    update();
}

QSize LibraryChip::sizeHint() const {
    // Measured in the selected weight, so selecting a chip asks for no other width. A title of 60
    // and a count of 14 give 8 + 60 + 4 + 14 + 8 = 94.
    const QFontMetrics title(textFont(TextStyle::body, QFont::Medium));
    const QFontMetrics count(textFont(TextStyle::caption));
    return {8 + title.horizontalAdvance(text()) + 4 + count.horizontalAdvance(countText(m_count)) + 8, 24};
}

void LibraryChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(background, toneColour(Tone::quaternary, palette()));
    }
    const QRect inner = rect().adjusted(8, 0, -8, 0);
    QFont countFont = textFont(TextStyle::caption);
    countFont.setStyleHint(QFont::Monospace);
    painter.setFont(countFont);
    painter.setPen(toneColour(Tone::tertiary, palette()));
    const QString number = countText(m_count);
    painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, number);
    // Measured while the count's font is still set. The title gets what is left: in a chip 120
    // wide, 104 inside the insets, a count of 14 leaves 86.
    const int countWidth = painter.fontMetrics().horizontalAdvance(number);
    painter.setFont(textFont(TextStyle::body, m_selected ? QFont::Medium : QFont::Normal));
    painter.setPen(toneColour(Tone::primary, palette()));
    const QRect titleArea = inner.adjusted(0, 0, -(countWidth + 4), 0);
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter,
                     elidedToFit(painter.fontMetrics(), text(), Qt::ElideRight, titleArea.width()));
    if (hasFocus())
        drawFocusRing(painter, *this, rect(), 6);
}

} // namespace quorvelle::ui
