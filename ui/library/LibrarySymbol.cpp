#include "ui/library/LibrarySymbol.h"

#include "ui/kit/Icons.h"
#include "ui/library/LibraryModel.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorvelle::ui {

QColor libraryFamilyColour(StepFamily family) {
    switch (family) {
    case StepFamily::images:
        return QColor(0x00, 0x7a, 0xff);
    case StepFamily::pdf:
        return QColor(0xff, 0x95, 0x00);
    case StepFamily::video:
        return QColor(0xaf, 0x52, 0xde);
    case StepFamily::audio:
        return QColor(0xff, 0x2d, 0x55);
    case StepFamily::anyFile:
        break;
    }
    return QColor(0x8e, 0x8e, 0x93);
}

LibrarySymbol::LibrarySymbol(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LibrarySymbol::setEntry(const LibraryEntry& entry) {
    m_symbolName = entry.symbolName();
    m_family = entry.family();
    update();
}

void LibrarySymbol::setOnAccent(bool onAccent) {
    if (onAccent == m_onAccent)
        return;
    m_onAccent = onAccent;
    update();
}

void LibrarySymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor family = libraryFamilyColour(m_family);
    QColor fill = m_onAccent ? QColor(Qt::white) : family;
    fill.setAlphaF(m_onAccent ? 0.20 : 0.13);
    const qreal radius = 0.24 * m_size;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(tile, fill);

    const int side = static_cast<int>(std::lround(0.46 * m_size));
    const QRect symbol((m_size - side) / 2, (m_size - side) / 2, side, side);
    symbolIcon(m_symbolName, m_onAccent ? QColor(Qt::white) : family).paint(&painter, symbol);
}

} // namespace quorvelle::ui
