/*
 * Draws a named icon in a tone's colour into a fixed square label.
 */
#include "ui/kit/SymbolLabel.h"

#include "ui/kit/Icons.h"

namespace quorvelle::ui {

SymbolLabel::SymbolLabel(int side, QWidget* parent) : QLabel(parent), m_side(side) {
    setFixedSize(side, side);
}

void SymbolLabel::setSymbol(const QString& symbolName, Tone tone) {
    // The null check lets the first call draw even if its arguments equal the initial values.
    if (symbolName == m_symbolName && tone == m_tone && !pixmap().isNull())
        return;
    m_symbolName = symbolName;
    m_tone = tone;
    setPixmap(symbolIcon(symbolName, toneColour(tone, palette())).pixmap(m_side, m_side));
}

} // namespace quorvelle::ui
