#pragma once

#include "ui/library/LibraryModel.h"
#include "ui/library/LibraryToolStatus.h"

#include <QWidget>

class QLabel;

namespace quorvelle::ui {

class LibrarySymbol;
class OneLineLabel;
class LibraryToolBadge;

// One entry of the Library's list: its tile, name and one-line description, and at the end either
// "In your steps" or what it needs of the tools. Selected, it stands on the accent colour in white.
// A click selects it, a double click activates it; the list decides what both mean.
class LibraryRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryRow)

public:
    LibraryRow(LibraryEntry entry, const LibraryToolStatus& status, bool isAdded, QWidget* parent = nullptr);

    const LibraryEntry& entry() const { return m_entry; }
    bool isSelected() const { return m_isSelected; }
    bool isAdded() const { return m_isAdded; }
    void setSelected(bool selected);

    QString name() const;
    QString description() const { return m_description; }
    LibrarySymbol* symbol() const { return m_symbol; }
    LibraryToolBadge* badge() const { return m_badge; }
    QLabel* addedLabel() const { return m_addedLabel; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    LibraryEntry m_entry;
    QString m_description;
    LibraryToolStatus m_status;
    bool m_isAdded;
    bool m_isSelected = false;
    LibrarySymbol* m_symbol;
    OneLineLabel* m_name;
    OneLineLabel* m_descriptionLabel;
    LibraryToolBadge* m_badge = nullptr;
    QLabel* m_addedLabel = nullptr;
};

} // namespace quorvelle::ui
