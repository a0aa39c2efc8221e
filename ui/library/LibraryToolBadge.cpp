/*
 * Shows a tool status as a short text with an optional symbol, in a filled capsule for some kinds
 * and plain for the others. The setters store the status or accent state and call restyle, which
 * rebuilds text, colours, margins and symbol together; paintEvent adds only the capsule's fill.
 * Both ask isCapsule, so the margins and the fill agree.
 */
#include "ui/library/LibraryToolBadge.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace quorvelle::ui {
namespace {

QColor white(qreal alpha) {
    QColor colour(Qt::white);
    colour.setAlphaF(alpha);
    return colour;
}

void setForeground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

} // namespace

LibraryToolBadge::LibraryToolBadge(QWidget* parent)
    : QWidget(parent), m_text(new QLabel(this)), m_symbol(new QLabel(this)) {
    setObjectName(QStringLiteral("libraryToolBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text->setObjectName(QStringLiteral("libraryToolBadgeText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(textFont(TextStyle::caption));
    m_symbol->setFixedSize(11, 11);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(m_text);
    layout->addWidget(m_symbol);
    // Comes last because restyle uses the layout and both labels.
    restyle();
}

void LibraryToolBadge::setStatus(const LibraryToolStatus& status) {
    // An equal status is skipped only when some text is already showing; with an empty label the
    // badge is restyled anyway.
    if (status == m_status && !m_text->text().isEmpty())
        return;
    m_status = status;
    restyle();
}

void LibraryToolBadge::setOnAccent(bool onAccent) {
    if (onAccent == m_onAccent)
        return;
    m_onAccent = onAccent;
    restyle();
}

QString LibraryToolBadge::text() const {
    return m_text->text();
}

QString LibraryToolBadge::symbolName() const {
    return m_symbolName;
}

// These kinds get the fill, the inner margins and a leading symbol; any other kind is plain text,
// with a check only when ready and confirmed.
bool LibraryToolBadge::isCapsule() const {
    return m_status.kind == LibraryToolStatus::Kind::installs ||
           m_status.kind == LibraryToolStatus::Kind::needsHomebrew ||
           m_status.kind == LibraryToolStatus::Kind::needsSystemTools;
}

void LibraryToolBadge::restyle() {
    using Kind = LibraryToolStatus::Kind;
    m_text->setText(m_status.label());
    const QColor secondary = toneColour(Tone::secondary, palette());
    QString symbol;
    // Stays unset when no symbol is chosen, and is then not used, because the pixmap below is left
    // empty.
    QColor symbolColour;
    if (isCapsule()) {
        symbol = m_status.kind == Kind::installs ? QStringLiteral("arrow.down.circle")
                                                 : QStringLiteral("exclamationmark.circle");
        symbolColour = m_onAccent ? QColor(Qt::white) : secondary;
        setForeground(*m_text, symbolColour);
        layout()->setContentsMargins(7, 2, 7, 2);
    } else {
        if (m_status.kind == Kind::ready && m_status.confirmed) {
            symbol = QStringLiteral("checkmark");
            symbolColour = m_onAccent ? QColor(Qt::white) : toneColour(Tone::completed, palette());
        }
        setForeground(*m_text, m_onAccent ? white(0.85) : secondary);
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    // The capsule's symbol leads its text; the check follows the names.
    auto* row = static_cast<QHBoxLayout*>(layout());
    // With the symbol taken out, the text is the row's only item, so index 0 puts the symbol
    // before it and index 1 after it. Inserting without removing first would count the symbol's
    // old position too.
    row->removeWidget(m_symbol);
    row->insertWidget(isCapsule() ? 0 : 1, m_symbol);
    m_symbolName = symbol;
    // A hidden widget takes no room in the layout, so a badge without a symbol is only as wide as
    // its text and margins.
    m_symbol->setVisible(!symbol.isEmpty());
    m_symbol->setPixmap(symbol.isEmpty() ? QPixmap() : symbolIcon(symbol, symbolColour).pixmap(11, 11));
    updateGeometry();
    update();
}

void LibraryToolBadge::paintEvent(QPaintEvent*) {
    if (!isCapsule())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF area(rect());
    // A radius of half the height turns the ends into half circles: a badge 20 high gets a radius
    // of 10.
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, m_onAccent ? white(0.20) : toneColour(Tone::quaternary, palette()));
}

} // namespace quorvelle::ui
