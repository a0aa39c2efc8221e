#pragma once

#include "ui/kit/Style.h"

#include <QLabel>

namespace quorvelle::ui {

// A symbol drawn in a tone, as a label; it keeps its name and tone so it can be redrawn (and read back).
class SymbolLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SymbolLabel)

public:
    explicit SymbolLabel(int side, QWidget* parent = nullptr);

    void setSymbol(const QString& symbolName, Tone tone);
    QString symbolName() const { return m_symbolName; }
    Tone tone() const { return m_tone; }

private:
    int m_side;
    QString m_symbolName;
    Tone m_tone = Tone::primary;
};

} // namespace quorvelle::ui
