#pragma once

#include "core/steps/StepFamily.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace quorvelle::ui {

struct LibraryEntry;

// The family colour of Library tiles: images blue, PDF orange, video purple, audio pink, any file gray, in
// its light or dark variant for the palette.
QColor libraryFamilyColour(StepFamily family, const QPalette& palette);
// The colour the family's symbol is drawn in: the family colour, darkened or lightened until the symbol
// stands out from its tile on the palette's backgrounds.
QColor librarySymbolColour(StepFamily family, const QPalette& palette);

// An entry's symbol on a rounded tile of its family's colour, or white on a faint white tile when the
// row behind it is selected. Hidden from accessibility: the row names the entry.
class LibrarySymbol final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibrarySymbol)

public:
    explicit LibrarySymbol(int size, QWidget* parent = nullptr);

    void setEntry(const LibraryEntry& entry);
    void setOnAccent(bool onAccent);

    QString symbolName() const { return m_symbolName; }
    StepFamily family() const { return m_family; }
    bool isOnAccent() const { return m_onAccent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QString m_symbolName;
    StepFamily m_family = StepFamily::anyFile;
    bool m_onAccent = false;
};

} // namespace quorvelle::ui
