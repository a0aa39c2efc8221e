#pragma once

#include "core/steps/StepFamily.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace quorvelle::ui {

struct LibraryEntry;

// The family colour of Library tiles: images blue, PDF orange, video purple, audio pink, any file gray.
QColor libraryFamilyColour(StepFamily family);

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
