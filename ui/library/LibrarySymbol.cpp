/*
 * Picks the colours of Library entries and paints an entry's symbol on its rounded tile. The
 * setters store the entry's name and family and the accent state, and paintEvent derives
 * everything else from these and the current palette, so a palette change needs no stored colours
 * refreshed.
 */
#include "ui/library/LibrarySymbol.h"

#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"
#include "ui/library/LibraryModel.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorvelle::ui {

namespace {

constexpr qreal tileAlpha = 0.13;
constexpr qreal accentTileAlpha = 0.20;

} // namespace

QColor libraryFamilyColour(StepFamily family, const QPalette& palette) {
    const bool dark = isDark(palette);
    switch (family) {
    case StepFamily::images:
        return dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
    case StepFamily::pdf:
        return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xff, 0x95, 0x00);
    case StepFamily::video:
        return dark ? QColor(0xbf, 0x5a, 0xf2) : QColor(0xaf, 0x52, 0xde);
    case StepFamily::audio:
        return dark ? QColor(0xff, 0x37, 0x5f) : QColor(0xff, 0x2d, 0x55);
    case StepFamily::anyFile:
        break;
    }
    // Reached by anyFile, which breaks out of the switch, and by a value that matches no case.
    return dark ? QColor(0x98, 0x98, 0x9d) : QColor(0x8e, 0x8e, 0x93);
}

QColor librarySymbolColour(StepFamily family, const QPalette& palette) {
    const QColor colour = libraryFamilyColour(family, palette);
    // The tile is translucent, so what lies behind the symbol depends on the window background.
    // The tint is blended over each possible one, and the symbol colour is chosen against all the
    // results.
    std::vector<QColor> tiles;
    for (const QColor& background : surfaceBackgrounds(palette, Surface::window))
        tiles.push_back(composited(withAlpha(colour, tileAlpha), background));
    return readableColour(colour, tiles, symbolContrast);
}

LibrarySymbol::LibrarySymbol(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
    // Clicks pass through to the widget underneath, so pressing the symbol counts as pressing the
    // row.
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
    const QPalette& shown = palette();
    const QColor fill = m_onAccent ? withAlpha(Qt::white, accentTileAlpha)
                                   : withAlpha(libraryFamilyColour(m_family, shown), tileAlpha);
    const qreal radius = 0.24 * m_size;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(tile, fill);

    // For a size of 30, 0.46 gives 13.8, rounded to 14, and the offset is (30 - 14) / 2 = 8 on
    // both axes.
    const int side = static_cast<int>(std::lround(0.46 * m_size));
    const QRect symbol((m_size - side) / 2, (m_size - side) / 2, side, side);
    // On the accent, contrast is measured against the faint white fill blended over the highlight,
    // since the fill alone is translucent.
    const QColor colour =
        m_onAccent
            ? readableColour(Qt::white, {composited(fill, shown.color(QPalette::Highlight))}, symbolContrast)
            : librarySymbolColour(m_family, shown);
    symbolIcon(m_symbolName, colour).paint(&painter, symbol);
}

} // namespace quorvelle::ui
